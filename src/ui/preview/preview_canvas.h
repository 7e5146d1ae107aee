#pragma once

#include "layout/print_layout.h"
#include "layout/renderer.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QImage>

#include <memory>
#include <vector>

// Pages of a prepared report painted on demand into a bounded cache: only
// what is shown (and recently shown) is ever painted, so a report of any
// length opens at once and memory stays small.
class TPageImages
{
public:
    explicit TPageImages(const layout::TPreparedReport& report, qint64 maxBytes);

    // A page painted at that many pixels per report unit (and device pixel
    // ratio), through the engine's paint path in its preview purpose.
    QImage Page(int page, double pixelsPerUnit, double devicePixelRatio);
    // The page's size in report units.
    QSizeF PageUnits(int page) const;
    void Clear() { FCache.clear(); }
    // Pages as a label printer of that resolution prints them: its dots,
    // each shown as a block of pixels; 0 for the pages as drawn.
    void SetPrinterDots(int dpi);
    int PrinterDots() const { return FDotsDpi; }

private:
    const layout::TPreparedReport& FReport;
    layout::TRenderContext FContext;
    layout::TRenderContext FDotsContext;
    int FDotsDpi = 0;
    QCache<QString, QImage> FCache;
};

// The sheets one below the other, continuously scrolled, with zoom (fit
// page, fit width, 100 % real size, any factor, Ctrl+wheel), the current
// page, marks on the labels a search found, and a click on a label.
class TPreviewCanvas : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum TZoomMode { zmFactor, zmFitPage, zmFitWidth };

    TPreviewCanvas(const layout::TPreparedReport& report, QWidget* parent = nullptr);

    int PageCount() const { return FReport.PageCount(); }
    int CurrentPage() const { return FCurrent; }
    void GoToPage(int page);
    double Zoom() const { return FZoom; }
    TZoomMode ZoomMode() const { return FMode; }
    void SetZoom(double zoom);
    void SetZoomMode(TZoomMode mode);
    // Labels to mark (page, label index on the page); the first is shown.
    void SetMarks(const std::vector<std::pair<int, int>>& marks);
    // The label's rectangle on its page, in report units.
    QRectF LabelRect(int page, int label) const;
    TPageImages& Images() { return FImages; }
    // Shows the pages at a label printer's dots (0: as drawn).
    void ShowPrinterDots(int dpi);
    // The report's labels were placed again: pages painted anew.
    void ReportChanged();

signals:
    void CurrentPageChanged(int page);
    void ZoomChanged(double zoom);
    void LabelClicked(int page, int label);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double PixelsPerUnit() const;
    void Relayout();
    void UpdateCurrent();
    // The page's rectangle in content pixels.
    QRect PageRect(int page) const;

    const layout::TPreparedReport& FReport;
    TPageImages FImages;
    double FZoom = 1;
    TZoomMode FMode = zmFactor;
    std::vector<int> FTops; // content y of each page
    int FContentWidth = 0;
    int FContentHeight = 0;
    int FCurrent = 0;
    std::vector<std::pair<int, int>> FMarks;
};
