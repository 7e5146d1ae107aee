#pragma once

#include "data_column.h"

#include <QByteArrayView>
#include <string_view>
#include <unordered_map>

#include <algorithm>

// Fills one stored column from raw file bytes during a load. Equal bytes
// give equal texts, so each distinct byte sequence is converted to text
// once; the bytes must stay alive until the load ends. It also keeps the
// length of the longest text it wrote (for the column width).
//
// With an injective conversion (distinct bytes never give the same text,
// as for decoding well-formed UTF-8 or an 8-bit code page into a new
// column) the column's own index of texts is skipped while loading.
class TBulkColumnWriter
{
public:
    explicit TBulkColumnWriter(TDataColumn* column, bool injective = false)
        : FColumn(column)
        , FInjective(injective && column && column->Cells().PoolSize() == 1)
    {
    }

    TDataColumn* Column() const { return FColumn; }
    int LongestText() const { return FLongest; }

    // Convert: QString(QByteArrayView), may throw to stop the load.
    template <typename Convert>
    void Set(int record, QByteArrayView bytes, Convert&& convert)
    {
        // Neighbouring records often repeat a value (an order, a material):
        // the last bytes are checked before the table of all seen bytes.
        if (FHasLast && bytes == FLastBytes) {
            FColumn->Cells().SetId(record, FLastId);
            return;
        }
        const std::string_view key(bytes.data(), static_cast<size_t>(bytes.size()));
        auto found = FSeen.find(key);
        if (found == FSeen.end()) {
            const QString text = convert(bytes);
            FLongest = std::max(FLongest, static_cast<int>(text.size()));
            // A replacement character means bytes the conversion could not
            // read: those texts may repeat, so they take the indexed way.
            const bool fresh = FInjective && !text.contains(QChar::ReplacementCharacter);
            FInjective = fresh;
            found = FSeen.emplace(key, fresh ? FColumn->Cells().AppendNewText(text) : FColumn->Cells().Intern(text)).first;
        }
        FHasLast = true;
        FLastBytes = bytes;
        FLastId = found->second;
        FColumn->Cells().SetId(record, FLastId);
    }

private:
    TDataColumn* FColumn;
    bool FInjective;
    // (Not QHash: with Qt 6.4 its byte view lookups made a 100,000-record
    // load take 1.16 s; with the standard map it takes 0.47 s.)
    std::unordered_map<std::string_view, TCellStore::Id> FSeen;
    int FLongest = 0;
    bool FHasLast = false;
    QByteArrayView FLastBytes;
    TCellStore::Id FLastId = 0;
};
