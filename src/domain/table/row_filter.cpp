/*
 * Turns "/FILTER=" text into a TFilterList tree and installs it as the view's record predicate.
 * ParseRowFilter cuts the text at the words AND and OR and hands each piece to AddCriterion.
 * AddCriterion keeps a piece only if it has an operator and names an existing column. Matches
 * later evaluates the tree for each record, finding columns again by caption. ReadCondition clears
 * the old predicate first, so text with no usable criterion leaves every row shown.
 */
#include "row_filter.h"

#include "data_table.h"
#include "data_view.h"

namespace {

void AddCriterion(TFilterList& list, const QString& text, const TDataTable& table)
{
    TFilterCriterion criterion;
    QString name;
    // "=" is searched for before "<>", so a piece holding both is read as an equality: "A<>B=C"
    // gives the name "A<>B".
    qsizetype at = text.indexOf(u'=');
    if (at >= 0) {
        name = text.left(at).trimmed();
        criterion.Value = text.mid(at + 1).trimmed();
    } else if ((at = text.indexOf(QLatin1String("<>"))) >= 0) {
        name = text.left(at).trimmed();
        criterion.Value = text.mid(at + 2).trimmed();
        criterion.Equal = false;
    } else {
        return;
    }
    // A name matching no column drops the criterion here, at parse time.
    if (table.FindColumnByName(name)) {
        criterion.Caption = name;
        list.Criteria.push_back(criterion);
    }
}

} // namespace

bool TFilterList::IsEmpty() const
{
    if (!Criteria.empty())
        return false;
    for (const TFilterList& sub : SubLists) {
        if (!sub.IsEmpty())
            return false;
    }
    return true;
}

bool TFilterList::Matches(const TDataTable& table, int record) const
{
    // OR: one true term decides; AND: one false term decides. A list
    // without terms holds.
    bool anyTerm = false;
    auto decides = [&](bool value) {
        anyTerm = true;
        // Returns whether this term decides the list: a true term under OR, a false one under AND.
        return JoinByOr ? value : !value;
    };
    for (const TFilterCriterion& criterion : Criteria) {
        const TDataColumn* column = table.FindColumnByName(criterion.Caption);
        if (!column)
            continue;
        const bool equal = table.DisplayText(record, column) == criterion.Value;
        if (decides(equal == criterion.Equal))
            return JoinByOr;
    }
    for (const TFilterList& sub : SubLists) {
        if (!sub.IsEmpty() && decides(sub.Matches(table, record)))
            return JoinByOr;
    }
    // No term decided. An AND list then holds. An OR list holds only if it had no terms, for
    // example when every one of its criteria names a column that is gone.
    return !JoinByOr || !anyTerm;
}

TFilterList ParseRowFilter(const QString& text, const TDataTable& table)
{
    static const QString kAnd = QStringLiteral("AND");
    static const QString kOr = QStringLiteral("OR");
    const bool hasAnd = text.contains(kAnd);
    const bool hasOr = text.contains(kOr);

    TFilterList root;
    root.JoinByOr = hasOr;
    // When both words occur, the AND pieces gather in one sub-list that is ORed with the root's
    // own criteria. With only one of the words, everything goes into the root.
    if (hasAnd && hasOr)
        root.SubLists.push_back(TFilterList{});
    auto andList = [&]() -> TFilterList& { return hasAnd && hasOr ? root.SubLists.front() : root; };
    TFilterList* lastUsed = &root;

    QString rest = text;
    while (!rest.isEmpty()) {
        const qsizetype andAt = rest.indexOf(kAnd);
        const qsizetype orAt = rest.indexOf(kOr);
        if (andAt < 0 && orAt < 0) {
            // The piece after the last word joins the list of that word; text without either word
            // goes to the root.
            AddCriterion(*lastUsed, rest, table);
            break;
        }
        if (andAt >= 0 && (orAt < 0 || andAt < orAt)) {
            AddCriterion(andList(), rest.left(andAt), table);
            rest.remove(0, andAt + kAnd.size());
            lastUsed = &andList();
        } else {
            AddCriterion(root, rest.left(orAt), table);
            rest.remove(0, orAt + kOr.size() + 1);
            lastUsed = &root;
        }
    }
    return root;
}

void ReadCondition(TDataTable& table, const QString& text)
{
    table.View().SetRecordFilter({});
    TFilterList filter = ParseRowFilter(text, table);
    if (filter.IsEmpty())
        return;
    // The lambda holds its own copy of the tree and refers to the table, so each call reads the
    // table's current columns and texts.
    table.View().SetRecordFilter([&table, filter = std::move(filter)](int record) {
        return filter.Matches(table, record);
    });
}
