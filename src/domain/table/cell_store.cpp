/*
 * Stores a column as a vector of text ids pointing into a pool of distinct texts, with id 0
 * reserved for the empty text. A hash from text to id serves Intern and Find; it is rebuilt lazily
 * after AppendNewText has added texts without it. Sorting uses ranks: one pass orders the whole
 * pool and gives each id a rank. While the ranks are out of date, Compare compares the texts
 * instead.
 */
#include "cell_store.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

TCellStore::TCellStore()
{
    // Id 0 holds the empty text, so ids filled with zero mean empty cells, and every lookup maps
    // an empty text to 0.
    FPool.emplace_back();
}

TCellStore::Id TCellStore::AppendNewText(const QString& text)
{
    if (text.isEmpty())
        return 0;
    FPool.push_back(text);
    FIndexValid = false;
    return static_cast<Id>(FPool.size() - 1);
}

void TCellStore::EnsureIndex() const
{
    if (FIndexValid)
        return;
    FIndex.clear();
    FIndex.reserve(static_cast<qsizetype>(FPool.size()));
    // Id 0 is left out of the index because empty texts are answered before it is consulted.
    for (Id id = 1; id < FPool.size(); ++id)
        FIndex.insert(FPool[id], id);
    FIndexValid = true;
}

TCellStore::Id TCellStore::Intern(const QString& text)
{
    if (text.isEmpty())
        return 0;
    EnsureIndex();
    const auto found = FIndex.constFind(text);
    if (found != FIndex.constEnd())
        return *found;
    const Id id = static_cast<Id>(FPool.size());
    FPool.push_back(text);
    FIndex.insert(text, id);
    return id;
}

std::int64_t TCellStore::Find(const QString& text) const
{
    if (text.isEmpty())
        return 0;
    EnsureIndex();
    const auto found = FIndex.constFind(text);
    return found == FIndex.constEnd() ? -1 : static_cast<std::int64_t>(*found);
}

void TCellStore::Insert(int record, int count)
{
    FIds.insert(FIds.begin() + record, static_cast<size_t>(count), 0);
}

void TCellStore::Remove(int record, int count)
{
    FIds.erase(FIds.begin() + record, FIds.begin() + record + count);
}

void TCellStore::Compact(const std::vector<bool>& keep)
{
    size_t out = 0;
    for (size_t i = 0; i < FIds.size(); ++i) {
        // keep needs a flag for every record; the pool keeps the texts of dropped records.
        if (keep[i])
            FIds[out++] = FIds[i];
    }
    FIds.resize(out);
}

void TCellStore::Clear()
{
    FIds.clear();
    // Only the empty text stays at id 0, and an empty index matches that pool, so the index counts
    // as valid.
    FPool.resize(1);
    FIndex.clear();
    FIndexValid = true;
    FRanks.clear();
}

int CompareCellTexts(const QString& a, const QString& b, bool numeric)
{
    if (numeric) {
        bool okA = false;
        bool okB = false;
        const double x = a.toDouble(&okA);
        const double y = b.toDouble(&okB);
        // Empty and non-numeric cells sort before numbers.
        if (okA != okB)
            return okA ? 1 : -1;
        if (okA && x != y)
            return x < y ? -1 : 1;
        if (okA)
            return 0;
    }
    // Built once per thread rather than for each comparison.
    static thread_local QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(a, b);
}

const std::vector<TCellStore::Id>& TCellStore::Ranks(bool numeric) const
{
    // Cached ranks are reused while the pool has not grown since they were made and the same mode
    // is asked for.
    if (FRanks.size() == FPool.size() && FRanksNumeric == numeric)
        return FRanks;
    std::vector<Id> order(FPool.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<QCollatorSortKey> keys;
    if (!numeric) {
        // Sort keys make the many comparisons of a large pool cheap.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        keys.reserve(FPool.size());
        for (const QString& text : FPool)
            keys.push_back(collator.sortKey(text));
    }
    // Texts that are numbers (sizes, counts; either decimal separator)
    // compare by their value, "176" before "1568", and come before texts.
    std::vector<double> values(FPool.size());
    std::vector<bool> isNumber(FPool.size(), false);
    for (size_t i = 0; i < FPool.size(); ++i) {
        bool ok = false;
        // The comma becomes a point, so "1,5" and "1.5" both read as 1.5.
        values[i] = QString(FPool[i]).replace(u',', u'.').trimmed().toDouble(&ok);
        isNumber[i] = ok;
    }
    auto compare = [&](Id a, Id b) {
        if (numeric)
            return CompareCellTexts(FPool[a], FPool[b], true);
        if (isNumber[a] && isNumber[b])
            return values[a] < values[b] ? -1 : (values[a] > values[b] ? 1 : keys[a].compare(keys[b]));
        if (isNumber[a] != isNumber[b])
            return isNumber[a] ? -1 : 1;
        return keys[a].compare(keys[b]);
    };
    std::stable_sort(order.begin(), order.end(), [&](Id a, Id b) { return compare(a, b) < 0; });
    // Texts that compare equal share a rank, so the view's stable sort keeps
    // their records in storage order.
    FRanks.assign(FPool.size(), 0);
    Id rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        // The rank rises only between neighbours that differ: sorted texts x, y, y, z get ranks 0,
        // 1, 1, 2.
        if (i > 0 && compare(order[i - 1], order[i]) != 0)
            ++rank;
        FRanks[order[i]] = rank;
    }
    FRanksNumeric = numeric;
    return FRanks;
}

int TCellStore::Compare(Id a, Id b, bool numeric) const
{
    if (a == b)
        return 0;
    const bool current = FRanks.size() == FPool.size() && FRanksNumeric == numeric;
    // Comparisons made while the ranks are out of date are counted. Once they exceed a quarter of
    // the pool plus 64 (314 for a pool of 1000), the ranks are rebuilt and used from then on.
    if (!current && ++FStaleComparisons > FPool.size() / 4 + 64) {
        FStaleComparisons = 0;
        Ranks(numeric);
    } else if (!current) {
        return CompareCellTexts(FPool[a], FPool[b], numeric);
    }
    return FRanks[a] < FRanks[b] ? -1 : (FRanks[a] > FRanks[b] ? 1 : 0);
}
