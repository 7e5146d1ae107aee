#pragma once

#include "data_column.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <memory>
#include <vector>

class TDataParam;
class TDataView;
class TParamList;
class TParamPanel;

// The label data table: one record per furniture part, one column per
// parameter. Stored columns (data parameters, copies, error) keep a value
// per record; computed columns (constant, complex, calculated, print date,
// row number) produce their text when shown.
//
// A record's record index is its place in storage (unchanged by sorting and
// filtering); its row position is its place among the rows the view shows.
// The view (TDataView, a sort/filter proxy owned by the table) defines the
// row positions. The model's column order is the order the grid shows.
class TDataTable : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum TRole {
        TagRole = Qt::UserRole + 1,
        ValueTypeRole,
        VisibleRole,
        CustomizableRole,
        EditingRole,
        RecordIndexRole,
    };

    explicit TDataTable(TParamList& params, QObject* parent = nullptr);
    ~TDataTable() override;

    TParamList& Params() const { return FParams; }
    TParamPanel& Panel() const { return *FPanel; }
    TDataView& View() const { return *FView; }

    // ---- columns ------------------------------------------------------
    int ColumnCount() const { return static_cast<int>(FColumns.size()); }
    TDataColumn* Column(int index) const { return FColumns[static_cast<size_t>(index)].get(); }
    int IndexOfColumn(const TDataColumn* column) const;
    // Appends a column; stored columns get an empty cell per record.
    TDataColumn* CreateColumn(const QString& caption, int tag, bool stored);
    void DeleteColumn(TDataColumn* column);
    // Frees every column with the tag, from the last to the first.
    void DeleteColumtnByTag(int tag);
    // Frees every column (before the settings are read anew).
    void ClearAllColumn();
    // The first column whose caption equals the text exactly.
    TDataColumn* FindColumnByName(const QString& caption) const;
    // Visible constant, complex, calculated and fixed columns, in this
    // order, go behind the data columns.
    void ReSortColumns();
    void SetColumnVisible(TDataColumn* column, bool visible);
    void ShowAllColumns();
    void HideAllColumns();

    TDataColumn* Copies() const { return FCopies; }
    TDataColumn* ErrorColumn() const { return FErrorColumn; }

    // ---- copies ----------------------------------------------------------
    // The data column the copies come from (a "Кол-во" of the person's
    // own); none: the copies column's own cells ("TAVCopies" of the file,
    // or what the person typed there). The copies column then shows the
    // source's values and takes no typing.
    TDataColumn* CopiesSource() const { return FCopiesSource; }
    void SetCopiesSource(TDataColumn* column);
    // A record's copies as they stand: the source's text, else the copies
    // column's.
    QString CopiesText(int record) const;
    // A record's copies; false when its text is no count.
    bool RecordCopies(int record, int& copies) const;
    // A count of copies: a whole number from 0 ("73", also "73,00" as a
    // spreadsheet's format may show it); empty is one copy.
    static bool ParseCopies(const QString& text, int& copies);

    // ---- the person's edits ----------------------------------------------
    // Cells typed, records added, pasted or deleted, columns added or
    // renamed since the data were loaded or saved. Emptying the table
    // (a new load, "Удалить все") clears it.
    bool Modified() const { return FModified; }
    void SetModified(bool modified);
    TDataColumn* LineNumberColumn() const { return FLineNumberColumn; }

    // ---- columns of the parameter kinds --------------------------------
    // The print date, copies, error and row number columns and the panel
    // entries "Дата печати" and "№" (the fixed parameters are cleared).
    void AddFixedColumns();
    // The fixed parameter "№" bound to the row number column.
    void AddFixedParams();
    // Captions of the fixed columns, their panel entries and the fixed
    // parameter in the current interface language.
    void RetranslateFixedColumns();
    // A data column, data parameter and panel entry for a name; the name
    // "TAVCopies" gives a parameter reading the copies column instead.
    TDataParam* AddParam(const QString& name);
    // No records, no data columns, no data parameters.
    void ClearData();
    // A column's caption (renaming its parameter); the grid is told.
    void SetColumnCaption(TDataColumn* column, const QString& caption);
    // Replace the constants from their text and rebuild their columns.
    void RefreshConstatntParamList(const QString& constantText, bool refresh);
    void RefreshComplexParamList(bool refresh);
    void RefreshCalcParamList(bool refresh);
    // The columns and panel entries of the constant, complex and calculated
    // parameters just read from the settings file (constant columns start
    // hidden there).
    void AddStoredParamColumns();
    // Refreshes the calculated parameters' links and announces the panel's
    // entries as the designer's variables.
    void RefreshTavkaVariable();

    // ---- records -------------------------------------------------------
    int RecordCount() const { return FRecordCount; }
    QString CellText(int record, const TDataColumn* column) const;
    void SetCellText(int record, TDataColumn* column, const QString& text);
    int AppendRecord();
    // Inserts an empty record before the record index (at the end when the
    // index is outside the table) and returns its index.
    int InsertRecord(int beforeRecord);
    void DeleteRecords(std::vector<int> records);
    void ClearRecords();
    // Loads and other bulk changes: no signal per record, one reset at the
    // end. Nested calls are counted.
    void BeginDataUpdate();
    void EndDataUpdate();
    // Many cell writes without a signal each: one change of all cells at
    // the end; unlike a data update the view keeps its rows meanwhile.
    void BeginCellUpdate() { ++FCellUpdateDepth; }
    void EndCellUpdate();
    // Appends empty records (inside a data update for speed).
    void AppendRecords(int count);
    // Inserts empty records before the record index (at the end when the
    // index is outside the table) and returns the first new index.
    int InsertRecords(int beforeRecord, int count);

    // ---- view ----------------------------------------------------------
    int RowPosition(int record) const;
    int RecordAtRow(int row) const;
    int ShownRowCount() const;
    // The display text of a cell (stored text, or the computed columns'
    // rules).
    QString DisplayText(int record, const TDataColumn* column) const;
    // The order of two records by a column when the view sorts by it.
    int CompareRecords(const TDataColumn* column, int a, int b) const;

    // While set (data loads, data check) computed columns show nothing.
    bool UpdatingControls() const { return FUpadteControls; }
    void SetUpdatingControls(bool updating);
    // Cell editing of the grid ("Редактировать данные").
    bool EditMode() const { return FEditMode; }
    void SetEditMode(bool on);
    // Grouping by the error column after a data check that found errors.
    bool GroupedByError() const { return FGroupedByError; }
    void SetGroupedByError(bool grouped);

    // ---- record operations ----------------------------------------------
    // One line per record: every data parameter's value followed by a TAB.
    QStringList CopyRecords(const std::vector<int>& records);
    // Inserts a record per line before the focused record (at the end when
    // none is focused), fields matched to data parameters by position.
    // Returns the new records' indexes.
    std::vector<int> PasteRecords(const QStringList& lines, int focusedRecord);
    // Keeps one record of each group of equal records (data values compared
    // without regard to case) and sets its copies to the group's size.
    void RemoveDuplicates();

    // ---- QAbstractTableModel -------------------------------------------
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // Column settings (visibility, width, editing) changed.
    void ColumnsChanged();
    // The panel entries, the designer's variables, were refreshed.
    void VariablesChanged();
    void EditModeChanged(bool on);
    // Grouping by the error column was switched on or off.
    void GroupingChanged(bool grouped);
    void ModifiedChanged(bool modified);
    // Another column gives the copies (or none does).
    void CopiesSourceChanged();

private:
    void RebuildComputedColumns(int tag, bool refresh, bool fromSettings = false);
    void ResizeStores();
    void MoveColumn(int from, int to);
    void RemoveRecordRange(int first, int count);
    void NotifyComputedColumnsChanged();

    TParamList& FParams;
    std::unique_ptr<TParamPanel> FPanel;
    std::unique_ptr<TDataView> FView;
    std::vector<std::unique_ptr<TDataColumn>> FColumns;
    int FRecordCount = 0;
    int FDataUpdateDepth = 0;
    int FCellUpdateDepth = 0;
    bool FUpadteControls = false;
    bool FEditMode = false;
    bool FGroupedByError = false;
    bool FModified = false;
    TDataColumn* FCopiesSource = nullptr;
    TDataColumn* FPrintDateColumn = nullptr;
    TDataColumn* FCopies = nullptr;
    TDataColumn* FErrorColumn = nullptr;
    TDataColumn* FLineNumberColumn = nullptr;
};
