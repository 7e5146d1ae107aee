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
        if (FFilter)
            invalidateRowsFilter();
    });
}

void TDataView::SetRecordFilter(TRecordFilter filter)
{
    FFilter = std::move(filter);
    invalidateRowsFilter();
}

bool TDataView::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const int column = left.column();
    if (column < 0 || column >= FTable.ColumnCount())
        return false;
    return FTable.CompareRecords(FTable.Column(column), left.row(), right.row()) < 0;
}

bool TDataView::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    return !FFilter || FFilter(sourceRow);
}
