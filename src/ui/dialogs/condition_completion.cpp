/*
 * Builds the typing aid of a condition field. CompleteCondition reads the typed text backwards to
 * decide whether parameter names or the values of one parameter are offered, taking names from the
 * list and values from every record through DistinctParamValues. TakeCompletion then writes a
 * chosen entry back into the text in the same mode. Both rely on TypedValue, so the part a value
 * entry replaces is exactly the part the offer was narrowed by.
 */
#include "condition_completion.h"

#include "domain/params/param_list.h"
#include "domain/params/param_text.h"
#include "domain/table/cell_store.h"

#include <QHash>

#include <algorithm>

namespace {

QStringList AllNames(const TParamList& params)
{
    QStringList names;
    names.reserve(params.Count());
    for (int i = 0; i < params.Count(); ++i)
        names.append(params.Item(i)->Name());
    return names;
}

// Matching ignores letter case and takes any name that contains the search. An empty search falls
// back to every name in teParam mode, so the entry is appended rather than replacing anything.
TConditionCompletion FindNames(const TParamList& params, QString search)
{
    // "([Мат" searches like "(Мат": the bracket is what the entry brings.
    search = search.trimmed();
    if (search.startsWith(u'['))
        search.remove(0, 1);
    search = search.trimmed().toLower();
    if (search.isEmpty())
        return {teParam, AllNames(params)};
    TConditionCompletion result{teFindParam, {}};
    for (const QString& name : AllNames(params)) {
        if (name.toLower().contains(search))
            result.Entries.append(name);
    }
    return result;
}

// What was typed of a value after "[name]" and its operator: the offer is
// narrowed to values containing it, and the entry taken replaces it.
QString TypedValue(const QString& text)
{
    // With no ']' lastIndexOf gives -1 and the scan starts at 0. E.g. "[Цвет] = кр": close is 5,
    // the space, '=' and space are skipped, and "кр" is returned.
    const qsizetype close = text.lastIndexOf(u']');
    qsizetype start = close + 1;
    while (start < text.size() && (text[start] == u'<' || text[start] == u'>' || text[start] == u'=' || text[start].isSpace()))
        ++start;
    return text.mid(start);
}

} // namespace

QStringList DistinctParamValues(const TParamList& params, const QString& name)
{
    const TParamTag* param = params.ParamByName(name);
    if (!param)
        return {};
    QHash<QString, QString> byFolded; // first spelling of each value
    const int records = params.GetDataRowCount();
    for (int record = 0; record < records; ++record) {
        QString value;
        try {
            value = param->GetValues(record);
        } catch (const TConvertError&) {
            continue; // a value that cannot be computed has nothing to offer
        }
        if (value.isEmpty())
            continue;
        byFolded.insert(value.toCaseFolded(), value); // keeps the first
        // Collection stops once more than 100000 distinct values are held, and later records are
        // not read.
        if (byFolded.size() > 100000)
            break;
    }
    QStringList values;
    values.reserve(byFolded.size());
    for (auto it = byFolded.cbegin(); it != byFolded.cend(); ++it)
        values.append(it.value());
    // Sizes in the order of their values, as the grid sorts them.
    std::sort(values.begin(), values.end(),
              [](const QString& a, const QString& b) { return CompareCellTexts(a, b, true) < 0; });
    return values;
}

TConditionCompletion CompleteCondition(const QString& text, const TParamList& params)
{
    if (text.isEmpty())
        return {teParam, AllNames(params)};
    // Scanning backwards, the mode is decided by the first ')', the first ']' that has a '['
    // before it, or the first '('. A ']' with no '[' before it is passed over. E.g. "[A] > 1 and
    // (Ма" meets '(' first and searches the names for "Ма".
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar ch = text[i];
        if (ch == u')')
            return {teParam, {}};
        if (ch == u']') {
            const qsizetype open = text.lastIndexOf(u'[', i);
            if (open < 0)
                continue;
            const QString name = text.mid(open + 1, i - open - 1);
            // An unknown name still selects value mode, with nothing offered.
            if (!params.ParamByNameExists(name))
                return {teValue, {}};
            QStringList values = DistinctParamValues(params, name);
            if (const QString typed = TypedValue(text).toLower(); !typed.isEmpty()) {
                values.removeIf([&typed](const QString& value) { return !value.toLower().contains(typed); });
            }
            return {teValue, values};
        }
        if (ch == u'(')
            return FindNames(params, text.mid(i + 1));
    }
    return FindNames(params, text);
}

QString TakeCompletion(const QString& text, TTypeExpand mode, QString entry)
{
    entry.remove(u'&');
    QString result = text;
    switch (mode) {
    case teParam:
        if (result.endsWith(u' '))
            result.chop(1);
        return result + u'[' + entry + u']';
    case teFindParam: {
        if (result.endsWith(u' '))
            result.chop(1);
        const qsizetype open = result.lastIndexOf(u'(');
        // Everything after the last '(' is replaced, and with no '(' the whole text is. E.g. "x
        // and (Мат" with "Материал" gives "x and ([Материал]".
        return (open < 0 ? QString() : result.left(open + 1)) + u'[' + entry + u']';
    }
    case teValue:
        // The typed tail that narrowed the offer is cut off, so "[Цвет] = кр" with "красный"
        // becomes "[Цвет] = красный".
        return result.left(result.size() - TypedValue(result).size()) + entry;
    }
    return result;
}
