/*
 * Implements the label data table as a Qt table model: each model row is a storage record index
 * and each model column one TDataColumn, which the table owns. Every record insertion, removal and
 * clear keeps the stored columns' cells sized to FRecordCount, while DisplayText computes the text
 * of computed columns. Structural changes are signalled row- or column-wise unless a data update
 * is open; the outermost Begin/EndDataUpdate pair wraps everything in one model reset. A cell
 * update holds back per-cell signals until one change of every cell at its end. Row positions go
 * through the owned view.
 */
#include "data_table.h"

#include "data_view.h"
#include "param_panel.h"
#include "../common/system_locale.h"
#include "../files/localization.h"
#include "../params/param_list.h"
#include "../params/param_text.h"

#include <QDate>

#include <algorithm>

// FParams is a reference, so the parameter list must outlive the table; FView is made last, in the
// body, from the finished model.
TDataTable::TDataTable(TParamList& params, QObject* parent)
    : QAbstractTableModel(parent)
    , FParams(params)
    , FPanel(std::make_unique<TParamPanel>())
{
    FView = std::make_unique<TDataView>(*this);
}

TDataTable::~TDataTable()
{
    // The view refers to the table; it goes first.
    FView.reset();
}

// ---- columns -------------------------------------------------------------

int TDataTable::IndexOfColumn(const TDataColumn* column) const
{
    // This is a linear search by identity. -1 means the pointer is not one of this table's
    // columns, which DeleteColumn, SetColumnCaption and SetCopiesSource use to ignore it.
    for (size_t i = 0; i < FColumns.size(); ++i) {
        if (FColumns[i].get() == column)
            return static_cast<int>(i);
    }
    return -1;
}

TDataColumn* TDataTable::CreateColumn(const QString& caption, int tag, bool stored)
{
    // The table owns the column, and the returned raw pointer stays valid until DeleteColumn,
    // DeleteColumtnByTag or ClearAllColumn frees it.
    auto column = std::make_unique<TDataColumn>(*this, stored);
    column->Caption = caption;
    column->Tag = tag;
    // A stored column gets one empty cell per existing record, so its store matches FRecordCount
    // like every other stored column.
    if (stored)
        column->Cells().Resize(FRecordCount);
    const int index = ColumnCount();
    // Inside a data update the outermost EndDataUpdate resets the model, so the insertion is not
    // announced on its own; the same rule holds for every structural change below.
    const bool signal = FDataUpdateDepth == 0;
    if (signal)
        beginInsertColumns(QModelIndex(), index, index);
    FColumns.push_back(std::move(column));
    if (signal)
        endInsertColumns();
    return FColumns.back().get();
}

void TDataTable::DeleteColumn(TDataColumn* column)
{
    const int index = IndexOfColumn(column);
    if (index < 0)
        return;
    // The cached role pointers are cleared before the column is freed, so none of them dangles.
    // The loss of the copies source is announced because the copies column's shown text depends on
    // it.
    if (column == FPrintDateColumn)
        FPrintDateColumn = nullptr;
    if (column == FCopies)
        FCopies = nullptr;
    if (column == FCopiesSource) {
        FCopiesSource = nullptr;
        emit CopiesSourceChanged();
    }
    if (column == FErrorColumn)
        FErrorColumn = nullptr;
    if (column == FLineNumberColumn)
        FLineNumberColumn = nullptr;
    const bool signal = FDataUpdateDepth == 0;
    if (signal)
        beginRemoveColumns(QModelIndex(), index, index);
    FColumns.erase(FColumns.begin() + index);
    if (signal)
        endRemoveColumns();
}

void TDataTable::DeleteColumtnByTag(int tag)
{
    // Counting down keeps the indexes of columns not yet visited valid after each erase.
    for (int i = ColumnCount() - 1; i >= 0; --i) {
        if (Column(i)->Tag == tag)
            DeleteColumn(Column(i));
    }
}

void TDataTable::ClearAllColumn()
{
    // Data and fixed parameters read their columns; they go with them.
    FParams.ClearDataList();
    FParams.ClearFixedList();
    // All columns are freed at once inside a reset rather than by removals one at a time, and
    // every cached role pointer is cleared with them.
    BeginDataUpdate();
    FColumns.clear();
    FPrintDateColumn = FCopies = FErrorColumn = FLineNumberColumn = FCopiesSource = nullptr;
    EndDataUpdate();
}

TDataColumn* TDataTable::FindColumnByName(const QString& caption) const
{
    for (const auto& column : FColumns) {
        if (column->Caption == caption)
            return column.get();
    }
    return nullptr;
}

void TDataTable::MoveColumn(int from, int to)
{
    if (from == to)
        return;
    const bool signal = FDataUpdateDepth == 0;
    // Qt counts the destination before the move: moving right names the
    // column after the target place.
    if (signal && !beginMoveColumns(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to))
        return;
    // The column is taken out and reinserted at to, and the ones in between shift by one. When Qt
    // refuses the move above, storage is left untouched.
    auto column = std::move(FColumns[static_cast<size_t>(from)]);
    FColumns.erase(FColumns.begin() + from);
    FColumns.insert(FColumns.begin() + to, std::move(column));
    if (signal)
        endMoveColumns();
}

void TDataTable::ReSortColumns()
{
    // The wanted order is worked out on pointers first. Each stable pass sends one kind's visible
    // columns behind the rest, so the result is data and hidden columns, then constants, complex,
    // calculated and fixed columns.
    std::vector<TDataColumn*> target;
    target.reserve(FColumns.size());
    for (const auto& column : FColumns)
        target.push_back(column.get());
    for (int tag : {ctConstant, ctComplex, ctCalculate, ctFixed}) {
        auto moved = [tag](const TDataColumn* c) { return c->Tag == tag && c->Visible; };
        std::stable_partition(target.begin(), target.end(), [&](const TDataColumn* c) { return !moved(c); });
    }
    // The columns that stay keep their order; only those that go behind
    // them move, each to its place at the end, so a table of many data
    // columns costs a move per computed column, not one per data column.
    // (Those already in place at the very end stay.)
    const size_t count = target.size();
    size_t movedCount = 0;
    for (int tag : {ctConstant, ctComplex, ctCalculate, ctFixed}) {
        movedCount += static_cast<size_t>(std::count_if(FColumns.begin(), FColumns.end(), [tag](const auto& c) {
            return c->Tag == tag && c->Visible;
        }));
    }
    // inPlace counts the trailing columns that already match the target and need no move.
    size_t inPlace = 0;
    while (inPlace < movedCount && FColumns[count - 1 - inPlace].get() == target[count - 1 - inPlace])
        ++inPlace;
    // Each moved column goes to position to, just ahead of the in-place tail, and pushes the one
    // moved before it one place left, so they end in target order. Example: [D1, C1 constant, D2,
    // F1 fixed] gives target [D1, D2, C1, F1], with movedCount 2, inPlace 1 and to 2, and C1 moves
    // from 1 to 2.
    const int to = static_cast<int>(count - 1 - inPlace);
    for (size_t i = count - movedCount; i < count - inPlace; ++i)
        MoveColumn(IndexOfColumn(target[i]), to);
}

void TDataTable::SetColumnVisible(TDataColumn* column, bool visible)
{
    if (column->Visible == visible)
        return;
    column->Visible = visible;
    emit ColumnsChanged();
}

void TDataTable::ShowAllColumns()
{
    // Unlike SetColumnVisible, this and HideAllColumns emit even when nothing changed.
    for (const auto& column : FColumns)
        column->Visible = true;
    emit ColumnsChanged();
}

void TDataTable::HideAllColumns()
{
    for (const auto& column : FColumns)
        column->Visible = false;
    emit ColumnsChanged();
}

// ---- records ---------------------------------------------------------------

QString TDataTable::CellText(int record, const TDataColumn* column) const
{
    // A null column gives empty text. A computed column also gives empty text here, because
    // DisplayText is what computes it.
    return column ? column->RecordText(record) : QString();
}

void TDataTable::SetCellText(int record, TDataColumn* column, const QString& text)
{
    // Computed columns and records outside 0..FRecordCount-1 are ignored without a signal.
    if (!column || !column->IsStored() || record < 0 || record >= FRecordCount)
        return;
    column->Cells().Set(record, text);
    // The whole row is announced because the copies column shows its source's text, so writing one
    // cell can change another column of the same row.
    if (FDataUpdateDepth == 0 && FCellUpdateDepth == 0)
        emit dataChanged(index(record, 0), index(record, ColumnCount() - 1));
}

void TDataTable::EndCellUpdate()
{
    // Only the closing of the outermost cell update signals, and not while a data update is open
    // or the table is empty. An unmatched call at depth 0 does nothing.
    if (FCellUpdateDepth > 0 && --FCellUpdateDepth == 0 && FDataUpdateDepth == 0 && FRecordCount > 0 &&
        ColumnCount() > 0)
        emit dataChanged(index(0, 0), index(FRecordCount - 1, ColumnCount() - 1));
}

void TDataTable::ResizeStores()
{
    for (const auto& column : FColumns) {
        if (column->IsStored())
            column->Cells().Resize(FRecordCount);
    }
}

int TDataTable::AppendRecord()
{
    return InsertRecords(FRecordCount, 1);
}

int TDataTable::InsertRecord(int beforeRecord)
{
    return InsertRecords(beforeRecord, 1);
}

void TDataTable::AppendRecords(int count)
{
    InsertRecords(FRecordCount, count);
}

int TDataTable::InsertRecords(int beforeRecord, int count)
{
    // An out-of-range position means appending: with 5 records, beforeRecord 9 or -1 gives at 5,
    // and count 2 adds records 5 and 6. A count of zero or less changes nothing but still returns
    // the position.
    const int at = (beforeRecord < 0 || beforeRecord > FRecordCount) ? FRecordCount : beforeRecord;
    if (count <= 0)
        return at;
    const bool signal = FDataUpdateDepth == 0;
    if (signal)
        beginInsertRows(QModelIndex(), at, at + count - 1);
    for (const auto& column : FColumns) {
        if (column->IsStored())
            column->Cells().Insert(at, count);
    }
    FRecordCount += count;
    if (signal)
        endInsertRows();
    return at;
}

void TDataTable::RemoveRecordRange(int first, int count)
{
    // The caller passes a run already checked to lie inside the table.
    const bool signal = FDataUpdateDepth == 0;
    if (signal)
        beginRemoveRows(QModelIndex(), first, first + count - 1);
    for (const auto& column : FColumns) {
        if (column->IsStored())
            column->Cells().Remove(first, count);
    }
    FRecordCount -= count;
    if (signal)
        endRemoveRows();
}

void TDataTable::DeleteRecords(std::vector<int> records)
{
    // Sorting, removing duplicates and dropping out-of-range indexes lets callers pass any
    // selection in any order.
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [this](int r) { return r < 0 || r >= FRecordCount; }),
                  records.end());
    if (records.empty())
        return;

    // Contiguous runs, removed from the last to the first so that earlier
    // indexes stay valid.
    std::vector<std::pair<int, int>> runs;
    // Example: records 2, 3, 4 and 7 give runs (2, 3) and (7, 1). Record 7 is removed first, so
    // 2..4 still name the same records.
    for (int record : records) {
        if (!runs.empty() && runs.back().first + runs.back().second == record)
            ++runs.back().second;
        else
            runs.emplace_back(record, 1);
    }
    constexpr size_t kMaxSignalledRuns = 16;
    // Up to 16 runs each get their own removal signals. Inside a data update no signal is sent at
    // all, so the run-wise path costs nothing extra there.
    if (runs.size() <= kMaxSignalledRuns || FDataUpdateDepth > 0) {
        for (auto run = runs.rbegin(); run != runs.rend(); ++run)
            RemoveRecordRange(run->first, run->second);
        return;
    }
    // Many scattered records: one pass over the storage and one reset.
    std::vector<bool> keep(static_cast<size_t>(FRecordCount), true);
    for (int record : records)
        keep[static_cast<size_t>(record)] = false;
    BeginDataUpdate();
    for (const auto& column : FColumns) {
        if (column->IsStored())
            column->Cells().Compact(keep);
    }
    FRecordCount -= static_cast<int>(records.size());
    EndDataUpdate();
}

void TDataTable::ClearRecords()
{
    BeginDataUpdate();
    FRecordCount = 0;
    ResizeStores();
    EndDataUpdate();
}

void TDataTable::BeginDataUpdate()
{
    // Only the outermost call begins the reset and only the matching outermost EndDataUpdate ends
    // it. An extra EndDataUpdate is ignored, so the depth never goes negative.
    if (FDataUpdateDepth++ == 0)
        beginResetModel();
}

void TDataTable::EndDataUpdate()
{
    if (FDataUpdateDepth == 0)
        return;
    if (--FDataUpdateDepth == 0)
        endResetModel();
}

// ---- view ------------------------------------------------------------------

int TDataTable::RowPosition(int record) const
{
    // This gives -1 while a reset is open, or with no columns, where index(record, 0) would be
    // invalid. A record the view filters out maps to an invalid index, whose row is also -1.
    if (record < 0 || record >= FRecordCount || FDataUpdateDepth > 0 || ColumnCount() == 0)
        return -1;
    return FView->mapFromSource(index(record, 0)).row();
}

int TDataTable::RecordAtRow(int row) const
{
    // This is the inverse of RowPosition: a view row back to its storage record index, or -1 for a
    // row the view does not have.
    if (row < 0 || row >= FView->rowCount() || ColumnCount() == 0)
        return -1;
    return FView->mapToSource(FView->index(row, 0)).row();
}

int TDataTable::ShownRowCount() const
{
    // With no columns nothing counts as shown, matching RowPosition and RecordAtRow.
    return ColumnCount() == 0 ? 0 : FView->rowCount();
}

QString TDataTable::DisplayText(int record, const TDataColumn* column) const
{
    if (!column)
        return QString();
    // The copies column shows its source's text whenever a source is set, although it keeps cells
    // of its own.
    if (column == FCopies && FCopiesSource)
        return FCopiesSource->RecordText(record);
    if (column->IsStored())
        return column->RecordText(record);
    // Computed text is withheld while controls are updating, for columns without a display handler
    // and for records outside the table.
    if (FUpadteControls || !column->HasDisplayHandler || record < 0 || record >= FRecordCount)
        return QString();

    // The print date and row number columns are told apart by their translated captions. The row
    // number is the 1-based view position, so the record shown third gives "3", and a filtered-out
    // record gives empty text.
    if (column->Caption == _("Дата печати"))
        return TSystemLocale::ShortDate(QDate::currentDate());
    if (column->Caption == _("№")) {
        const int position = RowPosition(record);
        return position < 0 ? QString() : QString::number(position + 1);
    }
    switch (column->Tag) {
    case ctConstant: {
        // Constants are found by the column's caption, which is the parameter's name; an unknown
        // name shows empty text.
        const TParamTag* param = FParams.ParamByName(column->Caption);
        return param ? param->GetValue() : QString();
    }
    case ctComplex: {
        // A complex column also shows nothing when its name now belongs to a parameter of another
        // kind.
        const TParamTag* param = FParams.ParamByName(column->Caption);
        if (!param || param->TypeParam() != tpComplex)
            return QString();
        // A member length that is not a number: the cell stays empty; the
        // operations that use the value report the error.
        try {
            return param->GetValues(record);
        } catch (const TConvertError&) {
            return QString();
        }
    }
    case ctCalculate: {
        // The link may outlive its parameter until the columns are rebuilt:
        // only a calculated parameter still in the list is asked.
        const auto& calculated = FParams.CalculateList();
        // An empty link also gives "Err", whereas a conversion error while computing the value
        // gives empty text.
        const TParamTag* param = column->LinkedParam;
        if (!param || std::find(calculated.begin(), calculated.end(), param) == calculated.end())
            return QStringLiteral("Err");
        try {
            return param->GetValues(record);
        } catch (const TConvertError&) {
            return QString();
        }
    }
    default:
        return QString();
    }
}

int TDataTable::CompareRecords(const TDataColumn* column, int a, int b) const
{
    // numeric is read before the column is swapped for the copies source. Sorting by the
    // integer-valued copies column therefore compares the source's cells as numbers.
    const bool numeric = column->ValueType == cvtInteger;
    if (column == FCopies && FCopiesSource)
        column = FCopiesSource;
    if (column->IsStored())
        return column->Cells().Compare(column->Cells().CellId(a), column->Cells().CellId(b), numeric);
    // Sorting by the row number keeps the storage order.
    if (column == FLineNumberColumn)
        return a < b ? -1 : (a > b ? 1 : 0);
    // Other computed columns compare their display text, so the order follows what the grid shows.
    return CompareCellTexts(DisplayText(a, column), DisplayText(b, column), numeric);
}

void TDataTable::NotifyComputedColumnsChanged()
{
    // Every cell's display text is announced as changed. Nothing is sent for an empty table or
    // while a reset is open.
    if (FRecordCount > 0 && ColumnCount() > 0 && FDataUpdateDepth == 0)
        emit dataChanged(index(0, 0), index(FRecordCount - 1, ColumnCount() - 1), {Qt::DisplayRole});
}

void TDataTable::SetUpdatingControls(bool updating)
{
    if (FUpadteControls == updating)
        return;
    // Toggling changes whether computed columns show text, so all cells are refreshed.
    FUpadteControls = updating;
    NotifyComputedColumnsChanged();
}

void TDataTable::SetEditMode(bool on)
{
    if (FEditMode == on)
        return;
    FEditMode = on;
    emit EditModeChanged(on);
}

void TDataTable::SetGroupedByError(bool grouped)
{
    if (FGroupedByError == grouped)
        return;
    FGroupedByError = grouped;
    emit GroupingChanged(grouped);
}

void TDataTable::SetColumnCaption(TDataColumn* column, const QString& caption)
{
    const int index = IndexOfColumn(column);
    if (index < 0)
        return;
    column->Caption = caption;
    emit headerDataChanged(Qt::Horizontal, index, index);
    emit ColumnsChanged();
}

// ---- QAbstractTableModel -----------------------------------------------------

int TDataTable::rowCount(const QModelIndex& parent) const
{
    // The table is flat: no index has children.
    return parent.isValid() ? 0 : FRecordCount;
}

int TDataTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount();
}

QVariant TDataTable::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= FRecordCount || index.column() >= ColumnCount())
        return {};
    const TDataColumn* column = Column(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return DisplayText(index.row(), column);
    // The model row is the storage record index, so code reading through the view can find the
    // record behind a shown row.
    case RecordIndexRole:
        return index.row();
    default:
        return {};
    }
}

bool TDataTable::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only EditRole writes are accepted, and only into stored, editable columns.
    if (!index.isValid() || role != Qt::EditRole || index.column() >= ColumnCount())
        return false;
    TDataColumn* column = Column(index.column());
    if (!column->IsStored() || !column->Editing)
        return false;
    // A whole-number column (the copies) takes whole numbers or nothing.
    const QString text = value.toString();
    // Example: " 12 " is accepted and stored untrimmed, "abc" is refused with false, and blank
    // text empties the cell.
    if (column->ValueType == cvtInteger && !text.trimmed().isEmpty()) {
        bool ok = false;
        text.trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    SetCellText(index.row(), column, text);
    // Any accepted edit marks the table modified.
    SetModified(true);
    return true;
}

QVariant TDataTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount())
        return {};
    const TDataColumn* column = Column(section);
    switch (role) {
    case Qt::DisplayRole:
        return column->Caption;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    // The custom roles expose column settings to header and customization code without handing out
    // the column objects.
    case TagRole:
        return column->Tag;
    case ValueTypeRole:
        return static_cast<int>(column->ValueType);
    case VisibleRole:
        return column->Visible;
    case CustomizableRole:
        return column->Customizable;
    case EditingRole:
        return column->Editing;
    default:
        return {};
    }
}

Qt::ItemFlags TDataTable::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.column() >= ColumnCount())
        return Qt::NoItemFlags;
    // Cells are always enabled and selectable. Editability needs edit mode and the same column
    // rules that setData checks.
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TDataColumn* column = Column(index.column());
    // The copies column shows the source's values: they are typed there.
    if (FEditMode && column->IsStored() && column->Editing && !(column == FCopies && FCopiesSource))
        result |= Qt::ItemIsEditable;
    return result;
}

// ---- copies and edits ----------------------------------------------------------

void TDataTable::SetCopiesSource(TDataColumn* column)
{
    // A column not in this table, a computed column or the copies column itself is treated as no
    // source.
    if (column && (IndexOfColumn(column) < 0 || !column->IsStored() || column == FCopies))
        column = nullptr;
    if (FCopiesSource == column)
        return;
    FCopiesSource = column;
    emit CopiesSourceChanged();
    // The copies column's shown text now comes from elsewhere, so all its cells are announced.
    if (FCopies && FRecordCount > 0 && FDataUpdateDepth == 0) {
        const int at = IndexOfColumn(FCopies);
        emit dataChanged(index(0, at), index(FRecordCount - 1, at));
    }
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, ColumnCount() - 1));
}

QString TDataTable::CopiesText(int record) const
{
    // With neither column set the text is empty, which ParseCopies reads as one copy.
    return CellText(record, FCopiesSource ? FCopiesSource : FCopies);
}

bool TDataTable::RecordCopies(int record, int& copies) const
{
    return ParseCopies(CopiesText(record), copies);
}

bool TDataTable::ParseCopies(const QString& value, int& copies)
{
    // Traces: "" gives 1, "+5" gives 5, "73,00" and "73." give 73, and "007" gives 7. "73,5",
    // "-3", "+" and any text with letters are refused.
    const QString text = value.trimmed();
    if (text.isEmpty()) {
        copies = 1;
        return true;
    }
    // Digits, then at most a decimal separator and zeros.
    qsizetype end = 0;
    if (text.front() == u'+')
        ++end;
    const qsizetype digits = end;
    // Only ASCII digits count, so toInt below can parse them. At most 9 digits keeps the value
    // within int.
    while (end < text.size() && text[end].isDigit() && text[end].unicode() < 0x80)
        ++end;
    if (end == digits || end - digits > 9)
        return false;
    const qsizetype whole = end;
    if (end < text.size() && (text[end] == u',' || text[end] == u'.')) {
        ++end;
        while (end < text.size() && text[end] == u'0')
            ++end;
    }
    if (end != text.size())
        return false;
    // The number is read from the digit run alone, leaving out the sign, the separator and the
    // trailing zeros.
    copies = text.mid(digits, whole - digits).toInt();
    return true;
}

void TDataTable::SetModified(bool modified)
{
    if (FModified == modified)
        return;
    FModified = modified;
    emit ModifiedChanged(modified);
}
