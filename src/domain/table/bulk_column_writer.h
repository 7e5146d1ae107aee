#pragma once

#include "data_column.h"

#include <QByteArrayView>
#include <QHash>

#include <algorithm>

// Fills one stored column from raw file bytes during a load. Equal bytes
// give equal texts, so each distinct byte sequence is converted to text
// once; the bytes must stay alive until the load ends. It also keeps the
// length of the longest text it wrote (for the column width).
class TBulkColumnWriter
{
public:
    explicit TBulkColumnWriter(TDataColumn* column)
        : FColumn(column)
    {
    }

    TDataColumn* Column() const { return FColumn; }
    int LongestText() const { return FLongest; }

    // Convert: QString(QByteArrayView), may throw to stop the load.
    template <typename Convert>
    void Set(int record, QByteArrayView bytes, Convert&& convert)
    {
        TCellStore& cells = FColumn->Cells();
        auto found = FSeen.constFind(bytes);
        if (found == FSeen.constEnd()) {
            const QString text = convert(bytes);
            FLongest = std::max(FLongest, static_cast<int>(text.size()));
            found = FSeen.insert(bytes, cells.Intern(text));
        }
        cells.SetId(record, *found);
    }

private:
    TDataColumn* FColumn;
    QHash<QByteArrayView, TCellStore::Id> FSeen;
    int FLongest = 0;
};
