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
    std::vector<std::vector<std::uint32_t>> classOf(columns.size());
    std::vector<std::uint64_t> hash(static_cast<size_t>(records), 0x9E3779B97F4A7C15ull);
    for (size_t c = 0; c < columns.size(); ++c) {
        const TCellStore& cells = columns[c]->Cells();
        // A text's class is the id of its folded form when the column holds
        // that form (most texts fold to themselves); otherwise a new class.
        QHash<QString, std::uint32_t> foldedElsewhere;
        classOf[c].resize(cells.PoolSize());
        for (TCellStore::Id id = 0; id < cells.PoolSize(); ++id) {
            const QString& text = cells.PoolText(id);
            const QString key = text.toCaseFolded();
            if (key == text) {
                classOf[c][id] = id;
                continue;
            }
            const std::int64_t held = cells.Find(key);
            if (held >= 0) {
                classOf[c][id] = static_cast<std::uint32_t>(held);
                continue;
            }
            auto found = foldedElsewhere.constFind(key);
            if (found == foldedElsewhere.constEnd())
                found = foldedElsewhere.insert(key, cells.PoolSize() + static_cast<std::uint32_t>(foldedElsewhere.size()));
            classOf[c][id] = *found;
        }
        for (int r = 0; r < records; ++r) {
            std::uint64_t& h = hash[static_cast<size_t>(r)];
            h = (h ^ classOf[c][cells.CellId(r)]) * 0x100000001B3ull;
            h ^= h >> 29;
        }
    }
    auto equal = [&](int a, int b) {
        for (size_t c = 0; c < columns.size(); ++c) {
            const TCellStore& cells = columns[c]->Cells();
            if (classOf[c][cells.CellId(a)] != classOf[c][cells.CellId(b)])
                return false;
        }
        return true;
    };

    // Records sorted by key hash (then index) bring equal records together;
    // within a group the highest record index survives and its copies
    // become the group's size.
    std::vector<int> order(static_cast<size_t>(records));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const auto ha = hash[static_cast<size_t>(a)];
        const auto hb = hash[static_cast<size_t>(b)];
        return ha != hb ? ha < hb : a < b;
    });
    std::vector<bool> keep(static_cast<size_t>(records), false);
    std::vector<int> counter(static_cast<size_t>(records), 0);
    for (size_t begin = 0; begin < order.size();) {
        size_t end = begin + 1;
        while (end < order.size() && hash[static_cast<size_t>(order[end])] == hash[static_cast<size_t>(order[begin])])
            ++end;
        // Records of one hash are nearly always one group; a collision is
        // split by comparing the values themselves.
        std::vector<bool> grouped(end - begin, false);
        for (size_t i = end; i-- > begin;) {
            if (grouped[i - begin])
                continue;
            const int survivor = order[i]; // highest index of its group
            int size = 0;
            for (size_t j = begin; j <= i; ++j) {
                if (!grouped[j - begin] && (j == i || equal(order[j], survivor))) {
                    grouped[j - begin] = true;
                    ++size;
                }
            }
            keep[static_cast<size_t>(survivor)] = true;
            counter[static_cast<size_t>(survivor)] = size;
        }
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
