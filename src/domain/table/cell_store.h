#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

// The cells of one stored column. Furniture data repeats a lot (materials,
// colours, orders, thicknesses), so every distinct text is kept once and a
// record holds the 32-bit id of its text; id 0 is the empty cell.
class TCellStore
{
public:
    using Id = std::uint32_t;

    TCellStore();

    int Size() const { return static_cast<int>(FIds.size()); }
    Id CellId(int record) const { return FIds[static_cast<size_t>(record)]; }
    const QString& Text(int record) const { return FPool[CellId(record)]; }
    const QString& PoolText(Id id) const { return FPool[id]; }
    Id PoolSize() const { return static_cast<Id>(FPool.size()); }

    Id Intern(const QString& text);
    // Adds a text the caller knows the column does not hold yet (bulk
    // loads keep their own index of what they added); the index of all
    // texts is then rebuilt when it is next needed.
    Id AppendNewText(const QString& text);
    // The id of a text already held; -1 when the column never held it.
    std::int64_t Find(const QString& text) const;
    void Set(int record, const QString& text) { FIds[static_cast<size_t>(record)] = Intern(text); }
    void SetId(int record, Id id) { FIds[static_cast<size_t>(record)] = id; }

    // Records the store has room for before it must grow.
    size_t Capacity() const { return FIds.capacity(); }

    void Resize(int records) { FIds.resize(static_cast<size_t>(records), 0); }
    void Reserve(int records) { FIds.reserve(static_cast<size_t>(records)); }
    void Insert(int record, int count);
    void Remove(int record, int count);
    // Keeps the records whose flag is set, in order.
    void Compact(const std::vector<bool>& keep);
    // Forgets every record and every text.
    void Clear();

    // The order of the distinct texts: rank[id] < rank[other id] when the
    // first text sorts before the second. Computed on demand and kept until
    // a new distinct text arrives. Numeric compares texts as numbers.
    const std::vector<Id>& Ranks(bool numeric) const;

    // The order of two texts of this column. Uses the ranks while they are
    // current; after new texts arrived it compares the texts themselves and
    // renews the ranks once enough comparisons have been made to pay for it,
    // so inserting a row stays cheap and a full sort stays fast.
    int Compare(Id a, Id b, bool numeric) const;

private:
    std::vector<Id> FIds;
    void EnsureIndex() const;

    std::vector<QString> FPool;
    mutable QHash<QString, Id> FIndex;
    mutable bool FIndexValid = true;
    mutable std::vector<Id> FRanks;
    mutable bool FRanksNumeric = false;
    mutable size_t FStaleComparisons = 0;
};

// The order of two cell texts when the view sorts a column: numbers by
// value for integer columns, texts by the locale's collation.
int CompareCellTexts(const QString& a, const QString& b, bool numeric);
