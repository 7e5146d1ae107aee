#pragma once

#include <QAbstractItemModel>
#include <QString>

#include <vector>

class TDataTable;
class TDataView;

// The rows of the data grid: the data view's rows as they are, or, while
// the table is grouped by the error column, under one group row per error
// text (the text and the number of its rows). A proxy over the view, never
// a copy: cells come from the view, the groups hold view rows only.
class TErrorGroupModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    static constexpr int GroupRole = Qt::UserRole + 100;

    explicit TErrorGroupModel(TDataTable& table, QObject* parent = nullptr);

    bool Grouped() const { return FGrouped; }
    int GroupCount() const { return static_cast<int>(FGroups.size()); }
    const QString& GroupText(int group) const { return FGroups[static_cast<size_t>(group)].Text; }
    // The view row of an index (-1 for a group row).
    int ViewRow(const QModelIndex& index) const;
    // The record of an index (-1 for a group row).
    int RecordOf(const QModelIndex& index) const;
    // The index of a record's row (invalid when the view does not show it).
    QModelIndex IndexOfRecord(int record, int column = 0) const;
    bool IsGroupRow(const QModelIndex& index) const { return index.isValid() && index.internalId() == 0 && FGrouped; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct TGroup
    {
        QString Text;
        std::vector<int> Rows; // view rows, in view order
    };
    void Rebuild();
    void SourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);

    TDataTable& FTable;
    TDataView& FView;
    bool FGrouped = false;
    std::vector<TGroup> FGroups;
    // For a view row: its group and its place in it (grouped only).
    std::vector<std::pair<int, int>> FPlaceOfRow;
};
