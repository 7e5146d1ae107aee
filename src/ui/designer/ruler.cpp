/*
 * Draws a millimetre scale beside the designer view, lined up with the point where the view shows
 * page coordinate 0 and scaled by the view's current zoom. The constructor ties repaints to the
 * view's ViewChanged signal and fixes the ruler's thickness from its size hint. SetCursorMm stores
 * a position that paintEvent draws as a red line. Every paint recomputes the mapping from the
 * view, so no scroll or zoom state is kept here.
 */
#include "ruler.h"

#include "designer_view.h"
#include "layout/units.h"

#include <QPainter>

#include <cmath>

TRuler::TRuler(Qt::Orientation orientation, TDesignerView& view, QWidget* parent)
    : QWidget(parent)
    , FOrientation(orientation)
    , FView(view)
{
    setObjectName(orientation == Qt::Horizontal ? QStringLiteral("TopRuler") : QStringLiteral("LeftRuler"));
    connect(&view, &TDesignerView::ViewChanged, this, qOverload<>(&QWidget::update));
    // Only the thickness is fixed; the length stretches with the layout.
    if (orientation == Qt::Horizontal)
        setFixedHeight(sizeHint().height());
    else
        setFixedWidth(sizeHint().width());
}

QSize TRuler::sizeHint() const
{
    // One text line plus 6 pixels; the vertical ruler gets 4 more pixels for its rotated labels.
    const int thickness = fontMetrics().height() + 6;
    return FOrientation == Qt::Horizontal ? QSize(100, thickness) : QSize(thickness + 4, 100);
}

void TRuler::SetCursorMm(double mm)
{
    FCursorMm = mm;
    update();
}

void TRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    const bool horizontal = FOrientation == Qt::Horizontal;
    // Where millimetre 0 of the page is in this widget, and pixels per mm.
    const QPoint origin = FView.mapFromScene(QPointF(0, 0));
    // The ruler and the viewport are separate widgets, so the scene origin is taken through global
    // coordinates into this widget.
    const QPoint inWidget = mapFromGlobal(FView.viewport()->mapToGlobal(origin));
    const double zero = horizontal ? inWidget.x() : inWidget.y();
    // The horizontal scale factor is used for both rulers.
    const double perMm = FView.transform().m11() * layout::kUnitsPerMm;
    const int length = horizontal ? width() : height();
    const int thickness = horizontal ? height() : width();
    // Labels every 10 mm (or coarser at small zoom), ticks every 1 or 5 mm.
    int labelStep = 10;
    // Doubles the label spacing until labels are at least 40 pixels apart. At 3 px per mm, 10 mm
    // gives 30 px, so labels fall every 20 mm (60 px) and ticks every 5 mm.
    while (labelStep * perMm < 40)
        labelStep *= 2;
    const int tickStep = perMm >= 4 ? 1 : 5;
    // The range covers the whole widget plus one extra millimetre on each side. mm is negative
    // left of or above the page origin.
    const int first = static_cast<int>(std::floor(-zero / perMm)) - 1;
    const int last = static_cast<int>(std::ceil((length - zero) / perMm)) + 1;
    // For a positive first this rounds down to a multiple of the tick step; 12 with step 5 starts
    // at 10.
    for (int mm = first - first % tickStep; mm <= last; mm += tickStep) {
        const double at = zero + mm * perMm;
        // A tick is half the thickness at labels, a third every 5 mm, and a fifth otherwise. A
        // negative remainder still tests zero exactly for multiples.
        const int tick = mm % labelStep == 0 ? thickness / 2 : (mm % 5 == 0 ? thickness / 3 : thickness / 5);
        if (horizontal)
            painter.drawLine(QPointF(at, thickness - tick), QPointF(at, thickness));
        else
            painter.drawLine(QPointF(thickness - tick, at), QPointF(thickness, at));
        if (mm % labelStep == 0) {
            const QString text = QString::number(mm);
            if (horizontal) {
                painter.drawText(QPointF(at + 2, fontMetrics().ascent() + 1), text);
            } else {
                // Vertical labels are rotated to read bottom-to-top, one ascent in from the left
                // edge and 2 px before their tick.
                painter.save();
                painter.translate(fontMetrics().ascent() + 1, at - 2);
                painter.rotate(-90);
                painter.drawText(QPointF(0, 0), text);
                painter.restore();
            }
        }
    }
    // FCursorMm starts at -1e9, meaning no cursor; any value above -1e8 is drawn.
    if (FCursorMm > -1e8) {
        const double at = zero + FCursorMm * perMm;
        painter.setPen(QColor(220, 0, 0));
        if (horizontal)
            painter.drawLine(QPointF(at, 0), QPointF(at, thickness));
        else
            painter.drawLine(QPointF(0, at), QPointF(thickness, at));
    }
    // A border on the inner edge, the side facing the canvas.
    painter.setPen(palette().color(QPalette::Mid));
    if (horizontal)
        painter.drawLine(0, thickness - 1, width(), thickness - 1);
    else
        painter.drawLine(thickness - 1, 0, thickness - 1, height());
}
