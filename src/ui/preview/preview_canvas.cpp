/*
 * Paints a prepared report's pages one below the other in a scroll area. TPageImages renders a
 * page at a given scale and keeps it in a QCache costed in kilobytes, keyed by page, effective
 * scale and printer dots. TPreviewCanvas keeps each page's top in content pixels in FTops,
 * recomputed by Relayout after any zoom, resize or report change. It maps the scroll position to
 * the current page and paints only the visible pages. Zoom, page moves, marks and label clicks all
 * convert report units to screen pixels through PixelsPerUnit.
 */
#include "preview_canvas.h"

#include "layout/dot_picture.h"
#include "layout/report_output.h"
#include "layout/units.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

using namespace layout;

namespace {

// This many pixels of desk separate pages and frame the column of pages.
constexpr int kGap = 16;

} // namespace

TPageImages::TPageImages(const TPreparedReport& report, qint64 maxBytes)
    : FReport(report)
    , FCache(static_cast<int>(maxBytes / 1024))
{
    FContext.Purpose = TPaintPurpose::Preview;
}

QSizeF TPageImages::PageUnits(int page) const
{
    // Paper sizes come in millimetres and are converted to the report units all painting uses.
    const QSizeF mm = PagePaperSize(FReport, page);
    return QSizeF(MmToUnits(mm.width()), MmToUnits(mm.height()));
}

void TPageImages::SetPrinterDots(int dpi)
{
    // A negative dpi counts as 0, the pages as drawn. The cache is emptied so images at the old
    // dots are freed at once.
    FDotsDpi = std::max(0, dpi);
    FCache.clear();
}

QImage TPageImages::Page(int page, double pixelsPerUnit, double devicePixelRatio)
{
    // The key is page, effective scale to four decimals, and dots: page 3 at 1.5 × 2.0 with no
    // dots gives "3/3.0000/0". Any change of zoom, screen ratio or dots therefore makes a fresh
    // image.
    const QString key = QStringLiteral("%1/%2/%3").arg(page).arg(pixelsPerUnit * devicePixelRatio, 0, 'f', 4).arg(FDotsDpi);
    if (const QImage* cached = FCache.object(key))
        return *cached;
    const QSizeF units = PageUnits(page);
    // At least one pixel each way, so the image is never empty.
    const QSize pixels(std::max(1, qRound(units.width() * pixelsPerUnit * devicePixelRatio)),
                       std::max(1, qRound(units.height() * pixelsPerUnit * devicePixelRatio)));
    if (FDotsDpi > 0) {
        // What the printer prints, dot for dot: enlarged without smoothing,
        // so each dot stays a sharp block.
        TDotGrid grid;
        grid.Dpi = FDotsDpi;
        QImage canvas;
        QImage image = PaintPageDots(FReport, page, grid, FDotsContext, canvas)
                           .ToImage()
                           .scaled(pixels, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                           .convertToFormat(QImage::Format_RGB32);
        image.setDevicePixelRatio(devicePixelRatio);
        // The cache owns the copy; its cost is the image's size in kilobytes, at least 1.
        FCache.insert(key, new QImage(image), static_cast<int>(std::max<qint64>(1, image.sizeInBytes() / 1024)));
        return image;
    }
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        // The painter maps report units to device pixels. The image's device pixel ratio then
        // makes it draw at its logical size.
        painter.scale(pixelsPerUnit * devicePixelRatio, pixelsPerUnit * devicePixelRatio);
        PaintPreparedPage(painter, FReport, page, FContext);
    }
    image.setDevicePixelRatio(devicePixelRatio);
    FCache.insert(key, new QImage(image), static_cast<int>(std::max<qint64>(1, image.sizeInBytes() / 1024)));
    return image;
}

TPreviewCanvas::TPreviewCanvas(const TPreparedReport& report, QWidget* parent)
    : QAbstractScrollArea(parent)
    , FReport(report)
    , FImages(report, 96LL * 1024 * 1024)
{
    setObjectName(QStringLiteral("PreviewPages"));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(true);
    QPalette palette = viewport()->palette();
    // A grey desk around white pages (a viewport fills with Base).
    palette.setColor(QPalette::Window, QColor(0x9A, 0x9E, 0xA4));
    palette.setColor(QPalette::Base, QColor(0x9A, 0x9E, 0xA4));
    viewport()->setPalette(palette);
    Relayout();
}

// At 96 dpi and zoom 1, one unit is one pixel; at 144 dpi it is 1.5.
double TPreviewCanvas::PixelsPerUnit() const
{
    // 100 % is the real size on this screen.
    return FZoom * logicalDpiX() / 96.0;
}

void TPreviewCanvas::ShowPrinterDots(int dpi)
{
    FImages.SetPrinterDots(dpi);
    viewport()->update();
}

void TPreviewCanvas::ReportChanged()
{
    // Cached images and marks refer to the old placement, so both go. The current page is clamped
    // because the page count may have shrunk.
    FImages.Clear();
    FMarks.clear();
    Relayout();
    GoToPage(std::clamp(FCurrent, 0, std::max(0, FReport.PageCount() - 1)));
}

void TPreviewCanvas::Relayout()
{
    // Fit modes size the current page into the viewport minus a gap on each side. For example, 932
    // pixels wide, a page 450 units wide and a 96 dpi screen give (932 − 32) / 450 = 2.0 by width.
    // Fit page takes the smaller of width and height, and 0.05 is the floor.
    if (FMode != zmFactor && FReport.PageCount() > 0) {
        const QSizeF page = FImages.PageUnits(std::clamp(FCurrent, 0, FReport.PageCount() - 1));
        const double screen = logicalDpiX() / 96.0;
        const double byWidth = (viewport()->width() - 2 * kGap) / (page.width() * screen);
        const double byHeight = (viewport()->height() - 2 * kGap) / (page.height() * screen);
        FZoom = std::max(0.05, FMode == zmFitWidth ? byWidth : std::min(byWidth, byHeight));
    }
    FTops.clear();
    int y = kGap;
    FContentWidth = 0;
    const double k = PixelsPerUnit();
    // Each top is followed by the page's height and a gap, so FTops ascends. The binary searches
    // in UpdateCurrent and paintEvent rely on that.
    for (int page = 0; page < FReport.PageCount(); ++page) {
        FTops.push_back(y);
        const QSizeF units = FImages.PageUnits(page);
        y += qRound(units.height() * k) + kGap;
        FContentWidth = std::max(FContentWidth, qRound(units.width() * k) + 2 * kGap);
    }
    FContentHeight = y;
    horizontalScrollBar()->setRange(0, std::max(0, FContentWidth - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, FContentHeight - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(40);
    viewport()->update();
}

QRect TPreviewCanvas::PageRect(int page) const
{
    const QSizeF units = const_cast<TPageImages&>(FImages).PageUnits(page);
    const double k = PixelsPerUnit();
    const int width = qRound(units.width() * k);
    // Pages are centred in the wider of content and viewport, but never closer than one gap to the
    // left.
    const int x = std::max(kGap, (std::max(FContentWidth, viewport()->width()) - width) / 2);
    // page must be one already laid out in FTops.
    return QRect(x, FTops[static_cast<size_t>(page)], width, qRound(units.height() * k));
}

void TPreviewCanvas::SetZoom(double zoom)
{
    // The page is remembered first, because Relayout moves every top.
    const int page = FCurrent;
    FMode = zmFactor;
    // Zoom is held between 5 % and 800 %.
    FZoom = std::clamp(zoom, 0.05, 8.0);
    Relayout();
    GoToPage(page);
    emit ZoomChanged(FZoom);
}

void TPreviewCanvas::SetZoomMode(TZoomMode mode)
{
    const int page = FCurrent;
    FMode = mode;
    Relayout();
    GoToPage(page);
    emit ZoomChanged(FZoom);
}

void TPreviewCanvas::GoToPage(int page)
{
    // An empty report has no tops to scroll to.
    if (FReport.PageCount() == 0)
        return;
    page = std::clamp(page, 0, FReport.PageCount() - 1);
    // The page's top gap is placed at the top of the view, as far as the scroll bar's range
    // allows.
    verticalScrollBar()->setValue(FTops[static_cast<size_t>(page)] - kGap);
    FCurrent = page;
    emit CurrentPageChanged(page);
    viewport()->update();
}

void TPreviewCanvas::UpdateCurrent()
{
    if (FTops.empty())
        return;
    // The current page is the last one whose top is at or above a point a third down the view. For
    // example, tops 16, 1100 and 2184, scroll 1000 and height 600 give the point 1200; upper_bound
    // finds 2184, so page 1 is current.
    const int middle = verticalScrollBar()->value() + viewport()->height() / 3;
    const auto it = std::upper_bound(FTops.begin(), FTops.end(), middle);
    const int page = std::max(0, static_cast<int>(it - FTops.begin()) - 1);
    if (page != FCurrent) {
        FCurrent = page;
        emit CurrentPageChanged(page);
    }
}

void TPreviewCanvas::SetMarks(const std::vector<std::pair<int, int>>& marks)
{
    FMarks = marks;
    if (!marks.empty()) {
        const int page = marks.front().first;
        const QRect pageRect = PageRect(page);
        const QRectF label = LabelRect(page, marks.front().second);
        const double k = PixelsPerUnit();
        // The first mark's label is placed a third down and a third across the view.
        verticalScrollBar()->setValue(pageRect.top() + qRound(label.top() * k) - viewport()->height() / 3);
        horizontalScrollBar()->setValue(pageRect.left() + qRound(label.left() * k) - viewport()->width() / 3);
        // Scrolling may change the current page, so it is worked out again.
        UpdateCurrent();
    }
    viewport()->update();
}

QRectF TPreviewCanvas::LabelRect(int page, int label) const
{
    const TPreparedReport::TPage& prepared = FReport.Page(page);
    // An index outside the page's labels gives an empty rectangle.
    if (label < 0 || label >= static_cast<int>(prepared.Labels.size()))
        return {};
    const TPreparedReport::TPlacement& placement = prepared.Labels[static_cast<size_t>(label)];
    const TPrintLayout& layout = FReport.Layout(placement.Item);
    return QRectF(placement.Position, QSizeF(layout.LabelWidth(), layout.LabelHeight()));
}

void TPreviewCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const int dx = horizontalScrollBar()->value();
    const int dy = verticalScrollBar()->value();
    const QRect visible(dx, dy, viewport()->width(), viewport()->height());
    const double k = PixelsPerUnit();
    // Only the pages in view are painted (from the cache when there).
    const auto first = std::upper_bound(FTops.begin(), FTops.end(), visible.top());
    int page = std::max(0, static_cast<int>(first - FTops.begin()) - 1);
    for (; page < FReport.PageCount(); ++page) {
        const QRect rect = PageRect(page);
        // The tops ascend, so once a page starts below the view, none after it can show.
        if (rect.top() > visible.bottom())
            break;
        if (!rect.intersects(visible))
            continue;
        const QRect onScreen = rect.translated(-dx, -dy);
        // A translucent shadow, 3 pixels down and to the right of each page.
        painter.fillRect(onScreen.translated(3, 3), QColor(0, 0, 0, 60));
        painter.drawImage(onScreen.topLeft(), FImages.Page(page, k, devicePixelRatioF()));
        for (const auto& [markPage, label] : FMarks) {
            if (markPage != page)
                continue;
            const QRectF box = LabelRect(page, label);
            painter.setPen(QPen(QColor(240, 150, 0), 3));
            painter.setBrush(QColor(255, 200, 0, 50));
            // Marks are in report units on the page, so they are scaled by the same factor as the
            // page image.
            painter.drawRect(QRectF(onScreen.left() + box.left() * k, onScreen.top() + box.top() * k, box.width() * k,
                                    box.height() * k));
        }
    }
}

void TPreviewCanvas::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // In fit modes a resize changes the zoom itself, so the zoom box is told.
    Relayout();
    if (FMode != zmFactor)
        emit ZoomChanged(FZoom);
}

void TPreviewCanvas::scrollContentsBy(int, int)
{
    UpdateCurrent();
    viewport()->update();
}

void TPreviewCanvas::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Each notch multiplies the zoom by 1.25 up or 0.8 down: 1.0, then 1.25, then 1.5625.
        // SetZoom clamps it and switches to factor mode.
        SetZoom(FZoom * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void TPreviewCanvas::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        // GoToPage clamps, so PageDown on the last page stays there.
        GoToPage(FCurrent + 1);
        return;
    case Qt::Key_PageUp:
        GoToPage(FCurrent - 1);
        return;
    case Qt::Key_Home:
        GoToPage(0);
        return;
    case Qt::Key_End:
        GoToPage(FReport.PageCount() - 1);
        return;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TPreviewCanvas::mousePressEvent(QMouseEvent* event)
{
    // The click is turned into content pixels by adding the scroll offsets, then into report units
    // on the page it hits.
    const QPoint at = event->position().toPoint() + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const double k = PixelsPerUnit();
    for (int page = 0; page < FReport.PageCount(); ++page) {
        const QRect rect = PageRect(page);
        if (!rect.contains(at))
            continue;
        const QPointF units((at.x() - rect.left()) / k, (at.y() - rect.top()) / k);
        const auto& labels = FReport.Page(page).Labels;
        for (size_t label = 0; label < labels.size(); ++label) {
            // The first label containing the point wins. A click outside every label goes to the
            // base class.
            if (LabelRect(page, static_cast<int>(label)).contains(units)) {
                emit LabelClicked(page, static_cast<int>(label));
                return;
            }
        }
    }
    QAbstractScrollArea::mousePressEvent(event);
}
