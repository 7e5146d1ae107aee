/*
 * Sorts and filters the data table's records for the grid. It is a proxy over the table: a row
 * shows only if it passes the optional record predicate and every column's value set, and rows are
 * ordered by the table's own record comparison. Column filters are kept by caption in a hash, plus
 * a list that keeps the order they were set. Each setter invalidates the row filter before it
 * emits FilterChanged, so listeners see the new row set.
 */
#include "data_view.h"

#include "data_table.h"

TDataView::TDataView(TDataTable& table)
    : QSortFilterProxyModel(&table)
    , FTable(table)
{
    setSourceModel(&table);
    // Rebuilt columns (a template's parameters, a new data file) bring new
    // values: the row filter looks at every record again.
    connect(&table, &TDataTable::ColumnsChanged, this, [this] {
        // Re-filtering is needed only while some filter is set; with none, every row already
        // passes.
        if (FFilter || !FColumnFilters.isEmpty())
            invalidateRowsFilter();
    });
}

void TDataView::SetRecordFilter(TRecordFilter filter)
{
    FFilter = std::move(filter);
    invalidateRowsFilter();
    emit FilterChanged();
}

bool TDataView::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const int column = left.column();
    // A column index outside the rebuilt table makes every pair compare as not less.
    if (column < 0 || column >= FTable.ColumnCount())
        return false;
    // Both indexes belong to the source model here, so row() is the record index the table
    // compares.
    return FTable.CompareRecords(FTable.Column(column), left.row(), right.row()) < 0;
}

void TDataView::SetColumnFilter(const QString& caption, const QStringList& values)
{
    // Removing before appending moves a re-set caption to the end, so no caption is listed twice
    // and the list follows the order captions were last set.
    FColumnFilterOrder.removeAll(caption);
    if (values.isEmpty()) {
        FColumnFilters.remove(caption);
    } else {
        FColumnFilters.insert(caption, QSet<QString>(values.begin(), values.end()));
        FColumnFilterOrder.append(caption);
    }
    invalidateRowsFilter();
    emit FilterChanged();
}

void TDataView::ClearColumnFilters()
{
    if (FColumnFilters.isEmpty())
        return;
    FColumnFilters.clear();
    FColumnFilterOrder.clear();
    invalidateRowsFilter();
    emit FilterChanged();
}

QStringList TDataView::ColumnFilterCaptions() const
{
    return FColumnFilterOrder;
}

QStringList TDataView::ColumnFilterValues(const QString& caption) const
{
    // The set has no order, so the values are sorted: {"b", "a"} comes back as a, b. An unknown
    // caption yields an empty list.
    QStringList values = FColumnFilters.value(caption).values();
    values.sort();
    return values;
}

bool TDataView::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    // The record predicate runs first. Each column filter must then also hold, so all the filters
    // act as one AND.
    if (FFilter && !FFilter(sourceRow))
        return false;
    // Column filters name their columns by caption: rebuilt columns stay
    // filtered, a column that is gone filters nothing.
    for (auto it = FColumnFilters.cbegin(); it != FColumnFilters.cend(); ++it) {
        const TDataColumn* column = FTable.FindColumnByName(it.key());
        if (column && !it.value().contains(FTable.DisplayText(sourceRow, column)))
            return false;
    }
    return true;
}
