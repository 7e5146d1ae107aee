#include "print_queue.h"

#include "../common/system_locale.h"

#include <QDate>

int TStringDataGrid::AddRow(int columnCount)
{
    TRow row;
    row.Raw.resize(static_cast<size_t>(columnCount));
    row.Translated.resize(static_cast<size_t>(columnCount));
    FRows.push_back(std::move(row));
    return Count() - 1;
}

void TPrintQueueItem::AddColumn(const QString& name)
{
    const QString key = name.toCaseFolded();
    if (!FCols.contains(key))
        FCols.insert(key, FColumnCount++);
}

bool TPrintQueueItem::ColumnExists(const QString& name) const
{
    return FCols.contains(name.toCaseFolded());
}

int TPrintQueueItem::ColumnSlot(const QString& name) const
{
    return FCols.value(name.toCaseFolded(), -1);
}

int TPrintQueueItem::AddRow()
{
    return FData.AddRow(FColumnCount);
}

QString TPrintQueueItem::GetCellByNameValue(const QString& colName, int row, bool isTranslate) const
{
    const int slot = ColumnSlot(colName);
    if (slot < 0 || row < 0 || row >= FData.Count())
        return QString();
    const TStringDataGrid::TRow& cells = FData.Row(row);
    const auto& values = isTranslate ? cells.Translated : cells.Raw;
    return static_cast<size_t>(slot) < values.size() ? values[static_cast<size_t>(slot)] : QString();
}

void TPrintQueueItem::SetCellByNameValue(const QString& colName, int row, bool isTranslate, const QString& value)
{
    const int slot = ColumnSlot(colName);
    if (slot < 0 || row < 0 || row >= FData.Count())
        return;
    auto& values = isTranslate ? FData.Row(row).Translated : FData.Row(row).Raw;
    if (static_cast<size_t>(slot) < values.size())
        values[static_cast<size_t>(slot)] = value;
}

void TPrintQueueItem::SetCell(int row, int slot, const QString& raw, const QString& translated)
{
    TStringDataGrid::TRow& cells = FData.Row(row);
    cells.Raw[static_cast<size_t>(slot)] = raw;
    cells.Translated[static_cast<size_t>(slot)] = translated;
}

bool TPrintQueueItem::Value(int row, const QString& name, QString& value) const
{
    // The print date is the program's own resource text, not translated.
    if (name == QStringLiteral("Дата печати")) {
        value = TSystemLocale::ShortDate(QDate::currentDate());
        return true;
    }
    const bool translated = name.contains(QLatin1String("TV:"));
    const QString column = translated ? name.mid(3) : name;
    if (!ColumnExists(column))
        return false;
    value = GetCellByNameValue(column, row, translated);
    return true;
}

std::shared_ptr<TPrintQueueItem> TPrintQueue::AddItem()
{
    FItems.push_back(std::make_shared<TPrintQueueItem>());
    return FItems.back();
}

void TPrintQueue::Clear()
{
    FItems.clear();
}

int TPrintQueue::LabelCount() const
{
    int count = 0;
    for (const auto& item : FItems)
        count += item->RowCount();
    return count;
}

QStringList TPrintQueueItem::RowTexts(int row) const
{
    QStringList texts;
    if (row < 0 || row >= FData.Count())
        return texts;
    for (const QString& cell : FData.Row(row).Raw)
        texts.append(cell);
    return texts;
}

int TPrintQueueItem::RecordOfRow(int row) const
{
    return row >= 0 && row < static_cast<int>(FRecords.size()) ? FRecords[static_cast<size_t>(row)] : -1;
}

void TPrintQueueItem::SetRowRecord(int row, int record)
{
    if (row < 0)
        return;
    if (static_cast<int>(FRecords.size()) <= row)
        FRecords.resize(static_cast<size_t>(row) + 1, -1);
    FRecords[static_cast<size_t>(row)] = record;
}
