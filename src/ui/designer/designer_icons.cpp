/*
 * Draws the designer's toolbar icons in code instead of loading image files. DesignerIcon paints
 * on a transparent 56×56 pixmap scaled by two, so every drawing works on a 28×28 grid and starts
 * with an anti-aliased dark pen and no brush. A name is looked up first in the table of fixed
 * drawings. If it is not there, it is read as a frame pattern when it starts with "frame-", and
 * otherwise handed to the alignment drawings. A name that none of these know gives an icon with
 * nothing drawn on it.
 */
#include "designer_icons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

using TDraw = std::function<void(QPainter&)>;

// The ink is the default pen colour set in DesignerIcon; the barcode drawings also use it as the
// fill for their bars and cells.
const QColor kInk(50, 50, 55);
const QColor kAccent(30, 110, 200);

// Draws with the painter's current pen and leaves the fill behind as the brush, so later shapes in
// the same drawing are filled with it unless they set their own brush.
void Rect(QPainter& p, qreal x, qreal y, qreal w, qreal h, const QColor& fill = Qt::white)
{
    p.setBrush(fill);
    p.drawRect(QRectF(x, y, w, h));
}

// A function-local static, so the table is built on the first call and shared afterwards; each
// entry draws on the 28×28 grid that DesignerIcon has already scaled.
const QHash<QString, TDraw>& Drawings()
{
    static const QHash<QString, TDraw> drawings = {
        {QStringLiteral("copy"), [](QPainter& p) { Rect(p, 4, 3, 14, 17); Rect(p, 10, 9, 14, 17); }},
        {QStringLiteral("paste"), [](QPainter& p) {
             // Clipboard body, then its grey clip, then a white sheet; the order matters because
             // each rectangle is painted over the ones before it.
             Rect(p, 5, 5, 18, 21, QColor(220, 190, 140));
             Rect(p, 10, 3, 8, 5, QColor(180, 180, 180));
             Rect(p, 11, 11, 14, 15);
         }},
        {QStringLiteral("cut"), [](QPainter& p) {
             // The brush is still empty here, so the two ellipses are drawn as hollow rings for
             // the scissor handles.
             p.drawEllipse(QRectF(5, 18, 7, 7));
             p.drawEllipse(QRectF(16, 18, 7, 7));
             p.drawLine(QPointF(10, 18), QPointF(19, 4));
             p.drawLine(QPointF(18, 18), QPointF(9, 4));
         }},
        {QStringLiteral("text"), [](QPainter& p) {
             QFont font = p.font();
             // A pixel size is used instead of a point size, so the letter fills the grid
             // regardless of the screen's resolution.
             font.setPixelSize(22);
             font.setBold(true);
             p.setFont(font);
             p.drawText(QRectF(0, 0, 28, 28), Qt::AlignCenter, QStringLiteral("T"));
         }},
        {QStringLiteral("barcode"), [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kInk);
             // Even indices are drawn as bars and odd ones are skipped as gaps, and every step
             // adds one more unit of spacing: the first bar is 2 wide at x 4, and the next bar
             // starts at x 9.
             const int widths[] = {2, 1, 3, 1, 1, 2, 3, 1, 2};
             qreal x = 4;
             for (int i = 0; i < 9; ++i) {
                 if (i % 2 == 0)
                     p.drawRect(QRectF(x, 5, widths[i], 18));
                 x += widths[i] + 1;
             }
         }},
        {QStringLiteral("barcode2d"), [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kInk);
             // Each '1' fills one 3-unit cell of a 7×7 grid that starts at (4, 4), so the cells
             // cover 4 to 25 in both directions.
             const char* rows[] = {"1110111", "1010010", "1110101", "0001010", "1101110", "0100101", "1011101"};
             for (int r = 0; r < 7; ++r)
                 for (int c = 0; c < 7; ++c)
                     if (rows[r][c] == '1')
                         p.drawRect(QRectF(4 + c * 3, 4 + r * 3, 3, 3));
         }},
        {QStringLiteral("picture"), [](QPainter& p) {
             Rect(p, 4, 6, 20, 16);
             // Filling a path closes it, so the open polyline becomes a solid hill inside the
             // frame drawn above it.
             QPainterPath hill;
             hill.moveTo(5, 21);
             hill.lineTo(12, 12);
             hill.lineTo(17, 17);
             hill.lineTo(20, 14);
             hill.lineTo(23, 21);
             p.setBrush(QColor(90, 160, 90));
             p.drawPath(hill);
             p.setBrush(QColor(240, 190, 40));
             p.drawEllipse(QRectF(17, 8, 4, 4));
         }},
        {QStringLiteral("shape"), [](QPainter& p) { p.setBrush(QColor(200, 220, 245)); p.drawEllipse(QRectF(4, 6, 20, 16)); }},
        {QStringLiteral("line"), [](QPainter& p) { p.setPen(QPen(kInk, 2)); p.drawLine(QPointF(5, 23), QPointF(23, 5)); }},
        {QStringLiteral("sketch"), [](QPainter& p) {
             // A part with a heavy banded edge on top and a grain arrow.
             p.setPen(QPen(kInk, 1));
             p.setBrush(QColor(245, 235, 215));
             p.drawRect(QRectF(3, 8, 22, 13));
             // A square cap carries the thick top edge to the full corners of the part rectangle;
             // the pen is then set back to 1 for the arrow.
             p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::SquareCap));
             p.drawLine(QPointF(3, 8), QPointF(25, 8));
             p.setPen(QPen(kInk, 1));
             p.drawLine(QPointF(8, 15), QPointF(20, 15));
             p.drawLine(QPointF(20, 15), QPointF(17, 13));
             p.drawLine(QPointF(20, 15), QPointF(17, 17));
         }},
        {QStringLiteral("fit"), [](QPainter& p) {
             // The two short diagonals at opposite corners point in toward the rectangle.
             Rect(p, 7, 8, 14, 12);
             p.drawLine(QPointF(3, 3), QPointF(7, 7));
             p.drawLine(QPointF(25, 25), QPointF(21, 21));
         }},
    };
    return drawings;
}

// Alignment pictures: boxes against a line.
void AlignDrawing(QPainter& p, const QString& name)
{
    // Each name draws a reference line with two boxes set against it, or a box pattern for
    // distribute, same-size and z-order; a name not listed here draws nothing.
    p.setBrush(QColor(200, 220, 245));
    if (name == QLatin1String("align-left")) {
        p.drawLine(4, 3, 4, 25); Rect(p, 6, 6, 16, 6, QColor(200, 220, 245)); Rect(p, 6, 16, 10, 6, QColor(200, 220, 245));
    } else if (name == QLatin1String("align-right")) {
        p.drawLine(24, 3, 24, 25); Rect(p, 6, 6, 16, 6, QColor(200, 220, 245)); Rect(p, 12, 16, 10, 6, QColor(200, 220, 245));
    } else if (name == QLatin1String("align-hcenter")) {
        p.drawLine(14, 3, 14, 25); Rect(p, 6, 6, 16, 6, QColor(200, 220, 245)); Rect(p, 9, 16, 10, 6, QColor(200, 220, 245));
    } else if (name == QLatin1String("align-top")) {
        p.drawLine(3, 4, 25, 4); Rect(p, 6, 6, 6, 16, QColor(200, 220, 245)); Rect(p, 16, 6, 6, 10, QColor(200, 220, 245));
    } else if (name == QLatin1String("align-bottom")) {
        p.drawLine(3, 24, 25, 24); Rect(p, 6, 6, 6, 16, QColor(200, 220, 245)); Rect(p, 16, 12, 6, 10, QColor(200, 220, 245));
    } else if (name == QLatin1String("align-vcenter")) {
        p.drawLine(3, 14, 25, 14); Rect(p, 6, 6, 6, 16, QColor(200, 220, 245)); Rect(p, 16, 9, 6, 10, QColor(200, 220, 245));
    } else if (name == QLatin1String("distribute-h")) {
        Rect(p, 3, 8, 5, 12, QColor(200, 220, 245)); Rect(p, 12, 8, 5, 12, QColor(200, 220, 245)); Rect(p, 21, 8, 5, 12, QColor(200, 220, 245));
    } else if (name == QLatin1String("distribute-v")) {
        Rect(p, 8, 3, 12, 5, QColor(200, 220, 245)); Rect(p, 8, 12, 12, 5, QColor(200, 220, 245)); Rect(p, 8, 21, 12, 5, QColor(200, 220, 245));
    } else if (name == QLatin1String("same-width")) {
        Rect(p, 5, 5, 18, 7, QColor(200, 220, 245)); Rect(p, 5, 16, 18, 7, QColor(200, 220, 245));
    } else if (name == QLatin1String("same-height")) {
        Rect(p, 5, 5, 7, 18, QColor(200, 220, 245)); Rect(p, 16, 5, 7, 18, QColor(200, 220, 245));
    } else if (name == QLatin1String("front")) {
        // Front and back swap the paint order, so the blue square ends up above the grey one in
        // "front" and below it in "back".
        Rect(p, 4, 4, 13, 13, QColor(220, 220, 220)); Rect(p, 11, 11, 13, 13, QColor(120, 170, 230));
    } else if (name == QLatin1String("back")) {
        Rect(p, 11, 11, 13, 13, QColor(220, 220, 220)); Rect(p, 4, 4, 13, 13, QColor(120, 170, 230));
    }
}

// Frame pictures: a dotted square with the set sides drawn.
void FrameDrawing(QPainter& p, int sides)
{
    // Sides is a bit set: 1 is the left edge, 2 the right, 4 the top and 8 the bottom. For example
    // "frame-5" draws the left and top edges, and "frame-15" draws all four.
    p.setPen(QPen(QColor(160, 160, 160), 1, Qt::DotLine));
    p.drawRect(QRectF(5, 5, 18, 18));
    p.setPen(QPen(kInk, 2.5));
    if (sides & 1) p.drawLine(QPointF(5, 5), QPointF(5, 23));
    if (sides & 2) p.drawLine(QPointF(23, 5), QPointF(23, 23));
    if (sides & 4) p.drawLine(QPointF(5, 5), QPointF(23, 5));
    if (sides & 8) p.drawLine(QPointF(5, 23), QPointF(23, 23));
}

} // namespace

QIcon DesignerIcon(const QString& name)
{
    // The pixmap is twice the logical drawing size, and the scale below maps the 28-unit grid onto
    // it for a sharper icon.
    QPixmap pixmap(56, 56);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(2, 2);
    painter.setPen(QPen(kInk, 1.2));
    painter.setBrush(Qt::NoBrush);
    // Fixed drawings are checked first, so a table key would win over the frame and alignment
    // branches.
    if (const auto found = Drawings().find(name); found != Drawings().end()) {
        (*found)(painter);
    } else if (name.startsWith(QLatin1String("frame-"))) {
        // The text after the six-character "frame-" prefix is read as the side bits; text that is
        // not a number gives 0, which leaves only the dotted square.
        FrameDrawing(painter, name.mid(6).toInt());
    } else {
        AlignDrawing(painter, name);
    }
    Q_UNUSED(kAccent);
    return QIcon(pixmap);
}
