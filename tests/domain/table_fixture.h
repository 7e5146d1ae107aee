#pragma once

#include "domain/params/data_param.h"
#include "domain/params/param_list.h"
#include "domain/table/data_table.h"
#include "domain/table/data_view.h"
#include "domain/table/param_panel.h"

#include <QStringList>

#include <initializer_list>
#include <vector>

// A data table as the program sets it up at start-up (fixed columns and the
// "№" parameter), with data columns and records given by the test.
struct TTableFixture
{
    TParamList Params;
    TDataTable Table{Params};

    TTableFixture() { Table.AddFixedColumns(); Table.AddFixedParams(); }

    void AddColumns(const QStringList& names)
    {
        for (const QString& name : names)
            Table.AddParam(name);
    }

    // Appends a record with the values of the data parameters in order.
    int AddRecord(const QStringList& values)
    {
        const int record = Table.AppendRecord();
        const auto& data = Params.DataList();
        for (int i = 0; i < values.size() && i < static_cast<int>(data.size()); ++i)
            Table.SetCellText(record, DataColumn(i), values[i]);
        return record;
    }

    TDataColumn* DataColumn(int index) const
    {
        return static_cast<TDataColumn*>(static_cast<TDataParam*>(Params.DataList()[static_cast<size_t>(index)])->Column());
    }

    // The data values of every record in storage order, joined by "|".
    QStringList Records() const
    {
        QStringList rows;
        for (int r = 0; r < Table.RecordCount(); ++r) {
            QStringList values;
            for (size_t i = 0; i < Params.DataList().size(); ++i)
                values.append(Params.DataList()[i]->GetValues(r));
            rows.append(values.join(u'|'));
        }
        return rows;
    }

    QStringList Copies() const
    {
        QStringList copies;
        for (int r = 0; r < Table.RecordCount(); ++r)
            copies.append(Table.CellText(r, Table.Copies()));
        return copies;
    }

    QStringList Captions() const
    {
        QStringList captions;
        for (int i = 0; i < Table.ColumnCount(); ++i)
            captions.append(Table.Column(i)->Caption);
        return captions;
    }

    QStringList PanelNames() const
    {
        QStringList names;
        for (const auto& entry : Table.Panel().Entries())
            names.append(entry.Name + u':' + QString::number(entry.Tag));
        return names;
    }
};
