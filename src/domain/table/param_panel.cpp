/*
 * Holds the parameter panel as a flat list model. Each entry is a name and an integer tag: views
 * get the name for display and editing, and the tag through TagRole. Every change to the vector is
 * wrapped in the matching insert, remove or reset notification, or followed by dataChanged, so
 * attached views stay in step with it.
 */
#include "param_panel.h"

void TParamPanel::Add(const QString& name, int tag)
{
    const int row = Count();
    beginInsertRows(QModelIndex(), row, row);
    FEntries.push_back({name, tag});
    endInsertRows();
}

void TParamPanel::DeleteListItemByTag(int tag)
{
    // Walking from the end keeps the indexes of rows not yet visited valid after each erase.
    for (int row = Count() - 1; row >= 0; --row) {
        if (FEntries[static_cast<size_t>(row)].Tag != tag)
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        FEntries.erase(FEntries.begin() + row);
        endRemoveRows();
    }
}

void TParamPanel::Clear()
{
    beginResetModel();
    FEntries.clear();
    endResetModel();
}

int TParamPanel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Count();
}

QVariant TParamPanel::data(const QModelIndex& index, int role) const
{
    // The row is checked against the count, so a stale index from a view gets an empty value
    // rather than reading past the vector.
    if (!index.isValid() || index.row() >= Count())
        return {};
    const TEntry& entry = Entry(index.row());
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return entry.Name;
    if (role == TagRole)
        return entry.Tag;
    return {};
}

void TParamPanel::RenameEntry(const QString& name, int tag, const QString& newName)
{
    // Every matching entry is renamed, and each one is signalled by its own row.
    for (int row = 0; row < Count(); ++row) {
        TEntry& entry = FEntries[static_cast<size_t>(row)];
        if (entry.Tag == tag && entry.Name == name) {
            entry.Name = newName;
            emit dataChanged(index(row), index(row));
        }
    }
}

void TParamPanel::RemoveEntry(const QString& name, int tag)
{
    // Only the first match is removed; the early return keeps later duplicates.
    for (size_t i = 0; i < FEntries.size(); ++i) {
        if (FEntries[i].Name == name && FEntries[i].Tag == tag) {
            beginRemoveRows(QModelIndex(), static_cast<int>(i), static_cast<int>(i));
            FEntries.erase(FEntries.begin() + static_cast<std::ptrdiff_t>(i));
            endRemoveRows();
            return;
        }
    }
}
