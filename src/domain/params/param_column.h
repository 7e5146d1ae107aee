#pragma once

#include <QString>

// What data and fixed parameters need of the table column behind them.
// The data table's columns implement it; parameters hold it without owning.
class TParamColumn
{
public:
    virtual ~TParamColumn() = default;

    // The stored text of a record; empty for an empty cell and for a record
    // index outside the table.
    virtual QString RecordText(int record) const = 0;
    // All records of the table, whatever its view shows.
    virtual int RecordCount() const = 0;
    // The record's 0-based position among the rows the view shows, -1 when
    // the view does not show it.
    virtual int RowPosition(int record) const = 0;
};
