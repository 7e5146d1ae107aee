#include "csv_reader.h"

#include "code_pages.h"
#include "localization.h"
#include "sheet_data.h"

#include <QVariant>

#include <array>

namespace {

constexpr size_t kDelimiterCount = sizeof(kCsvDelimiters);

// How often each delimiter stands (outside quotes, when they group) on
// each of the first lines.
std::vector<std::array<int, kDelimiterCount>> DelimiterCounts(QByteArrayView bytes, int lines, bool quotes)
{
    std::vector<std::array<int, kDelimiterCount>> counts;
    std::array<int, kDelimiterCount> line{};
    bool quoted = false;
    for (qsizetype i = 0; i < bytes.size() && static_cast<int>(counts.size()) < lines; ++i) {
        const char ch = bytes[i];
        if (ch == '"' && quotes) {
            quoted = !quoted;
        } else if (!quoted && (ch == '\n' || ch == '\r')) {
            if (ch == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            counts.push_back(line);
            line = {};
        } else if (!quoted) {
            for (size_t d = 0; d < kDelimiterCount; ++d)
                line[d] += ch == kCsvDelimiters[d];
        }
    }
    if (static_cast<int>(counts.size()) < lines && line != std::array<int, kDelimiterCount>{})
        counts.push_back(line);
    return counts;
}

bool IsUtf16(const QByteArray& codePage)
{
    return codePage.startsWith("UTF-16");
}

// The delimiter standing the same number of times on most lines (the
// header's count), the most often on a tie.
char FindDelimiter(QByteArrayView text, bool quotes)
{
    const auto counts = DelimiterCounts(text, 50, quotes);
    int best = -1;
    int bestLines = 0;
    int bestCount = 0;
    for (size_t d = 0; d < kDelimiterCount; ++d) {
        if (counts.empty() || counts.front()[d] == 0)
            continue;
        const int header = counts.front()[d];
        int agreeing = 0;
        for (const auto& line : counts)
            agreeing += line[d] == header;
        if (agreeing > bestLines || (agreeing == bestLines && header > bestCount)) {
            best = static_cast<int>(d);
            bestLines = agreeing;
            bestCount = header;
        }
    }
    // Without one: a CSV file's usual, or the label data file's tab.
    if (best < 0)
        return quotes ? ';' : '\t';
    return kCsvDelimiters[static_cast<size_t>(best)];
}

} // namespace

TCsvFormat DetectCsvFormat(QByteArrayView bytes, bool quoted)
{
    TCsvFormat format;
    format.Quoted = quoted;
    TCodePages::DetectBom(bytes, &format.Start);
    format.CodePage = TCodePages::DetectFileCodePage(bytes);
    const QByteArrayView text = bytes.sliced(format.Start);
    // UTF-16 is counted in its UTF-8 form: one byte reader serves all.
    if (IsUtf16(format.CodePage))
        format.Delimiter = FindDelimiter(TCodePages::Decode(format.CodePage, text).toUtf8(), quoted);
    else
        format.Delimiter = FindDelimiter(text, quoted);
    return format;
}

TCsvFormat CsvFormatOf(QByteArrayView bytes, const QByteArray& codePage, char delimiter, bool quoted)
{
    TCsvFormat format;
    TCodePages::DetectBom(bytes, &format.Start);
    format.CodePage = codePage;
    format.Delimiter = delimiter;
    format.Quoted = quoted;
    return format;
}

bool ReadCsv(QByteArrayView bytes, const TCsvFormat& format, TSheetDataWriter& writer, QString* error, int maxRecords)
{
    QByteArrayView text = bytes.sliced(std::min(format.Start, bytes.size()));
    QByteArray converted;
    bool utf8 = format.CodePage == "UTF-8";
    if (IsUtf16(format.CodePage)) {
        converted = TCodePages::Decode(format.CodePage, text).toUtf8();
        text = converted;
        utf8 = true;
    }
    const char delimiter = format.Delimiter;
    QByteArray field;
    auto addField = [&](QByteArrayView raw) {
        if (utf8)
            writer.AddField(raw);
        else
            writer.AddField(TCodePages::Decode(format.CodePage, raw).toUtf8());
    };
    qsizetype i = 0;
    const qsizetype size = text.size();
    bool rowOpen = false;
    while (i < size) {
        if (!rowOpen) {
            writer.BeginRow();
            rowOpen = true;
        }
        if (format.Quoted && text[i] == '"') {
            // A quoted field: up to the quote not doubled.
            field.clear();
            qsizetype j = i + 1;
            for (;;) {
                const qsizetype quote = text.indexOf('"', j);
                if (quote < 0) {
                    if (error)
                        *error = _("кавычка, открытая в позиции %d, не закрыта", {static_cast<int>(i + format.Start + 1)});
                    return false;
                }
                field.append(text.data() + j, quote - j);
                if (quote + 1 < size && text[quote + 1] == '"') {
                    field += '"';
                    j = quote + 2;
                    continue;
                }
                j = quote + 1;
                break;
            }
            // Anything up to the delimiter after the closing quote belongs
            // to the field too (as spreadsheets read it).
            qsizetype end = j;
            while (end < size && text[end] != delimiter && text[end] != '\n' && text[end] != '\r')
                ++end;
            field.append(text.data() + j, end - j);
            addField(field);
            i = end;
        } else {
            qsizetype end = i;
            while (end < size && text[end] != delimiter && text[end] != '\n' && text[end] != '\r')
                ++end;
            addField(text.sliced(i, end - i));
            i = end;
        }
        if (i < size && text[i] == delimiter) {
            ++i;
            const bool lineEnds = i >= size || text[i] == '\n' || text[i] == '\r';
            // In the label data file's form a delimiter at a line's end
            // closes its last field; in a CSV file one at the end of the
            // file leaves an empty last field (at a line's end the next
            // round reads it).
            if (!format.Quoted && lineEnds) {
                // the line ends below
            } else {
                if (i >= size)
                    addField(QByteArrayView());
                continue;
            }
        }
        // A line ends: CR LF, LF or CR.
        if (i < size && text[i] == '\r')
            ++i;
        if (i < size && text[i] == '\n')
            ++i;
        writer.EndRow();
        rowOpen = false;
        if (maxRecords >= 0 && writer.Records() >= maxRecords)
            return true;
    }
    if (rowOpen)
        writer.EndRow();
    return true;
}

std::vector<QStringList> CsvPreviewRows(QByteArrayView bytes, const TCsvFormat& format, int records)
{
    TSheetDataWriter writer;
    QString error;
    // A quote never closed shows the rows before it.
    ReadCsv(bytes, format, writer, &error, records);
    std::vector<QStringList> rows;
    const QString text = QString::fromUtf8(writer.Take().mid(3));
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        rows.push_back(line.split(u'\t'));
    return rows;
}
