#pragma once

#include "layout_objects.h"

#include <QPointF>
#include <QSizeF>
#include <QStringList>

#include <memory>
#include <vector>

// The print layout: the label, designed as a page of its own size, becomes
// one cell of a data band on a page of the real paper size, repeated across
// the paper in as many columns as fit and then down and onto new pages.
namespace layout {

// The sheet around the labels.
struct TSheet
{
    bool Landscape = false;
    int PaperSize = 256; // Windows DMPAPER code, 256 custom (Width x Height)
    double Width = 210;  // mm
    double Height = 297; // mm
    double MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0; // mm
    double Dx = 0; // mm between labels of a row
    double Dy = 0; // mm below each label
};

// Labels side by side: starting with the usable width, each label and gap
// is taken away while more than a label's width remains; a label that fits
// exactly into what remains does not count. A gap that takes back a whole
// label (label width + gap <= 0) gives one column, and the count never
// exceeds kMaxLabelColumns, so no width or gap can make it loop for long.
inline constexpr int kMaxLabelColumns = 1000;
// The most label positions a page setup may give a sheet: far beyond any
// real stock, small enough that a test sheet listing them all stays quick.
inline constexpr int kMaxLabelsPerSheet = 10000;
int CountLabelColumns(double usableWidth, double labelWidth, double gap);

// How many labels a sheet takes as the print places them (the paper and the
// label in whole layout units, as their pages keep them): columns across,
// rows down.
struct TSheetGrid
{
    int Columns = 1;
    qint64 Rows = 1;
    qint64 Count() const { return Columns * Rows; }
};
TSheetGrid SheetGridOf(const TSheet& sheet, double labelWidthMm, double labelHeightMm);

// The paper of a sheet in millimetres as it lies in the printer: a standard
// paper size code gives that size turned by the orientation; the custom
// size (256) and unknown codes give the sheet's own width and height.
QSizeF SheetPaperSize(const TSheet& sheet);

// Creates the "PageFrame" text object in the band: the label's frame lines
// and background, drawn beneath the label's objects.
void MakePageFrame(TReportPage& labelPage, TBand& band, TColor color, double width, double height);

// The print report of a label template: the template's first report page
// turned into the paper page with a data band "DataBand" holding the
// label's objects. Nothing when the template has no report page.
// The band made for the labels is handed back (the template may hold objects
// of any kind with that name too).
std::unique_ptr<TLayoutReport> DoLoadReport(const TLayoutReport& shablon, const TSheet& sheet,
                                            TBand** dataBand = nullptr);

// A print report ready for placing labels.
class TPrintLayout
{
public:
    // Nothing when the template has no report page.
    static std::shared_ptr<const TPrintLayout> Build(const TLayoutReport& shablon, const TSheet& sheet);

    const TLayoutReport& Report() const { return *FReport; }
    const TReportPage& Page() const { return *FPage; }
    const TBand& Band() const { return *FBand; }
    int Columns() const { return FBand->Columns >= 2 ? FBand->Columns : 1; }
    double LabelWidth() const { return FLabelWidth; }
    double LabelHeight() const { return FLabelHeight; }
    // Where the label of a column starts, from the paper's left edge.
    double ColumnX(int column) const;

private:
    std::unique_ptr<TLayoutReport> FReport;
    TReportPage* FPage = nullptr;
    TBand* FBand = nullptr;
    double FLabelWidth = 0;
    double FLabelHeight = 0;
};

// The values of one set of labels (one print queue item): a row per label.
class TLabelSource
{
public:
    virtual ~TLabelSource() = default;
    virtual int RowCount() const = 0;
    // False when the variable is unknown.
    virtual bool Value(int row, const QString& name, QString& value) const = 0;
    // Every value of a row (for searching the prepared labels).
    virtual QStringList RowTexts(int) const { return {}; }
    // The record a row was made from (-1: not known).
    virtual int RecordOfRow(int) const { return -1; }

    // The known values of many rows for the same names: the names are
    // looked up once (a plan), then each row's values are read by it.
    class TValuePlan
    {
    public:
        virtual ~TValuePlan() = default;
    };
    using TNamedValues = std::vector<std::pair<QString, QString>>;
    virtual std::unique_ptr<TValuePlan> PlanValues(const QStringList& names) const;
    // Appends the row's known values, in the names' order.
    virtual void PlannedValues(const TValuePlan* plan, const QStringList& names, int row, TNamedValues& values) const;
};

// Labels placed on pages. Each item adds its labels after the ones before:
// across the columns, then down, then onto new pages; a new item starts a
// new row, on the same page when the paper is the same.
class TPreparedReport
{
public:
    struct TPlacement
    {
        int Item = 0;
        int Row = 0;
        QPointF Position; // of the label's corner on the paper, report units
    };
    struct TPage
    {
        int Item = 0; // whose paper and page objects the page takes
        std::vector<TPlacement> Labels;
    };

    void Clear();
    // The first sheet leaves the positions before this one empty (1-based,
    // counted across, then down, as labels are placed); set before the
    // items are added. Restart places the items again from another one.
    void SetStartPosition(int position) { FStartPosition = position > 1 ? position : 1; }
    int StartPosition() const { return FStartPosition; }
    void Restart(int position);
    // How many labels one sheet of the layout holds.
    static int LabelsPerSheet(const TPrintLayout& layout);
    void AddItem(std::shared_ptr<const TPrintLayout> layout, std::shared_ptr<const TLabelSource> source);

    int PageCount() const { return static_cast<int>(FPages.size()); }
    const TPage& Page(int index) const { return FPages[static_cast<size_t>(index)]; }
    int ItemCount() const { return static_cast<int>(FItems.size()); }
    const TPrintLayout& Layout(int item) const { return *FItems[static_cast<size_t>(item)].Layout; }
    const TLabelSource& Source(int item) const { return *FItems[static_cast<size_t>(item)].Source; }
    int LabelCount() const;

private:
    struct TItem
    {
        std::shared_ptr<const TPrintLayout> Layout;
        std::shared_ptr<const TLabelSource> Source;
    };
    std::vector<TItem> FItems;
    std::vector<TPage> FPages;
    double FNextY = 0; // where the next row starts on the last page
    int FStartPosition = 1;
};

} // namespace layout
