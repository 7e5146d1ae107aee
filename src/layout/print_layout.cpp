/*
 * Turns a label template into a print report and places label rows on paper pages. DoLoadReport,
 * called by TPrintLayout::Build, clones the template, sets its first page to the sheet's paper and
 * moves the label's objects into a data band that repeats in columns. CountLabelColumns, RowsDown
 * and SheetGridOf count how many labels fit on a sheet. TPreparedReport keeps a list of layout and
 * source items, and each AddItem appends placements to its pages, going on with the last page
 * while the paper size matches. Restart rebuilds the same placement from another first position.
 */
#include "print_layout.h"

#include "units.h"

#include <QPageSize>

#include <algorithm>
#include <climits>
#include <cmath>

namespace layout {

int CountLabelColumns(double usableWidth, double labelWidth, double gap)
{
    // A non-positive label width, or a width or gap that is not finite, gives no columns.
    if (labelWidth <= 0 || !std::isfinite(usableWidth) || !std::isfinite(gap))
        return 0;
    // Checked before the loop: with a step of zero or less the remaining width would never shrink.
    if (usableWidth > labelWidth && labelWidth + gap <= 0)
        return 1;
    int count = 0;
    // Example: usable 100, label 30, gap 5: 100 and then 65 each exceed 30, giving two columns; 30
    // is left, not more than a label, so the loop ends.
    for (double remaining = usableWidth; remaining > labelWidth && count < kMaxLabelColumns;
         remaining -= labelWidth + gap)
        ++count;
    return count;
}

namespace {

// Rows of labels down the usable height; a sheet takes at least one row,
// however tall.
qint64 RowsDown(double usableHeight, double rowHeight)
{
    // Written as a negation so that a NaN row height also gives one row.
    if (!(rowHeight > 0))
        return 1;
    // (Beyond any count that matters, and no overflow.)
    return static_cast<qint64>(std::clamp(std::floor((usableHeight + 1e-6) / rowHeight), 1.0, 1e12));
}

} // namespace

TSheetGrid SheetGridOf(const TSheet& sheet, double labelWidthMm, double labelHeightMm)
{
    const QSizeF paper = SheetPaperSize(sheet);
    // The label and the paper are rounded to whole units as their pages hold them, while the
    // margins and gaps are converted without rounding.
    const double labelWidth = std::round(labelWidthMm * kUnitsPerMm);
    const double labelHeight = std::round(labelHeightMm * kUnitsPerMm);
    const double usableWidth = std::round(paper.width() * kUnitsPerMm) - (sheet.MarginLeft + sheet.MarginRight) * kUnitsPerMm;
    const double usableHeight = std::round(paper.height() * kUnitsPerMm) - (sheet.MarginTop + sheet.MarginBottom) * kUnitsPerMm;
    TSheetGrid grid;
    // A label wider than the usable width still gets one column.
    grid.Columns = std::max(1, CountLabelColumns(usableWidth, labelWidth, sheet.Dx * kUnitsPerMm));
    grid.Rows = RowsDown(usableHeight, labelHeight + sheet.Dy * kUnitsPerMm);
    return grid;
}

QSizeF SheetPaperSize(const TSheet& sheet)
{
    // Code 256 goes straight to Custom, and QPageSize::id also gives Custom for Windows codes it
    // does not know; both use the sheet's own size, not turned by the orientation.
    const QPageSize::PageSizeId id = sheet.PaperSize == 256 ? QPageSize::Custom : QPageSize::id(sheet.PaperSize);
    if (id == QPageSize::Custom)
        return QSizeF(sheet.Width, sheet.Height);
    const QSizeF size = QPageSize(id).size(QPageSize::Millimeter);
    const double shortSide = std::min(size.width(), size.height());
    const double longSide = std::max(size.width(), size.height());
    // Example: A4 is 210 x 297 mm; Landscape gives 297 x 210, whatever order QPageSize returns the
    // sides in.
    return sheet.Landscape ? QSizeF(longSide, shortSide) : QSizeF(shortSide, longSide);
}

// The frame object copies the page's frame settings and takes the colour, then the page's own
// frame type and colour are cleared. The frame and background are thus drawn once per label cell
// rather than once around the paper page. The colour is passed by value, so a caller can pass the
// page's colour even though it is cleared here.
void MakePageFrame(TReportPage& labelPage, TBand& band, TColor color, double width, double height)
{
    auto frame = std::make_unique<TMemoView>();
    frame->Name = QStringLiteral("PageFrame");
    frame->Left = 0;
    frame->Top = 0;
    frame->Width = width;
    frame->Height = height;
    frame->Frame = labelPage.Frame;
    frame->FillColor = color;
    band.AddChild(std::move(frame));
    labelPage.Frame.Typ = 0;
    labelPage.Color = clNone;
}

std::unique_ptr<TLayoutReport> DoLoadReport(const TLayoutReport& shablon, const TSheet& sheet, TBand** dataBand)
{
    // The template is left untouched; every change below goes to the clone.
    std::unique_ptr<TLayoutReport> report = shablon.Clone();
    TReportPage* page = report->FirstReportPage();
    if (!page)
        return nullptr;
    // The label's size, as the designer keeps the label page.
    const double labelWidth = page->Width;
    const double labelHeight = page->Height;

    // These page fields change only after the label size has been read above, so the band gets the
    // label's size, not the paper's.
    page->Landscape = sheet.Landscape;
    page->LeftMargin = sheet.MarginLeft;
    page->RightMargin = sheet.MarginRight;
    page->TopMargin = sheet.MarginTop;
    page->BottomMargin = sheet.MarginBottom;
    page->PaperSize = sheet.PaperSize;
    const QSizeF paper = SheetPaperSize(sheet);
    page->PaperWidth = paper.width();
    page->PaperHeight = paper.height();
    page->PrintOnPreviousPage = true;
    page->UpdateDimensions();

    auto bandObject = std::make_unique<TBand>(QStringLiteral("TfrxMasterData"));
    bandObject->Name = QStringLiteral("DataBand");
    bandObject->Width = labelWidth;
    // One band row is a label plus the gap Dy below it; AddItem and LabelsPerSheet step down the
    // page by this height.
    bandObject->Height = labelHeight + sheet.Dy * kUnitsPerMm;
    bandObject->DataSetName = QStringLiteral("Параметры");
    TBand* band = static_cast<TBand*>(page->AddChild(std::move(bandObject)));

    // Made before the label's objects are moved in, the frame is the band's first child and so
    // lies beneath them.
    MakePageFrame(*page, *band, page->Color, labelWidth, labelHeight);

    // The views are gathered first because TakeChild changes the page's child list, which cannot
    // be walked while it changes.
    std::vector<TLayoutObject*> views;
    for (const auto& child : page->Children()) {
        if (child->IsView())
            views.push_back(child.get());
    }
    for (TLayoutObject* view : views)
        band->AddChild(page->TakeChild(view));

    const double usable = page->Width - (sheet.MarginLeft + sheet.MarginRight) * kUnitsPerMm;
    const int columns = CountLabelColumns(usable, labelWidth, sheet.Dx * kUnitsPerMm);
    // With a single column the band keeps its own column settings, and Columns() then reports 1.
    if (columns >= 2) {
        band->Columns = columns;
        band->ColumnWidth = labelWidth;
        band->ColumnGap = sheet.Dx * kUnitsPerMm;
    }
    if (dataBand)
        *dataBand = band;
    return report;
}

std::shared_ptr<const TPrintLayout> TPrintLayout::Build(const TLayoutReport& shablon, const TSheet& sheet)
{
    const TReportPage* labelPage = shablon.FirstReportPage();
    if (!labelPage)
        return nullptr;
    auto layout = std::make_shared<TPrintLayout>();
    // Taken from the template's page, which still has the label's size; the clone's page is
    // changed to the paper size.
    layout->FLabelWidth = labelPage->Width;
    layout->FLabelHeight = labelPage->Height;
    layout->FReport = DoLoadReport(shablon, sheet, &layout->FBand);
    // FPage and FBand point into FReport, which the layout owns, so they stay valid as long as the
    // layout does.
    layout->FPage = layout->FReport->FirstReportPage();
    return layout;
}

double TPrintLayout::ColumnX(int column) const
{
    // Example: with a column width of 100 units and a gap of 10, column 2 starts 220 units to the
    // right of the left margin.
    return FPage->LeftMargin * kUnitsPerMm + column * (FBand->ColumnWidth + FBand->ColumnGap);
}

void TPreparedReport::Clear()
{
    FItems.clear();
    FPages.clear();
    FNextY = 0;
    FStartPosition = 1;
}

void TPreparedReport::Restart(int position)
{
    // Copied because Clear empties FItems; each item is then placed again from the new position,
    // in its original order.
    const std::vector<TItem> items = FItems;
    Clear();
    SetStartPosition(position);
    for (const TItem& item : items)
        AddItem(item.Layout, item.Source);
}

int TPreparedReport::LabelsPerSheet(const TPrintLayout& layout)
{
    const TReportPage& paper = layout.Page();
    const double usable = paper.Height - (paper.TopMargin + paper.BottomMargin) * kUnitsPerMm;
    // Rows times columns, capped at INT_MAX because RowsDown may give up to 1e12.
    return static_cast<int>(std::min<qint64>(RowsDown(usable, layout.Band().Height) * layout.Columns(), INT_MAX));
}

int TPreparedReport::LabelCount() const
{
    int count = 0;
    for (const TPage& page : FPages)
        count += static_cast<int>(page.Labels.size());
    return count;
}

void TPreparedReport::AddItem(std::shared_ptr<const TPrintLayout> layout, std::shared_ptr<const TLabelSource> source)
{
    // A missing layout or source adds nothing, not even an item.
    if (!layout || !source)
        return;
    // The new item's index, recorded in each page and placement it makes.
    const int item = static_cast<int>(FItems.size());
    FItems.push_back({layout, source});

    const TReportPage& paper = layout->Page();
    const double top = paper.TopMargin * kUnitsPerMm;
    const double bottom = paper.Height - paper.BottomMargin * kUnitsPerMm;
    const double rowHeight = layout->Band().Height;
    const int columns = layout->Columns();

    // The item goes on with the last page when that page has the same paper.
    bool samePaper = false;
    if (!FPages.empty()) {
        const TReportPage& last = FItems[static_cast<size_t>(FPages.back().Item)].Layout->Page();
        // The paper is compared by exact page width and height.
        samePaper = last.Width == paper.Width && last.Height == paper.Height;
    }
    double y = samePaper ? FNextY : top;
    const int rows = source->RowCount();
    int column = 0;
    // The first item on a partly used sheet: its first positions stay
    // empty.
    if (FPages.empty() && FStartPosition > 1 && rows > 0) {
        // Capped one below a sheet's capacity so the first label always lands on the first sheet.
        // Example: three columns and start position 5 skip four slots, putting the first label in
        // the second row, second column.
        const int skipped = std::min(FStartPosition - 1, LabelsPerSheet(*layout) - 1);
        // An empty page is opened here, and samePaper is set, so the loop below places onto it
        // instead of opening another.
        FPages.push_back({item, {}});
        samePaper = true;
        y = top + (skipped / columns) * rowHeight;
        column = skipped % columns;
    }
    for (int row = 0; row < rows; ++row) {
        if (column == 0) {
            // A page without labels takes its first row even when that row does not fit, so a row
            // taller than the page cannot open pages without end.
            const bool pageHasLabels = samePaper && !FPages.empty() && !FPages.back().Labels.empty();
            // A row that does not fit below goes to a new page; a page takes
            // at least one row, however tall.
            if (FPages.empty() || !samePaper || (y + rowHeight > bottom + 1e-6 && pageHasLabels)) {
                FPages.push_back({item, {}});
                samePaper = true;
                y = top;
            }
        }
        FPages.back().Labels.push_back({item, row, QPointF(layout->ColumnX(column), y)});
        if (++column == columns) {
            column = 0;
            y += rowHeight;
        }
    }
    // A partly filled last row counts as used, so the next item starts on a fresh row. Example: 3
    // columns and 4 rows leave column at 1, so FNextY is one row below the row holding the fourth
    // label.
    FNextY = column == 0 ? y : y + rowHeight;
}

std::unique_ptr<TLabelSource::TValuePlan> TLabelSource::PlanValues(const QStringList&) const
{
    // By default there is no plan; the default PlannedValues does not use one.
    return nullptr;
}

// Asks Value for each name in turn and skips unknown names, so a source only has to override
// Value. One that overrides PlanValues and this method can look the names up once.
void TLabelSource::PlannedValues(const TValuePlan*, const QStringList& names, int row, TNamedValues& values) const
{
    QString value;
    for (const QString& name : names) {
        if (Value(row, name, value))
            values.emplace_back(name, value);
    }
}

} // namespace layout
