/*
 * Stored columns read their text from their own cell store, and the record count and row positions
 * come from the owning table.
 */
#include "data_column.h"

#include "data_table.h"

TDataColumn::TDataColumn(const TDataTable& table, bool stored)
    : FTable(table)
    , FCells(stored ? std::make_unique<TCellStore>() : nullptr)
{
}

QString TDataColumn::RecordText(int record) const
{
    // Computed columns and records outside the store give empty text.
    if (!FCells || record < 0 || record >= FCells->Size())
        return QString();
    return FCells->Text(record);
}

int TDataColumn::RecordCount() const
{
    return FTable.RecordCount();
}

int TDataColumn::RowPosition(int record) const
{
    return FTable.RowPosition(record);
}
