// The stored text of a label's values and of a template's variable names.

#include "journal_values.h"

namespace {

constexpr char16_t kEscape = 0x1B;
constexpr char16_t kPairEnd = 0x1E;
// What follows the escape character: the character it stands for, or a
// value that was not known.
constexpr char16_t kEscapedEscape = u'0';
constexpr char16_t kEscapedNul = u'1';
constexpr char16_t kEscapedPairEnd = u'2';
constexpr char16_t kMissing = u'9';

void AppendEscaped(QString& out, const QString& text)
{
    for (QChar ch : text) {
        switch (ch.unicode()) {
        case kEscape: out += QChar(kEscape); out += QChar(kEscapedEscape); break;
        case 0: out += QChar(kEscape); out += QChar(kEscapedNul); break;
        case kPairEnd: out += QChar(kEscape); out += QChar(kEscapedPairEnd); break;
        default: out += ch;
        }
    }
}

QString Unescaped(QStringView text)
{
    if (!text.contains(QChar(kEscape)))
        return text.toString();
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QChar(kEscape) && i + 1 < text.size()) {
            switch (text[++i].unicode()) {
            case kEscapedEscape: plain += QChar(kEscape); break;
            case kEscapedNul: plain += QChar(0); break;
            default: plain += QChar(kPairEnd); break;
            }
        } else {
            plain += text[i];
        }
    }
    return plain;
}

} // namespace

// A label's values in its template's variable order, each ended by the
// separator; a variable the label had no value for is marked.
QString EncodeValues(const TJournalValues& values, const QStringList& variables)
{
    qsizetype size = 0;
    for (const auto& pair : values)
        size += pair.second.size() + 1;
    QString text;
    text.reserve(size + variables.size());
    size_t next = 0;
    for (const QString& name : variables) {
        // The values come in the variables' order: the next one is it.
        const TJournalValues::value_type* found = nullptr;
        if (next < values.size() && values[next].first == name) {
            found = &values[next++];
        } else {
            for (const auto& pair : values) {
                if (pair.first == name) {
                    found = &pair;
                    break;
                }
            }
        }
        if (found) {
            AppendEscaped(text, found->second);
        } else {
            text += QChar(kEscape);
            text += QChar(kMissing);
        }
        text += QChar(kPairEnd);
    }
    return text;
}

TJournalValues DecodeValues(const QString& text, const QStringList& variables)
{
    TJournalValues values;
    values.reserve(static_cast<size_t>(variables.size()));
    qsizetype start = 0;
    for (const QString& name : variables) {
        if (start >= text.size())
            break;
        qsizetype end = text.indexOf(QChar(kPairEnd), start);
        if (end < 0)
            end = text.size();
        const QStringView value = QStringView(text).mid(start, end - start);
        if (!(value.size() == 2 && value[0] == QChar(kEscape) && value[1] == QChar(kMissing)))
            values.emplace_back(name, Unescaped(value));
        start = end + 1;
    }
    return values;
}

QString JoinVariables(const QStringList& variables)
{
    QString text;
    for (const QString& name : variables) {
        AppendEscaped(text, name);
        text += QChar(kPairEnd);
    }
    return text;
}

QStringList SplitVariables(const QString& text)
{
    QStringList names;
    for (const QString& name : text.split(QChar(kPairEnd), Qt::SkipEmptyParts))
        names.append(Unescaped(name));
    return names;
}
