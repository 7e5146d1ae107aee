#pragma once

#include <QAbstractListModel>
#include <QString>

#include <vector>

// The parameter panel: one entry per parameter column (name and the tag of
// its kind) plus "Дата печати" and "№". Its entries are also the label
// designer's list of variables.
class TParamPanel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int TagRole = Qt::UserRole + 1;

    struct TEntry
    {
        QString Name;
        int Tag = 0;
    };

    using QAbstractListModel::QAbstractListModel;

    int Count() const { return static_cast<int>(FEntries.size()); }
    const TEntry& Entry(int index) const { return FEntries[static_cast<size_t>(index)]; }
    const std::vector<TEntry>& Entries() const { return FEntries; }

    void Add(const QString& name, int tag);
    // Deletes every entry with that tag, from the last to the first.
    void DeleteListItemByTag(int tag);
    void Clear();
    // Removes the first entry of that name and tag.
    void RemoveEntry(const QString& name, int tag);
    // Gives the entries of that name and tag a new name.
    void RenameEntry(const QString& name, int tag, const QString& newName);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<TEntry> FEntries;
};
