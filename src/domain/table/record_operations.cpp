// Record operations of the data table: copy, paste, duplicate removal.

#include "data_table.h"

#include "../params/data_param.h"
#include "../params/param_list.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace {

TDataColumn* ColumnOf(const TParamTag* param)
{
    // Data parameters of this table read TDataColumns.
    return static_cast<TDataColumn*>(static_cast<const TDataParam*>(param)->Column());
}

} // namespace

QStringList TDataTable::CopyRecords(const std::vector<int>& records)
{
    QStringList lines;
    for (int record : records) {
        FParams.SetCurrentIndex(record);
        QString line;
        for (const TParamTag* param : FParams.DataList()) {
            line += param->GetValue();
            line += u'\t';
        }
        lines.append(line);
    }
    return lines;
}

std::vector<int> TDataTable::PasteRecords(const QStringList& lines, int focusedRecord)
{
    std::vector<int> pasted;
    if (lines.isEmpty())
        return pasted;
    // The pasted block keeps its order and goes in front of the focused
    // record, all at once, so a large paste moves the storage only once.
    const int first = InsertRecords(focusedRecord, static_cast<int>(lines.size()));
    const std::vector<TParamTag*>& dataParams = FParams.DataList();
    for (int i = 0; i < lines.size(); ++i) {
        const int record = first + i;
        QStringView rest = lines[i];
        for (const TParamTag* param : dataParams) {
            const qsizetype tab = rest.indexOf(u'\t');
            QString value;
            if (tab >= 0) {
                value = rest.left(tab).toString();
                rest = rest.mid(tab + 1);
            }
            SetCellText(record, ColumnOf(param), value);
        }
        pasted.push_back(record);
    }
    return pasted;
}

void TDataTable::RemoveDuplicates()
{
    const int records = FRecordCount;
    if (records == 0)
        return;

    // Each data value becomes the id of its case-folded text, per column;
    // two records are equal when every column's id is equal.
    std::vector<const TDataColumn*> columns;
    for (const TParamTag* param : FParams.DataList()) {
        if (const TDataColumn* column = ColumnOf(param); column && column->IsStored())
            columns.push_back(column);
    }
    const size_t width = columns.size();
    std::vector<std::uint32_t> keys(static_cast<size_t>(records) * width);
    for (size_t c = 0; c < width; ++c) {
        const TCellStore& cells = columns[c]->Cells();
        QHash<QString, std::uint32_t> folded;
        std::vector<std::uint32_t> classOf(cells.PoolSize());
        for (TCellStore::Id id = 0; id < cells.PoolSize(); ++id) {
            const QString key = cells.PoolText(id).toCaseFolded();
            auto found = folded.constFind(key);
            if (found == folded.constEnd())
                found = folded.insert(key, static_cast<std::uint32_t>(folded.size()));
            classOf[id] = *found;
        }
        for (int r = 0; r < records; ++r)
            keys[static_cast<size_t>(r) * width + c] = classOf[cells.CellId(r)];
    }

    // Group equal keys; within a group the highest record index survives
    // and its copies become the group's size.
    std::vector<int> order(static_cast<size_t>(records));
    std::iota(order.begin(), order.end(), 0);
    auto keyOf = [&](int r) { return keys.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(r) * width); };
    auto keyLess = [&](int a, int b) {
        return std::lexicographical_compare(keyOf(a), keyOf(a) + static_cast<std::ptrdiff_t>(width), keyOf(b),
                                            keyOf(b) + static_cast<std::ptrdiff_t>(width));
    };
    std::stable_sort(order.begin(), order.end(), keyLess);

    std::vector<bool> keep(static_cast<size_t>(records), false);
    std::vector<int> counter(static_cast<size_t>(records), 0);
    for (size_t begin = 0; begin < order.size();) {
        size_t end = begin + 1;
        while (end < order.size() && !keyLess(order[begin], order[end]))
            ++end;
        const int survivor = order[end - 1]; // stable sort: highest index last
        keep[static_cast<size_t>(survivor)] = true;
        counter[static_cast<size_t>(survivor)] = static_cast<int>(end - begin);
        begin = end;
    }

    BeginDataUpdate();
    for (const auto& column : FColumns) {
        if (column->IsStored())
            column->Cells().Compact(keep);
    }
    std::vector<int> counts;
    for (int r = 0; r < records; ++r) {
        if (keep[static_cast<size_t>(r)])
            counts.push_back(counter[static_cast<size_t>(r)]);
    }
    FRecordCount = static_cast<int>(counts.size());
    if (FCopies) {
        for (int r = 0; r < FRecordCount; ++r)
            FCopies->Cells().Set(r, QString::number(counts[static_cast<size_t>(r)]));
    }
    EndDataUpdate();
}
