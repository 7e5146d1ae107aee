/*
 * Holds a read workbook in memory and keeps the cost of reading it under a limit. Format parsers
 * hand each row to TSheetBuilder, which appends compact cells to the sheet and charges an
 * estimated byte cost for every cell and row to TReadLimits. The builder also notes whether rows
 * or columns arrived out of order, so that Finish sorts only when it must. Texts go into
 * TStringPool, whose blocks never reallocate, so the views it hands out stay valid. TReadLimits
 * keeps the first failure reason; once it has failed, every builder call answers false.
 */
#include "workbook_data.h"

#include "localization.h"
#include "zip_package.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Each pool block reserves 1 MiB, or exactly the text's size when a single text is longer, so one
// block always holds a whole text.
constexpr size_t kBlockSize = 1 << 20;

// What a cell costs through the whole import: kept here, then a field of
// the label data (its text and a separator) and an entry in the table's
// column.
constexpr qint64 kCellBytes = sizeof(TWorkbookCell) + 4 + 1;
// The text length charged for a cell that is not a string, in place of a pooled text's size.
constexpr qint64 kNumberTextBytes = 8;
constexpr qint64 kRowBytes = sizeof(TWorkbookSheet::TRow) + 2;

} // namespace

// The first equal format wins, so each format is stored once and the index of General stays 0; the
// returned index is what TWorkbookCell::Format holds.
quint32 TWorkbook::TData::FormatIndex(const TNumberFormat& format)
{
    // Few distinct formats exist (kinds x decimals x grouping).
    for (size_t i = 0; i < Formats.size(); ++i) {
        if (Formats[i] == format)
            return static_cast<quint32>(i);
    }
    Formats.push_back(format);
    return static_cast<quint32>(Formats.size() - 1);
}

bool ParseXmlNumber(std::string_view text, double& value)
{
    // XML whitespace is trimmed on both ends, and one leading '+' is dropped because from_chars
    // rejects it: "  +600 " gives 600.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty())
        return false;
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A partial parse ("12abc"), an out-of-range value, and the infinities or NaN that from_chars
    // reads from "inf" or "nan" all give false.
    return code == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool ParseIsoDateTime(std::string_view text, double& serial)
{
    // Only the first 64 characters are converted, which bounds the work done for an overlong
    // value.
    const QString iso = QString::fromLatin1(text.data(), static_cast<qsizetype>(std::min<size_t>(text.size(), 64))).trimmed();
    // The part before 'T'; a date-only text yields the whole string.
    const QString datePart = iso.section(u'T', 0, 0);
    const QDate date = QDate::fromString(datePart, Qt::ISODate);
    if (!date.isValid())
        return false;
    double fraction = 0;
    if (iso.contains(u'T')) {
        // Cutting at the first zone sign turns "18:00:00+03:00" into "18:00:00"; a time part holds
        // no '-' of its own.
        QString timePart = iso.section(u'T', 1);
        // A zone, when given, is left aside: the sheet shows the time written.
        for (const QChar zone : {u'Z', u'+', u'-'}) {
            const qsizetype at = timePart.indexOf(zone);
            if (at >= 0)
                timePart.truncate(at);
        }
        const QStringList parts = timePart.split(u':');
        double seconds = 0;
        const double scale[] = {3600, 60, 1};
        for (qsizetype i = 0; i < parts.size() && i < 3; ++i) {
            bool ok = false;
            const double part = parts[i].toDouble(&ok);
            if (!ok)
                return false;
            seconds += part * scale[i];
        }
        fraction = seconds / 86400.0;
    }
    // Example: "2023-03-15T18:00:00" gives 45000 days plus 0.75, so 45000.75.
    serial = static_cast<double>(QDate(1899, 12, 30).daysTo(date)) + fraction;
    return true;
}

quint32 TStringPool::Append(std::string_view text)
{
    // A new block is started when the current one lacks spare capacity. Appending past capacity
    // would reallocate the string and leave the views of earlier texts dangling.
    if (FBlocks.empty() || FBlocks.back().capacity() - FBlocks.back().size() < text.size()) {
        FBlocks.emplace_back();
        FBlocks.back().reserve(std::max(kBlockSize, text.size()));
    }
    std::string& block = FBlocks.back();
    const size_t at = block.size();
    block.append(text); // within the capacity: nothing moves
    FTexts.emplace_back(block.data() + at, text.size());
    // Counts the text plus its view entry; Add charges 32 more bytes for each index entry.
    FBytes += static_cast<qint64>(text.size()) + static_cast<qint64>(sizeof(std::string_view));
    return static_cast<quint32>(FTexts.size() - 1);
}

quint32 TStringPool::Add(std::string_view text)
{
    // The index keys are views into the pool, which stay valid because blocks never move. Only
    // texts added through Add are in the index, so a text first stored through Append may be
    // stored again here.
    const auto known = FIndex.find(text);
    if (known != FIndex.end())
        return known->second;
    const quint32 index = Append(text);
    FIndex.emplace(FTexts[index], index);
    FBytes += 32; // the index entry
    return index;
}

bool TReadLimits::Charge(qint64 bytes)
{
    // The total is clamped to a quarter of the qint64 range. The sum cannot overflow, even for the
    // very large charges EndRow may pass.
    if (bytes > std::numeric_limits<qint64>::max() / 4 - FUsed)
        bytes = std::numeric_limits<qint64>::max() / 4 - FUsed;
    FUsed += bytes;
    // With no limit (zero or below), under the limit, or already failed, the call reports the
    // current state and writes no new reason.
    if (FMemoryLimit <= 0 || FUsed <= FMemoryLimit || Failed())
        return !Failed();
    // The whole read takes about what the part read so far took, scaled
    // up by how much of the workbook is still to come.
    const qint64 needed = std::max(FUsed, static_cast<qint64>(static_cast<double>(FUsed) / FProgress.Share()));
    Fail(MemoryMessage(needed, FMemoryLimit));
    return false;
}

QString TReadLimits::MemoryMessage(qint64 needed, qint64 limit)
{
    constexpr qint64 kMb = 1024 * 1024;
    // Needed memory is rounded up to whole MB and the limit rounded down, so 1.5 MB needed reads
    // as 2.
    return _("для чтения нужно около %d МБ памяти, а доступно %d МБ; сохраните лист как .csv: он читается с малым запасом",
             {(needed + kMb - 1) / kMb, limit / kMb});
}

void TReadLimits::Fail(const QString& why)
{
    // Only the first reason is kept; later failures, often caused by the first, do not overwrite
    // it.
    if (FError.isEmpty())
        FError = why;
}

TSheetBuilder::TSheetBuilder(TWorkbook::TData& data, TWorkbookSheet& sheet, TReadLimits& limits)
    : FData(data)
    , FSheet(sheet)
    , FLimits(limits)
{
}

bool TSheetBuilder::StartRow(qint64 row)
{
    // A negative row number is treated as row 0.
    FRow = std::max<qint64>(row, 0);
    FRowStart = FSheet.Cells.size();
    // A row at or before the last stored row marks the sheet unordered, and Finish then sorts and
    // merges it.
    if (!FSheet.Rows.empty() && FRow <= FSheet.Rows.back().Row)
        FOrdered = false;
    return !FLimits.Failed();
}

bool TSheetBuilder::Add(qint64 column, const TWorkbookCell& cell)
{
    if (FLimits.Failed())
        return false;
    // The checks run in a set order: earlier failure, column range, row range, then the memory
    // charge. A cell is stored only after all of them pass.
    if (column < 0 || column >= TReadLimits::kMaxColumns) {
        FLimits.Fail(_("лист «%s» шире %d столбцов: заполнен столбец %d", {FSheet.Name, TReadLimits::kMaxColumns, column + 1}));
        return false;
    }
    if (FRow >= TWorkbook::kMaxSheetRows) {
        FLimits.Fail(_("лист длиннее %d строк", {TWorkbook::kMaxSheetRows}));
        return false;
    }
    qint64 cost = kCellBytes;
    // A string cell costs the length of its pooled text; every other kind costs a fixed 8 bytes.
    cost += cell.Kind == TWorkbookCell::String ? static_cast<qint64>(FData.Strings.At(cell.Text).size()) : kNumberTextBytes;
    // A cell whose column is not beyond the previous cell of the same row (a duplicate or a step
    // back) marks the sheet unordered.
    if (FSheet.Cells.size() > FRowStart && column <= FSheet.Cells.back().Column)
        FOrdered = false;
    if (!FLimits.Charge(cost))
        return false;
    FSheet.Cells.push_back(cell);
    // The column is known to be below 16384 here, so it fits the 16-bit field.
    FSheet.Cells.back().Column = static_cast<quint16>(column);
    return true;
}

bool TSheetBuilder::EndRow(qint64 repeat)
{
    const size_t end = FSheet.Cells.size();
    if (FLimits.Failed())
        return false;
    // A row without cells is not stored and its repeat is ignored, so blank repeated rows cost
    // nothing.
    if (end == FRowStart)
        return true;
    FSheet.Rows.push_back({static_cast<quint32>(FRow), static_cast<quint32>(FRowStart)});
    if (!FLimits.Charge(kRowBytes))
        return false;
    if (repeat <= 1)
        return true;
    // Written to avoid overflow: the last copy's row, FRow + repeat - 1, must stay below
    // kMaxSheetRows. With FRow 999998 and repeat 3, 2 > 1 fails.
    if (repeat - 1 > TWorkbook::kMaxSheetRows - 1 - FRow) {
        FLimits.Fail(_("лист длиннее %d строк", {TWorkbook::kMaxSheetRows}));
        return false;
    }
    // The copies cost what the row did.
    qint64 rowCost = kRowBytes;
    for (size_t i = FRowStart; i < end; ++i) {
        const TWorkbookCell& cell = FSheet.Cells[i];
        rowCost += kCellBytes + (cell.Kind == TWorkbookCell::String ? static_cast<qint64>(FData.Strings.At(cell.Text).size())
                                                                      : kNumberTextBytes);
    }
    // Computed in double so that a huge repeat times the row cost cannot overflow; above 1e18 the
    // largest charge is passed instead.
    const double total = static_cast<double>(rowCost) * static_cast<double>(repeat - 1);
    if (!FLimits.Charge(total > 1e18 ? std::numeric_limits<qint64>::max() / 4 : static_cast<qint64>(total)))
        return false;
    const size_t width = end - FRowStart;
    // Space for all copies is reserved once, so copying each cell does not reallocate repeatedly.
    FSheet.Cells.reserve(end + width * static_cast<size_t>(repeat - 1));
    FSheet.Rows.reserve(FSheet.Rows.size() + static_cast<size_t>(repeat - 1));
    for (qint64 copy = 1; copy < repeat; ++copy) {
        FSheet.Rows.push_back({static_cast<quint32>(FRow + copy), static_cast<quint32>(FSheet.Cells.size())});
        for (size_t i = 0; i < width; ++i)
            FSheet.Cells.push_back(FSheet.Cells[FRowStart + i]);
    }
    // FRow moves to the last copy, so the next row's order check compares against it.
    FRow += repeat - 1;
    return true;
}

void TSheetBuilder::Finish()
{
    // A sheet that arrived in order skips the sort entirely.
    if (FOrdered)
        return;
    struct TPlace
    {
        quint32 Row;
        quint16 Column;
        size_t Index;
    };
    std::vector<TPlace> places;
    places.reserve(FSheet.Cells.size());
    for (size_t r = 0; r < FSheet.Rows.size(); ++r) {
        for (size_t i = FSheet.Begin(r); i < FSheet.End(r); ++i)
            places.push_back({FSheet.Rows[r].Row, FSheet.Cells[i].Column, i});
    }
    // The stable sort keeps file order among cells at the same place. If X and then Y are given
    // for row 3 column B, Y sorts last and is the one the loop keeps.
    std::stable_sort(places.begin(), places.end(), [](const TPlace& a, const TPlace& b) {
        return a.Row != b.Row ? a.Row < b.Row : a.Column < b.Column;
    });
    std::vector<TWorkbookSheet::TRow> rows;
    std::vector<TWorkbookCell> cells;
    cells.reserve(places.size());
    for (size_t p = 0; p < places.size(); ++p) {
        // Of the cells given for one place, the last one counts.
        if (p + 1 < places.size() && places[p + 1].Row == places[p].Row && places[p + 1].Column == places[p].Column)
            continue;
        // A new row entry starts at each change of row, so a row given in two pieces becomes one
        // entry.
        if (rows.empty() || rows.back().Row != places[p].Row)
            rows.push_back({places[p].Row, static_cast<quint32>(cells.size())});
        cells.push_back(FSheet.Cells[places[p].Index]);
    }
    FSheet.Rows = std::move(rows);
    FSheet.Cells = std::move(cells);
    FOrdered = true;
}
