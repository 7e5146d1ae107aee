/*
 * Presents the rows of the table's view either flat or, while the table is grouped by error and
 * has an error column, as a two-level tree with one top-level row per distinct error cell and the
 * view rows carrying it as children. An index's internal id tells its level: 0 marks a top-level
 * row (a group, or a flat row), group + 1 marks a child of that group, whose row is its place
 * within the group. Rebuild recomputes the groups and FPlaceOfRow, which maps each view row to its
 * group and place, in one pass; the view's structural signals and the table's GroupingChanged call
 * it. Reads, writes and flags of data rows go to the view through ViewRow.
 */
#include "error_group_model.h"

#include "domain/files/localization.h"
#include "domain/table/data_table.h"
#include "domain/table/data_view.h"

#include <QFont>

#include <unordered_map>

TErrorGroupModel::TErrorGroupModel(TDataTable& table, QObject* parent)
    : QAbstractItemModel(parent)
    , FTable(table)
    , FView(table.View())
{
    // Structural changes of the view rebuild the groups at once (one pass
    // over the view rows); cell changes are passed on.
    connect(&FView, &QAbstractItemModel::modelReset, this, &TErrorGroupModel::Rebuild);
    connect(&FView, &QAbstractItemModel::layoutChanged, this, &TErrorGroupModel::Rebuild);
    connect(&FView, &QAbstractItemModel::rowsInserted, this, &TErrorGroupModel::Rebuild);
    connect(&FView, &QAbstractItemModel::rowsRemoved, this, &TErrorGroupModel::Rebuild);
    connect(&FView, &QAbstractItemModel::rowsMoved, this, &TErrorGroupModel::Rebuild);
    connect(&FView, &QAbstractItemModel::columnsInserted, this, &TErrorGroupModel::Rebuild);
    connect(&FView, &QAbstractItemModel::columnsRemoved, this, &TErrorGroupModel::Rebuild);
    connect(&FView, &QAbstractItemModel::columnsMoved, this, &TErrorGroupModel::Rebuild);
    connect(&FView, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    connect(&FView, &QAbstractItemModel::dataChanged, this, &TErrorGroupModel::SourceDataChanged);
    connect(&FTable, &TDataTable::GroupingChanged, this, &TErrorGroupModel::Rebuild);
    // Built once here so the model has its groups before any view is attached to it.
    Rebuild();
}

void TErrorGroupModel::Rebuild()
{
    beginResetModel();
    FGroups.clear();
    FPlaceOfRow.clear();
    // Both are needed: the grouping flag without an error column leaves the model flat.
    FGrouped = FTable.GroupedByError() && FTable.ErrorColumn();
    if (FGrouped) {
        const int rows = FView.rowCount();
        const TDataColumn* error = FTable.ErrorColumn();
        // Groups are keyed by the error cell's id, not its text, and are numbered in the order
        // their first row appears in the view. For view rows with ids A, B, A the groups are 0 (A,
        // rows 0 and 2) and 1 (B, row 1), and FPlaceOfRow becomes (0,0), (1,0), (0,1).
        std::unordered_map<quint32, int> groupOfCell;
        FPlaceOfRow.resize(static_cast<size_t>(rows));
        for (int row = 0; row < rows; ++row) {
            // The error cells are indexed by record, so each view row is first mapped back to its
            // record.
            const int record = FView.mapToSource(FView.index(row, 0)).row();
            const quint32 id = error->Cells().CellId(record);
            auto found = groupOfCell.find(id);
            if (found == groupOfCell.end()) {
                found = groupOfCell.emplace(id, static_cast<int>(FGroups.size())).first;
                // A group's text is taken from the record of its first row only.
                FGroups.push_back({FTable.CellText(record, error), {}});
            }
            TGroup& group = FGroups[static_cast<size_t>(found->second)];
            FPlaceOfRow[static_cast<size_t>(row)] = {found->second, static_cast<int>(group.Rows.size())};
            group.Rows.push_back(row);
        }
    }
    endResetModel();
}

void TErrorGroupModel::SourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    if (!FGrouped) {
        // When flat, rows and columns match the view one to one, so only the indexes are made anew
        // in this model.
        emit dataChanged(index(topLeft.row(), topLeft.column()), index(bottomRight.row(), bottomRight.column()), roles);
        return;
    }
    // An error text that changed moves its row to another group.
    const int errorColumn = FTable.IndexOfColumn(FTable.ErrorColumn());
    // A change that touches the error column may move rows between groups, so the whole tree is
    // rebuilt instead.
    if (errorColumn >= topLeft.column() && errorColumn <= bottomRight.column()) {
        Rebuild();
        return;
    }
    // Neighbouring view rows can sit in different groups, so each row sends its own signal; rows
    // outside FPlaceOfRow are skipped.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        if (row < 0 || row >= static_cast<int>(FPlaceOfRow.size()))
            continue;
        const auto [group, place] = FPlaceOfRow[static_cast<size_t>(row)];
        emit dataChanged(createIndex(place, topLeft.column(), quintptr(group + 1)),
                         createIndex(place, bottomRight.column(), quintptr(group + 1)), roles);
    }
}

int TErrorGroupModel::ViewRow(const QModelIndex& index) const
{
    if (!index.isValid())
        return -1;
    if (!FGrouped)
        return index.row();
    // In grouped mode an id of 0 is a group row, which has no view row.
    if (index.internalId() == 0)
        return -1;
    const TGroup& group = FGroups[static_cast<size_t>(index.internalId() - 1)];
    return group.Rows[static_cast<size_t>(index.row())];
}

int TErrorGroupModel::RecordOf(const QModelIndex& index) const
{
    const int row = ViewRow(index);
    return row < 0 ? -1 : FView.mapToSource(FView.index(row, 0)).row();
}

QModelIndex TErrorGroupModel::IndexOfRecord(int record, int column) const
{
    if (record < 0 || record >= FTable.RecordCount())
        return {};
    // A record the view filters out maps to row -1 and gives an invalid index.
    const int row = FView.mapFromSource(FTable.index(record, 0)).row();
    if (row < 0)
        return {};
    if (!FGrouped)
        return index(row, column);
    const auto [group, place] = FPlaceOfRow[static_cast<size_t>(row)];
    return createIndex(place, column, quintptr(group + 1));
}

QModelIndex TErrorGroupModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    // A flat model has no children, so any valid parent gives an invalid index.
    if (!FGrouped)
        return parent.isValid() || row >= FView.rowCount() ? QModelIndex() : createIndex(row, column, quintptr(0));
    if (!parent.isValid())
        return row < static_cast<int>(FGroups.size()) ? createIndex(row, column, quintptr(0)) : QModelIndex();
    // Only group rows, whose id is 0, can be parents.
    if (parent.internalId() != 0 || parent.row() >= static_cast<int>(FGroups.size()))
        return {};
    if (row >= static_cast<int>(FGroups[static_cast<size_t>(parent.row())].Rows.size()))
        return {};
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex TErrorGroupModel::parent(const QModelIndex& child) const
{
    if (!FGrouped || !child.isValid() || child.internalId() == 0)
        return {};
    // The parent of a child is its group's row in column 0, the group number being the id minus
    // one.
    return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr(0));
}

int TErrorGroupModel::rowCount(const QModelIndex& parent) const
{
    if (!FGrouped)
        return parent.isValid() ? 0 : FView.rowCount();
    if (!parent.isValid())
        return static_cast<int>(FGroups.size());
    // Only column 0 of a group row has children, so the tree marks appear in a single cell.
    if (parent.internalId() != 0 || parent.column() != 0)
        return 0;
    return static_cast<int>(FGroups[static_cast<size_t>(parent.row())].Rows.size());
}

int TErrorGroupModel::columnCount(const QModelIndex&) const
{
    return FView.columnCount();
}

QVariant TErrorGroupModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (IsGroupRow(index)) {
        // GroupRole is answered in every column of a group row, while its text is given in column
        // 0 only.
        if (role == GroupRole)
            return true;
        if (index.column() != 0)
            return {};
        const TGroup& group = FGroups[static_cast<size_t>(index.row())];
        if (role == Qt::DisplayRole) {
            const QString text = group.Text.isEmpty() ? _("(нет сообщения)") : group.Text;
            // For instance, a group whose text is "X" and which holds three rows shows "X
            // (записей: 3)".
            return _("%s (записей: %d)", {text, static_cast<int>(group.Rows.size())});
        }
        if (role == Qt::FontRole) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    }
    return FView.index(ViewRow(index), index.column()).data(role);
}

bool TErrorGroupModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Group rows have no view row behind them, so they take no edits.
    if (IsGroupRow(index) || !index.isValid())
        return false;
    return FView.setData(FView.index(ViewRow(index), index.column()), value, role);
}

QVariant TErrorGroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The column that gives the copies says so in its header.
    if (orientation == Qt::Horizontal && section >= 0 && section < FTable.ColumnCount() &&
        FTable.CopiesSource() == FTable.Column(section)) {
        if (role == Qt::DisplayRole)
            return _("%s (копии)", {FTable.Column(section)->Caption});
        if (role == Qt::ToolTipRole)
            return _("Копии тавок берутся из этого столбца");
    }
    return FView.headerData(section, orientation, role);
}

Qt::ItemFlags TErrorGroupModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (IsGroupRow(index))
        return Qt::ItemIsEnabled;
    return FView.flags(FView.index(ViewRow(index), index.column()));
}

void TErrorGroupModel::sort(int column, Qt::SortOrder order)
{
    // The view does the sorting; the groups follow its new order once the view sends one of the
    // structural signals connected in the constructor.
    FView.sort(column, order);
}
