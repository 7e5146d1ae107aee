/*
 * Holds the label batches of a print run and answers the renderer's variable lookups from them. A
 * TStringDataGrid keeps a batch's cells in one row-major vector, plus a hash of transliterations
 * given for single cells. TPrintQueueItem maps column names to slots through an exact hash and a
 * case-folded hash, then reads cells by slot. A name is resolved either on every call through
 * Value, or once through PlanValues and then for each row through PlannedValues. A column added
 * after some rows exists in those rows only once a later AddRow widens the grid.
 */
#include "print_queue.h"

#include "../params/fixed_param.h"

#include "../common/system_locale.h"
#include "../params/transliteration.h"

#include <QDate>

#include <algorithm>
#include <utility>

int TStringDataGrid::AddRow(int columnCount)
{
    // Widening lays out every existing row again at the new stride; with no rows yet, only the
    // width changes. For example, with 2 rows of 3 columns widened to 5, cell (1,2) moves from
    // index 5 to index 7.
    if (columnCount > FColumns && FRows > 0) {
        std::vector<QString> wider(static_cast<size_t>(FRows) * static_cast<size_t>(columnCount));
        for (int row = 0; row < FRows; ++row) {
            for (int column = 0; column < FColumns; ++column)
                wider[static_cast<size_t>(row) * columnCount + column] = std::move(FCells[static_cast<size_t>(row) * FColumns + column]);
        }
        FCells = std::move(wider);
    }
    FColumns = std::max(FColumns, columnCount);
    FCells.resize(FCells.size() + static_cast<size_t>(FColumns));
    // The new row's empty cells go at the end of the block; the old row count is its index.
    return FRows++;
}

const QString* TStringDataGrid::Cell(int row, int column) const
{
    return Contains(row, column) ? &FCells[static_cast<size_t>(row) * FColumns + column] : nullptr;
}

QString* TStringDataGrid::Cell(int row, int column)
{
    // The const lookup does the bounds check; the pointer it returns points into FCells, which
    // this non-const object owns.
    return const_cast<QString*>(std::as_const(*this).Cell(row, column));
}

const QString* TStringDataGrid::Translated(int row, int column) const
{
    const auto found = FTranslated.constFind(Key(row, column));
    return found == FTranslated.constEnd() ? nullptr : &found.value();
}

void TStringDataGrid::SetTranslated(int row, int column, const QString& text)
{
    // A transliteration for a cell outside the grid is dropped, so the hash holds only keys of
    // existing cells.
    if (Contains(row, column))
        FTranslated.insert(Key(row, column), text);
}

void TStringDataGrid::ForgetTranslated(int row, int column)
{
    FTranslated.remove(Key(row, column));
}

void TPrintQueueItem::AddColumn(const QString& name)
{
    const QString key = name.toCaseFolded();
    // Names that differ only in letter case share one slot. FExact keeps the first spelling, and
    // both hashes point to the same next free slot.
    if (!FCols.contains(key)) {
        FExact.insert(name, FColumnCount);
        FCols.insert(key, FColumnCount++);
    }
}

bool TPrintQueueItem::ColumnExists(const QString& name) const
{
    return ColumnSlot(name) >= 0;
}

int TPrintQueueItem::ColumnSlot(const QString& name) const
{
    // Templates mostly name a column as the table does: no case folding.
    const auto exact = FExact.constFind(name);
    if (exact != FExact.constEnd())
        return *exact;
    // Falls back to the case-folded names, so "width" finds a column added as "Width"; gives -1
    // when neither hash holds the name.
    return FCols.value(name.toCaseFolded(), -1);
}

int TPrintQueueItem::AddRow()
{
    return FData.AddRow(FColumnCount);
}

QString TPrintQueueItem::CellValue(int row, int slot, bool translated) const
{
    const QString* cell = FData.Cell(row, slot);
    if (!cell)
        return QString();
    if (!translated)
        return *cell;
    const QString* given = FData.Translated(row, slot);
    // A transliteration stored for the cell wins; otherwise the raw text is transliterated afresh
    // on each request.
    return given ? *given : TranslateWord(*cell);
}

QString TPrintQueueItem::GetCellByNameValue(const QString& colName, int row, bool isTranslate) const
{
    return CellValue(row, ColumnSlot(colName), isTranslate);
}

void TPrintQueueItem::SetCellByNameValue(const QString& colName, int row, bool isTranslate, const QString& value)
{
    const int slot = ColumnSlot(colName);
    // With isTranslate set, only the stored transliteration changes. An unknown name gives slot
    // -1, which both branches ignore through the grid's bounds check.
    if (isTranslate)
        FData.SetTranslated(row, slot, value);
    else if (QString* cell = FData.Cell(row, slot))
        *cell = value;
}

void TPrintQueueItem::SetCell(int row, int slot, const QString& raw, const QString& translated)
{
    // The raw setter clears any old transliteration, so the new one must be stored after it, not
    // before.
    SetCell(row, slot, raw);
    FData.SetTranslated(row, slot, translated);
}

void TPrintQueueItem::SetCell(int row, int slot, const QString& raw)
{
    if (QString* cell = FData.Cell(row, slot)) {
        *cell = raw;
        // Dropping the stored transliteration makes CellValue derive one again from the new raw
        // text instead of returning an outdated one.
        FData.ForgetTranslated(row, slot);
    }
}

namespace {

// The print date's text: every label of a run asks, so it is made once a
// day (and again when the program's locale changes).
const QString& PrintDateText()
{
    struct TToday
    {
        QDate Date;
        QString Locale;
        QString Text;
    };
    // thread_local gives each thread its own cache. The text is rebuilt when the date or the
    // locale name differs from the cached one.
    static thread_local TToday today;
    const QDate date = QDate::currentDate();
    const QString locale = TSystemLocale::Locale().name();
    if (today.Date != date || today.Locale != locale)
        today = {date, locale, TSystemLocale::ShortDate(date)};
    return today.Text;
}

// A name looked up once: the print date, a column raw or transliterated,
// or unknown (slot -1).
struct TValueSlot
{
    bool PrintDate = false;
    bool Translated = false;
    int Slot = -1;
};

struct TQueueValuePlan : layout::TLabelSource::TValuePlan
{
    std::vector<TValueSlot> Slots;
};

} // namespace

bool TPrintQueueItem::Value(int row, const QString& name, QString& value) const
{
    // The print date answers to its name in every language of the program.
    if (IsPrintDateName(name)) {
        value = PrintDateText();
        return true;
    }
    // A name holding "TV:" is read as transliterated, and its first three characters are removed
    // before the lookup: "TV:Width" looks up "Width".
    const bool translated = name.contains(QLatin1String("TV:"));
    const int slot = ColumnSlot(translated ? name.mid(3) : name);
    // Returning false leaves value untouched, so the caller can tell an unknown name from an empty
    // cell.
    if (slot < 0)
        return false;
    value = CellValue(row, slot, translated);
    return true;
}

std::unique_ptr<layout::TLabelSource::TValuePlan> TPrintQueueItem::PlanValues(const QStringList& names) const
{
    // The plan records, for each name in order, what Value would decide. This lets PlannedValues
    // skip the name parsing and hash lookups on every row.
    auto plan = std::make_unique<TQueueValuePlan>();
    for (const QString& name : names) {
        TValueSlot slot;
        if (IsPrintDateName(name)) {
            slot.PrintDate = true;
        } else {
            slot.Translated = name.contains(QLatin1String("TV:"));
            slot.Slot = ColumnSlot(slot.Translated ? name.mid(3) : name);
        }
        plan->Slots.push_back(slot);
    }
    return plan;
}

void TPrintQueueItem::PlannedValues(const TValuePlan* plan, const QStringList& names, int row, TNamedValues& values) const
{
    const auto* planned = dynamic_cast<const TQueueValuePlan*>(plan);
    // A plan of another type, or one made for a name list of a different length, goes through the
    // base class's generic path.
    if (!planned || planned->Slots.size() != static_cast<size_t>(names.size())) {
        layout::TLabelSource::PlannedValues(plan, names, row, values);
        return;
    }
    for (size_t i = 0; i < planned->Slots.size(); ++i) {
        const TValueSlot& slot = planned->Slots[i];
        // Names without a slot get no pair, matching Value's false result, so values can end up
        // with fewer pairs than names.
        if (slot.PrintDate)
            values.emplace_back(names[static_cast<qsizetype>(i)], PrintDateText());
        else if (slot.Slot >= 0)
            values.emplace_back(names[static_cast<qsizetype>(i)], CellValue(row, slot.Slot, slot.Translated));
    }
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
    // The row is in range and every column is below the grid's width, so each Cell call here
    // returns a valid pointer.
    for (int column = 0; column < FData.ColumnCount(); ++column)
        texts.append(*FData.Cell(row, column));
    return texts;
}

int TPrintQueueItem::RecordOfRow(int row) const
{
    // Negative rows and rows never given a record answer -1.
    return row >= 0 && row < static_cast<int>(FRecords.size()) ? FRecords[static_cast<size_t>(row)] : -1;
}

void TPrintQueueItem::SetRowRecord(int row, int record)
{
    if (row < 0)
        return;
    // Growing fills the skipped rows with -1, so setting row 5 first leaves rows 0 to 4 without a
    // record.
    if (static_cast<int>(FRecords.size()) <= row)
        FRecords.resize(static_cast<size_t>(row) + 1, -1);
    FRecords[static_cast<size_t>(row)] = record;
}
