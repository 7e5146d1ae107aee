#pragma once

#include "layout/print_layout.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

// The rows of a queue item: per label copy, the value of every column,
// and the transliterated values that are not simply the value's words
// transliterated (complex parameters).
class TStringDataGrid
{
public:
    // A row of empty cells; returns its index. A row wider than the ones
    // before widens them all.
    int AddRow(int columnCount);
    void Clear()
    {
        FCells.clear();
        FTranslated.clear();
        FRows = 0;
    }
    int Count() const { return FRows; }
    int ColumnCount() const { return FColumns; }
    bool Contains(int row, int column) const { return row >= 0 && row < FRows && column >= 0 && column < FColumns; }
    // The value of a cell; nullptr outside the grid.
    const QString* Cell(int row, int column) const;
    QString* Cell(int row, int column);
    // A transliteration given for a cell, or nullptr.
    const QString* Translated(int row, int column) const;
    void SetTranslated(int row, int column, const QString& text);
    void ForgetTranslated(int row, int column);

private:
    static quint64 Key(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }

    // All values in one block, row after row: no allocation per row.
    std::vector<QString> FCells;
    QHash<quint64, QString> FTranslated;
    int FColumns = 0;
    int FRows = 0;
};

// One batch of labels that share a template: a snapshot of the parameter
// values, one row per label copy. As a label source it answers the
// renderer's variables: "Дата печати", "TV:<name>" (transliterated) and
// the column names.
class TPrintQueueItem : public layout::TLabelSource
{
public:
    QString ShablonFileName;

    // A name already present (letter case ignored) is not added again.
    void AddColumn(const QString& name);
    bool ColumnExists(const QString& name) const;
    int ColumnCount() const { return FColumnCount; }
    // A row of empty cells; returns its index.
    int AddRow();
    QString GetCellByNameValue(const QString& colName, int row, bool isTranslate) const;
    void SetCellByNameValue(const QString& colName, int row, bool isTranslate, const QString& value);
    // The slot of a column (-1 when none) and direct cell access by slot.
    int ColumnSlot(const QString& name) const;
    void SetCell(int row, int slot, const QString& raw, const QString& translated);
    // A cell whose transliterated value is the raw one's words transliterated:
    // it is made when asked for.
    void SetCell(int row, int slot, const QString& raw);

    int RowCount() const override { return FData.Count(); }
    bool Value(int row, const QString& name, QString& value) const override;
    QStringList RowTexts(int row) const override;
    int RecordOfRow(int row) const override;
    std::unique_ptr<TValuePlan> PlanValues(const QStringList& names) const override;
    void PlannedValues(const TValuePlan* plan, const QStringList& names, int row, TNamedValues& values) const override;
    // The record the next rows are made from.
    void SetRowRecord(int row, int record);

private:
    QString CellValue(int row, int slot, bool translated) const;

    std::vector<int> FRecords; // per row
    QHash<QString, int> FCols;  // case-folded name -> slot
    QHash<QString, int> FExact; // name as added -> slot
    int FColumnCount = 0;
    TStringDataGrid FData;
};

class TPrintQueue
{
public:
    std::shared_ptr<TPrintQueueItem> AddItem();
    void Clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    const std::shared_ptr<TPrintQueueItem>& Item(int index) const { return FItems[static_cast<size_t>(index)]; }
    int LabelCount() const;

private:
    std::vector<std::shared_ptr<TPrintQueueItem>> FItems;
};
