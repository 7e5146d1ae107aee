#include "part_sketch_paint.h"

#include "paint_helpers.h"
#include "renderer.h"
#include "units.h"

#include <QTextLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace layout {

namespace {

constexpr double kShortestSide = 0.12; // of the long one, whatever the part
constexpr double kHairlineMm = 0.15;
constexpr double kMediumMm = 0.4;
constexpr double kHeavyMm = 0.8;
constexpr double kBreakMarkMm = 2.5;

QPen EdgePen(TEdgeWeight weight)
{
    QPen pen(Qt::black);
    pen.setWidthF(MmToUnits(EdgeLineMm(weight)));
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// One line of text in the sketch's font, laid out once per render context
// (labels repeat their edges' designations and sizes).
const TRenderContext::TLaidOutText& LineOf(TRenderContext& context, const QString& text, const TFontSpec& font)
{
    const QString key = QStringLiteral("sketch") + QChar(0x1F) + text + QChar(0x1F) + font.Name + QChar(0x1F) +
                        QString::number(font.Height) + u' ' + QString::number(font.Style);
    return context.LaidOutText(key, [&] {
        TRenderContext::TLaidOutText result;
        result.Layout = std::make_unique<QTextLayout>(text, MakeFont(font, false));
        QTextLayout& layout = *result.Layout;
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid()) {
            line.setLineWidth(1e6);
            line.setPosition(QPointF(0, 0));
            result.Widest = line.naturalTextWidth();
            result.Height = line.height();
        }
        layout.endLayout();
        return result;
    });
}

// A text centred on a point, turned by the angle (degrees, clockwise: a
// turned text alone costs the painter's state).
void DrawCentredText(QPainter& painter, TRenderContext& context, const QString& text, const TFontSpec& font,
                     const QPointF& centre, double angle)
{
    if (text.isEmpty())
        return;
    const TRenderContext::TLaidOutText& line = LineOf(context, text, font);
    const QPointF offset(-line.Widest / 2, -line.Height / 2);
    if (angle == 0) {
        line.Layout->draw(&painter, centre + offset);
        return;
    }
    painter.save();
    painter.translate(centre);
    painter.rotate(angle);
    line.Layout->draw(&painter, offset);
    painter.restore();
}

// Two short slanted strokes across a long side, where a part too narrow
// for the scale is drawn wider than it is.
void DrawBreakMark(QPainter& painter, const QPointF& at, bool horizontalSide, double size)
{
    painter.save();
    const QPointF step = horizontalSide ? QPointF(size * 0.35, 0) : QPointF(0, size * 0.35);
    const QPointF across = horizontalSide ? QPointF(size * 0.25, size) : QPointF(size, size * 0.25);
    // A gap in the side, then the strokes.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const QRectF gap = horizontalSide ? QRectF(at.x() - step.x(), at.y() - size / 2, 2 * step.x(), size)
                                      : QRectF(at.x() - size / 2, at.y() - step.y(), size, 2 * step.y());
    painter.drawRect(gap);
    QPen pen(Qt::black);
    pen.setWidthF(MmToUnits(kHairlineMm));
    painter.setPen(pen);
    for (const QPointF& centre : {at - step, at + step})
        painter.drawLine(centre - across / 2, centre + across / 2);
    painter.restore();
}

void DrawArrow(QPainter& painter, const QPointF& from, const QPointF& to, double head)
{
    QPen pen(Qt::black);
    pen.setWidthF(MmToUnits(0.25));
    painter.setPen(pen);
    painter.drawLine(from, to);
    const QPointF direction = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF normal(-direction.y(), direction.x());
    painter.setBrush(Qt::black);
    for (const auto& [tip, back] : {std::pair{to, -direction}, std::pair{from, direction}}) {
        QPainterPath path;
        path.moveTo(tip);
        path.lineTo(tip + back * head + normal * head * 0.45);
        path.lineTo(tip + back * head - normal * head * 0.45);
        path.closeSubpath();
        painter.drawPath(path);
    }
    painter.setBrush(Qt::NoBrush);
}

void PaintUnknown(QPainter& painter, const QRectF& box)
{
    painter.save();
    const double side = std::min(box.width(), box.height()) * 0.8;
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    painter.setPen(EdgePen(TEdgeWeight::None));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(square);
    QFont font = painter.font();
    font.setPixelSize(std::max(1, static_cast<int>(side * 0.6)));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(Qt::red));
    painter.drawText(square, Qt::AlignCenter, QStringLiteral("?"));
    painter.restore();
}

} // namespace

double EdgeLineMm(TEdgeWeight weight)
{
    switch (weight) {
    case TEdgeWeight::Heavy:
        return kHeavyMm;
    case TEdgeWeight::Medium:
        return kMediumMm;
    case TEdgeWeight::None:
        break;
    }
    return kHairlineMm;
}

namespace {

// Where a sketch's parts go in its box for one label's values.
struct TSketchPlan
{
    QRectF Rect;      // the object's box
    QRectF Available; // inside the room for the designations and lines
    double TextRoom = 0;
    double LineRoom = 0;
    QRectF Outline; // the part, to scale (with Valid only)
    bool Valid = false;
    bool LengthLonger = true;
    bool Broken = false;
    // Where each size's text goes (unturned for the length, turned for the
    // width); empty when it has no room anywhere in the box.
    QRectF LengthBox;
    QRectF WidthBox;
};

// The centre of an edge's designation: L1, L2, W1, W2 as drawn (top,
// bottom, left, right).
QPointF CodeCentre(const TSketchPlan& plan, int side)
{
    const QRectF& outline = plan.Outline;
    const double away = plan.LineRoom + plan.TextRoom / 2;
    switch (side) {
    case 0:
        return {outline.center().x(), outline.top() - away};
    case 1:
        return {outline.center().x(), outline.bottom() + away};
    case 2:
        return {outline.left() - away, outline.center().y()};
    default:
        return {outline.right() + away, outline.center().y()};
    }
}

// The drawn sides' edges, top, bottom, left, right.
std::array<const TSketchEdge*, 4> SideEdges(const TPartSketchView& sketch, const TSketchData& data)
{
    return {&data.L1, &data.L2, sketch.Mirror ? &data.W2 : &data.W1, sketch.Mirror ? &data.W1 : &data.W2};
}

bool CodeDrawn(const TPartSketchView& sketch, const TSketchEdge& edge)
{
    return sketch.ShowCodes && edge.Weight != TEdgeWeight::None && !edge.Code.isEmpty();
}

QRectF BoxAround(const QPointF& centre, const QSizeF& size)
{
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

// The sizes go where their text has room in the sketch's box: inside the
// outline along the top and the left side as long as the part is large
// enough, else beside it (past the edge's designation), clear of the
// designations, the break marks and each other. A thin strip drawn to
// scale still has its sizes above or beside it.
void PlaceSizes(TSketchPlan& plan, const TPartSketchView& sketch, const TSketchData& data, TRenderContext& context)
{
    const QRectF& outline = plan.Outline;
    const double lineRoom = plan.LineRoom;
    const double textRoom = plan.TextRoom;
    const QRectF inner = outline.adjusted(lineRoom, lineRoom, -lineRoom, -lineRoom);
    const QRectF outer = outline.adjusted(-lineRoom, -lineRoom, lineRoom, lineRoom);
    const auto sides = SideEdges(sketch, data);
    bool coded[4];
    QList<QRectF> taken;
    for (int side = 0; side < 4; ++side) {
        coded[side] = CodeDrawn(sketch, *sides[side]);
        if (!coded[side])
            continue;
        const auto& line = LineOf(context, sides[side]->Code, sketch.Font);
        const QSizeF size = side < 2 ? QSizeF(line.Widest, line.Height) : QSizeF(line.Height, line.Widest);
        taken.append(BoxAround(CodeCentre(plan, side), size));
    }
    if (plan.Broken) {
        const double mark = MmToUnits(kBreakMarkMm);
        const QSizeF size(mark, mark);
        if (plan.LengthLonger) {
            taken.append(BoxAround(QPointF(outline.center().x(), outline.top()), size));
            taken.append(BoxAround(QPointF(outline.center().x(), outline.bottom()), size));
        } else {
            taken.append(BoxAround(QPointF(outline.left(), outline.center().y()), size));
            taken.append(BoxAround(QPointF(outline.right(), outline.center().y()), size));
        }
    }
    auto clear = [&taken](const QRectF& box) {
        return std::none_of(taken.begin(), taken.end(), [&box](const QRectF& other) { return other.intersects(box); });
    };
    // The first of the places that holds the text: inside the outline, or
    // in the box and off the outline.
    auto place = [&](const QSizeF& size, std::initializer_list<std::pair<QPointF, bool>> places) {
        for (const auto& [centre, inside] : places) {
            const QRectF box = BoxAround(centre, size);
            const bool room = inside ? inner.contains(box) : plan.Rect.contains(box) && !outer.intersects(box);
            if (room && clear(box)) {
                taken.append(box);
                return box;
            }
        }
        return QRectF();
    };
    const double cx = outline.center().x();
    const double cy = outline.center().y();
    const double away = lineRoom + textRoom / 2;
    if (!data.LengthText.isEmpty()) {
        const auto& line = LineOf(context, data.LengthText, sketch.Font);
        plan.LengthBox = place(QSizeF(line.Widest, line.Height),
                               {{{cx, outline.top() + away}, true},
                                {{cx, outline.top() - away - (coded[0] ? textRoom : 0)}, false},
                                {{cx, outline.bottom() + away + (coded[1] ? textRoom : 0)}, false}});
    }
    if (!data.WidthText.isEmpty()) {
        const auto& line = LineOf(context, data.WidthText, sketch.Font);
        plan.WidthBox = place(QSizeF(line.Height, line.Widest),
                              {{{outline.left() + away, cy}, true},
                               {{outline.left() - away - (coded[2] ? textRoom : 0), cy}, false},
                               {{outline.right() + away + (coded[3] ? textRoom : 0), cy}, false}});
    }
}

TSketchPlan PlanSketch(const TPartSketchView& sketch, const TSketchData& data, TRenderContext& context)
{
    TSketchPlan plan;
    plan.Rect = QRectF(sketch.Left, sketch.Top, sketch.Width, sketch.Height);
    plan.TextRoom = LineOf(context, QStringLiteral("0"), sketch.Font).Height * 1.15;
    // Room outside the outline for the designations and the heaviest line.
    plan.LineRoom = MmToUnits(kHeavyMm) / 2;
    const double codeRoom = sketch.ShowCodes ? plan.TextRoom : 0;
    const double room = codeRoom + plan.LineRoom;
    plan.Available = plan.Rect.adjusted(room, room, -room, -room);
    if (plan.Available.width() <= 0 || plan.Available.height() <= 0 || !data.Valid())
        return plan;
    plan.Valid = true;

    // To scale with the aspect kept; a side under 12 % of the other drawn
    // at 12 %, with break marks on the long sides.
    plan.LengthLonger = data.Length >= data.Width;
    const double ratio = std::min(data.Length, data.Width) / std::max(data.Length, data.Width);
    plan.Broken = ratio < kShortestSide;
    const double shown = std::max(ratio, kShortestSide);
    const double unitsX = plan.LengthLonger ? 1 : shown;
    const double unitsY = plan.LengthLonger ? shown : 1;
    const double scale = std::min(plan.Available.width() / unitsX, plan.Available.height() / unitsY);
    const QSizeF size(unitsX * scale, unitsY * scale);
    plan.Outline = QRectF(plan.Available.center().x() - size.width() / 2, plan.Available.center().y() - size.height() / 2,
                          size.width(), size.height());
    if (sketch.ShowSizes)
        PlaceSizes(plan, sketch, data, context);
    return plan;
}

} // namespace

TSketchSizesShown SketchSizesShown(const TPartSketchView& sketch, const TSketchData& data, TRenderContext& context)
{
    TSketchSizesShown shown;
    // Sizes that are not numbers show the "?" instead, whatever the room.
    if (!sketch.ShowSizes || !data.Valid())
        return shown;
    const TSketchPlan plan = PlanSketch(sketch, data, context);
    shown.Length = !plan.LengthBox.isEmpty();
    shown.Width = !plan.WidthBox.isEmpty();
    shown.LengthBox = plan.LengthBox;
    shown.WidthBox = plan.WidthBox;
    return shown;
}

void PaintPartSketch(QPainter& painter, const TPartSketchView& sketch, const TSketchData& data, TRenderContext& context)
{
    // Everything lies inside the box by construction: no clip, no saved
    // state but for turned texts (each costs output size in every label).
    const TSketchPlan plan = PlanSketch(sketch, data, context);
    const QRectF& rect = plan.Rect;
    const QRectF& available = plan.Available;
    if (available.width() <= 0 || available.height() <= 0)
        return;
    if (!plan.Valid) {
        painter.setFont(MakeFont(sketch.Font, false));
        PaintUnknown(painter, available);
        PaintFrame(painter, rect, sketch.Frame);
        return;
    }
    const QRectF& outline = plan.Outline;
    const bool lengthLonger = plan.LengthLonger;
    const bool broken = plan.Broken;
    PaintFill(painter, outline, sketch.FillColor);

    const auto sides = SideEdges(sketch, data);
    // Hairlines first: a banded edge's line lies over the corners.
    const struct
    {
        const TSketchEdge& Edge;
        QLineF Line;
        QPointF CodeAt;
        double CodeAngle;
    } edges[] = {
        {*sides[0], QLineF(outline.topLeft(), outline.topRight()), CodeCentre(plan, 0), 0},
        {*sides[1], QLineF(outline.bottomLeft(), outline.bottomRight()), CodeCentre(plan, 1), 0},
        {*sides[2], QLineF(outline.topLeft(), outline.bottomLeft()), CodeCentre(plan, 2), -90},
        {*sides[3], QLineF(outline.topRight(), outline.bottomRight()), CodeCentre(plan, 3), 90},
    };
    // One stroke per weight: each costs the output a path of its own.
    for (const TEdgeWeight pass : {TEdgeWeight::None, TEdgeWeight::Medium, TEdgeWeight::Heavy}) {
        QLineF lines[4];
        int count = 0;
        for (const auto& edge : edges) {
            if (edge.Edge.Weight == pass)
                lines[count++] = edge.Line;
        }
        if (count == 0)
            continue;
        painter.setPen(EdgePen(pass));
        painter.drawLines(lines, count);
    }
    if (broken) {
        const double mark = MmToUnits(kBreakMarkMm);
        if (lengthLonger) {
            DrawBreakMark(painter, QPointF(outline.center().x(), outline.top()), true, mark);
            DrawBreakMark(painter, QPointF(outline.center().x(), outline.bottom()), true, mark);
        } else {
            DrawBreakMark(painter, QPointF(outline.left(), outline.center().y()), false, mark);
            DrawBreakMark(painter, QPointF(outline.right(), outline.center().y()), false, mark);
        }
    }

    painter.setPen(ToQColor(sketch.Font.Color));
    if (sketch.ShowCodes) {
        for (const auto& edge : edges) {
            if (CodeDrawn(sketch, edge.Edge))
                DrawCentredText(painter, context, edge.Edge.Code, sketch.Font, edge.CodeAt, edge.CodeAngle);
        }
    }
    if (!plan.LengthBox.isEmpty())
        DrawCentredText(painter, context, data.LengthText, sketch.Font, plan.LengthBox.center(), 0);
    if (!plan.WidthBox.isEmpty())
        DrawCentredText(painter, context, data.WidthText, sketch.Font, plan.WidthBox.center(), -90);
    if (data.Grain != TGrain::None) {
        const double head = std::min(MmToUnits(1.5), std::min(outline.width(), outline.height()) / 4);
        const QPointF centre = outline.center();
        if (data.Grain == TGrain::AlongLength) {
            const double half = outline.width() * 0.3;
            DrawArrow(painter, centre - QPointF(half, 0), centre + QPointF(half, 0), head);
        } else {
            const double half = outline.height() * 0.3;
            DrawArrow(painter, centre - QPointF(0, half), centre + QPointF(0, half), head);
        }
    }
    PaintFrame(painter, rect, sketch.Frame);
}

} // namespace layout
