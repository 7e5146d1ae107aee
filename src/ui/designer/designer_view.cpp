/*
 * Implements the label designer's canvas on top of QGraphicsView, turning mouse, key, wheel and
 * drop input into selection changes, undo commands or calls to the window's hooks. A left press
 * picks one drag mode (insert, resize, move or rubber band) and records the selected objects'
 * starting rects in FStarts. Moves and the release call ApplyDrag, which snaps the dragged box and
 * pushes a geometry command built from those starting rects. The guide lines that SnapBox
 * computes, the rubber band and the handles are kept in view coordinates only while painting, in
 * drawForeground. Zoom is kept in FZoom and applied as the view transform, scaled by the screen's
 * logical DPI.
 */
#include "designer_view.h"

#include "designer_commands.h"
#include "designer_scene.h"
#include "domain/files/localization.h"
#include "layout/layout_objects.h"
#include "layout/units.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace layout;

namespace {

// Side of a resize handle square in viewport pixels; it stays the same at every zoom.
constexpr int kHandlePx = 6;
// Snap reach in screen pixels; SnapBox turns it into scene units with the current scale.
constexpr int kSnapPx = 5;
// The parameter panel drags names with this type.
const char kParameterMime[] = "application/x-tavka-parameter";

} // namespace

// Starts at zoom 1 through SetZoom so the DPI scaling is applied from the first paint.
TDesignerView::TDesignerView(TDesignerScene& scene, QUndoStack& undo, QWidget* parent)
    : QGraphicsView(&scene, parent)
    , FScene(scene)
    , FUndo(undo)
{
    setObjectName(QStringLiteral("DesignerView"));
    setAccessibleName(_("Тавка"));
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    // NoAnchor leaves the scroll position to SetZoom, which keeps the point under the cursor or
    // the centre still itself.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setDragMode(QGraphicsView::NoDrag);
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    SetZoom(1);
}

// Zooms to a value clamped to 0.25..8 (a request of 10 gives 8), keeping the scene point under
// `around` at the same viewport pixel. The default (-1,-1) means the viewport centre. After the
// new transform, the scroll bars are shifted by how far that scene point moved on screen.
void TDesignerView::SetZoom(double zoom, const QPointF& around)
{
    zoom = std::clamp(zoom, 0.25, 8.0);
    const QPoint anchor = around.x() < 0 ? viewport()->rect().center() : around.toPoint();
    const QPointF sceneAnchor = mapToScene(anchor);
    FZoom = zoom;
    // 100 % is the real size: a millimetre on the screen is a millimetre.
    const double screen = logicalDpiX() / 96.0;
    setTransform(QTransform::fromScale(zoom * screen, zoom * screen));
    const QPointF moved = mapFromScene(sceneAnchor);
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + qRound(moved.x() - anchor.x()));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + qRound(moved.y() - anchor.y()));
    emit ZoomChanged(zoom);
    emit ViewChanged();
}

// Picks the zoom at which the page plus a 10% margin fits both ways. For example, with an 800×600
// viewport, a 200×100 page and screen factor 1, the result is min(800/220, 600/110) = 3.64. An
// empty page rect leaves the view unchanged.
void TDesignerView::FitPage()
{
    const QRectF page = FScene.PageRect();
    if (page.isEmpty())
        return;
    const double screen = logicalDpiX() / 96.0;
    const double zoom = std::min(viewport()->width() / (page.width() * 1.1), viewport()->height() / (page.height() * 1.1)) / screen;
    SetZoom(zoom);
    centerOn(page.center());
}

void TDesignerView::ArmTool(TInsertTool tool)
{
    FTool = tool;
    // The cross cursor shows that the next press inserts instead of selecting.
    viewport()->setCursor(tool == TInsertTool::None ? Qt::ArrowCursor : Qt::CrossCursor);
}

// ---- geometry of the selection ----------------------------------------------------------

QRectF TDesignerView::SelectionBounds() const
{
    // Union of the selected objects' rects, built from position and Width/Height rather than the
    // items' painted bounds. Negative sizes, as lines may have, are normalized first. With nothing
    // selected, the result is a null rect.
    QRectF bounds;
    for (TObjectItem* item : FScene.SelectedObjectItems()) {
        const QRectF box = QRectF(item->pos(), QSizeF(item->Object()->Width, item->Object()->Height)).normalized();
        bounds = bounds.isNull() ? box : bounds.united(box);
    }
    return bounds;
}

std::vector<QRectF> TDesignerView::HandleRects() const
{
    std::vector<QRectF> handles;
    const QList<TObjectItem*> selected = FScene.SelectedObjectItems();
    // Handles are shown only for a single selected object; multi-selections can only be moved.
    if (selected.size() != 1)
        return handles;
    const QRectF box = SelectionBounds();
    // Order fixes the handle index: 0 top-left, then clockwise through the edge midpoints and
    // corners to 7 at left-middle. The ApplyDrag switch and the cursor table rely on it.
    const QPointF points[8] = {box.topLeft(),     QPointF(box.center().x(), box.top()),
                               box.topRight(),    QPointF(box.right(), box.center().y()),
                               box.bottomRight(), QPointF(box.center().x(), box.bottom()),
                               box.bottomLeft(),  QPointF(box.left(), box.center().y())};
    for (const QPointF& point : points) {
        const QPointF at = mapFromScene(point);
        handles.emplace_back(at.x() - kHandlePx / 2.0, at.y() - kHandlePx / 2.0, kHandlePx, kHandlePx);
    }
    return handles;
}

int TDesignerView::HandleAt(const QPoint& viewportPos) const
{
    const std::vector<QRectF> handles = HandleRects();
    for (size_t i = 0; i < handles.size(); ++i) {
        // Each handle is hit within 2 extra pixels on every side, a 10×10 pixel target. The first
        // match in index order wins.
        if (handles[i].adjusted(-2, -2, 2, 2).contains(viewportPos))
            return static_cast<int>(i);
    }
    return -1;
}

double TDesignerView::SnapValue(double value) const
{
    const double step = MmToUnits(FScene.GridStepMm());
    // Rounds to the nearest grid step. For example, with a step of 5 units, 12 becomes 10 and 13
    // becomes 15. A zero or negative step turns grid snapping off.
    return step > 0 ? std::round(value / step) * step : value;
}

QPointF TDesignerView::SnapBox(const QRectF& box, bool snap)
{
    // Guides from an earlier call are dropped so only the current snap lines are drawn.
    FGuides.clear();
    if (!snap)
        return {};
    // Edges and centres of the other objects and of the page, within a few
    // screen pixels; object snapping wins over the grid.
    const double tolerance = kSnapPx / transform().m11();
    std::vector<double> xs;
    std::vector<double> ys;
    const QRectF page = FScene.PageRect();
    xs = {page.left(), page.center().x(), page.right()};
    ys = {page.top(), page.center().y(), page.bottom()};
    const QStringList moving = FScene.SelectedNames();
    for (TObjectItem* item : FScene.ObjectItems()) {
        // The moving objects and non-view objects give no snap targets.
        if (moving.contains(item->Name()) || !item->Object()->IsView())
            continue;
        const QRectF other = QRectF(item->pos(), QSizeF(item->Object()->Width, item->Object()->Height)).normalized();
        xs.insert(xs.end(), {other.left(), other.center().x(), other.right()});
        ys.insert(ys.end(), {other.top(), other.center().y(), other.bottom()});
    }
    // Finds the nearest target to any of the box's three lines within the tolerance. Because the
    // check is <=, a later pair at the same distance replaces an earlier one. The offset and guide
    // line are set only when something is found.
    auto best = [tolerance](const std::vector<double>& own, const std::vector<double>& targets, double& offset,
                            double& line) {
        double distance = tolerance;
        bool found = false;
        for (double value : own) {
            for (double target : targets) {
                if (std::fabs(target - value) <= distance) {
                    distance = std::fabs(target - value);
                    offset = target - value;
                    line = target;
                    found = true;
                }
            }
        }
        return found;
    };
    QPointF offset;
    double dx = 0, dy = 0, lineX = 0, lineY = 0;
    if (best({box.left(), box.center().x(), box.right()}, xs, dx, lineX)) {
        offset.setX(dx);
        FGuides.emplace_back(lineX, sceneRect().top(), lineX, sceneRect().bottom());
    } else {
        // With no object or page line in reach on this axis, the left edge falls back to the grid.
        // Each axis decides on its own.
        offset.setX(SnapValue(box.left()) - box.left());
    }
    if (best({box.top(), box.center().y(), box.bottom()}, ys, dy, lineY)) {
        offset.setY(dy);
        FGuides.emplace_back(sceneRect().left(), lineY, sceneRect().right(), lineY);
    } else {
        offset.setY(SnapValue(box.top()) - box.top());
    }
    return offset;
}

// ---- mouse ---------------------------------------------------------------------------------

void TDesignerView::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    // Kept in scene coordinates so later moves measure the drag from the press, not from the last
    // event.
    FPressScene = mapToScene(event->position().toPoint());
    FStarts.clear();
    FGuides.clear();
    if (FTool != TInsertTool::None) {
        FDrag = TDrag::Insert;
        FRubber = QRectF(FPressScene, QSizeF());
        return;
    }
    FHandle = HandleAt(event->position().toPoint());
    // Starts with the topmost item under the cursor; the loop below may replace it.
    auto* item = dynamic_cast<TObjectItem*>(itemAt(event->position().toPoint()));
    // Selected items are found first, so a selected object under another
    // one can still be dragged.
    for (TObjectItem* selected : FScene.SelectedObjectItems()) {
        // Both the painted bounds and the object's own rect must hold the point.
        if (selected->sceneBoundingRect().contains(FPressScene) &&
            QRectF(selected->pos(), QSizeF(selected->Object()->Width, selected->Object()->Height)).normalized().contains(FPressScene))
            item = selected;
    }
    if (FHandle >= 0) {
        FDrag = TDrag::Resize;
    } else if (item && item->flags().testFlag(QGraphicsItem::ItemIsSelectable)) {
        // Shift or Ctrl toggles the item and starts no drag.
        if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) {
            item->setSelected(!item->isSelected());
            FDrag = TDrag::None;
            viewport()->update();
            return;
        }
        // Pressing an already selected item keeps a multi-selection, so the whole group moves.
        if (!item->isSelected()) {
            FScene.clearSelection();
            item->setSelected(true);
        }
        FDrag = TDrag::Move;
    } else {
        // Pressing on empty space starts a rubber band; with Shift or Ctrl held, the band adds to
        // the current selection.
        if (!(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
            FScene.clearSelection();
        FDrag = TDrag::Rubber;
        FRubber = QRectF(FPressScene, QSizeF());
    }
    // Each selected object's rect in its parent's system and its absolute rect are stored.
    // ApplyDrag always computes from these, never from the current positions.
    for (TObjectItem* selected : FScene.SelectedObjectItems()) {
        const TLayoutObject* object = selected->Object();
        FStarts.push_back({object->Name, QRectF(object->Left, object->Top, object->Width, object->Height),
                           QRectF(selected->pos(), QSizeF(object->Width, object->Height))});
    }
    // A new serial per press; every command pushed during this drag carries the same value.
    ++FDragSerial;
    viewport()->update();
}

// Pushes one command describing the whole change from the press to scenePos, so each call replaces
// rather than adds to the previous position. Alt turns snapping off.
void TDesignerView::ApplyDrag(const QPointF& scenePos, Qt::KeyboardModifiers modifiers)
{
    const bool snap = !(modifiers & Qt::AltModifier);
    QPointF delta = scenePos - FPressScene;
    std::vector<TGeometryCommand::TChange> changes;
    if (FDrag == TDrag::Move) {
        QRectF box;
        for (const TStart& start : FStarts)
            box = box.isNull() ? start.Absolute.normalized() : box.united(start.Absolute.normalized());
        // The union of the starting boxes is moved by the raw delta and snapped as one; every
        // object then moves by the same corrected delta.
        delta += SnapBox(box.translated(delta), snap);
        for (const TStart& start : FStarts)
            changes.push_back({start.Name, start.Rect, start.Rect.translated(delta)});
        FUndo.push(new TGeometryCommand(FScene.Document(), _("Перемещение: %d", {static_cast<int>(changes.size())}),
                                        changes, FDragSerial));
    } else if (FDrag == TDrag::Resize && FStarts.size() == 1) {
        const TStart& start = FStarts.front();
        QRectF absolute = start.Absolute;
        QPointF corner = scenePos;
        if (snap) {
            // The grid comes first; an object or page line found by SnapBox then overrides it.
            corner = QPointF(SnapValue(corner.x()), SnapValue(corner.y()));
            // Object edges within reach win over the grid.
            const QPointF objectSnap = SnapBox(QRectF(corner, QSizeF(0, 0)), true);
            if (!FGuides.empty())
                corner += objectSnap;
        }
        // Only the edges the handle owns move. Corner handles set two, edge handles one.
        switch (FHandle) {
        case 0: absolute.setTopLeft(corner); break;
        case 1: absolute.setTop(corner.y()); break;
        case 2: absolute.setTopRight(corner); break;
        case 3: absolute.setRight(corner.x()); break;
        case 4: absolute.setBottomRight(corner); break;
        case 5: absolute.setBottom(corner.y()); break;
        case 6: absolute.setBottomLeft(corner); break;
        case 7: absolute.setLeft(corner.x()); break;
        default: break;
        }
        // Shift keeps the aspect ratio (corner handles).
        if ((modifiers & Qt::ShiftModifier) && FHandle % 2 == 0 && start.Absolute.height() != 0) {
            const double ratio = start.Absolute.width() / start.Absolute.height();
            absolute.setHeight(absolute.width() / ratio);
        }
        // Turns the absolute result back into parent coordinates. For example, with a parent at x
        // 10, an absolute left of 15 is stored as Left 5.
        const QPointF parentOffset = start.Absolute.topLeft() - start.Rect.topLeft();
        QRectF after = absolute.translated(-parentOffset);
        // Lines may run any way; other objects keep a positive size.
        if (FScene.ItemOf(start.Name) && FScene.ItemOf(start.Name)->Object()->Kind() != TObjectKind::Line)
            after = after.normalized();
        changes.push_back({start.Name, start.Rect, after});
        FUndo.push(new TGeometryCommand(FScene.Document(), _("Изменение размера"), changes, FDragSerial));
    }
}

void TDesignerView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF scenePos = mapToScene(event->position().toPoint());
    emit CursorMoved(QPointF(UnitsToMm(scenePos.x()), UnitsToMm(scenePos.y())));
    switch (FDrag) {
    case TDrag::Move:
    case TDrag::Resize:
        // A drag starts only after at least 2 screen pixels of travel, so a plain click pushes no
        // command.
        if ((scenePos - FPressScene).manhattanLength() * transform().m11() >= 2)
            ApplyDrag(scenePos, event->modifiers());
        break;
    case TDrag::Rubber:
    case TDrag::Insert:
        FRubber = QRectF(FPressScene, scenePos).normalized();
        break;
    case TDrag::None: {
        const int handle = HandleAt(event->position().toPoint());
        // Indexed by handle number; opposite corners share a diagonal shape.
        static const Qt::CursorShape shapes[8] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                  Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                  Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        // While a tool is armed, the cross cursor set by ArmTool is kept.
        if (FTool == TInsertTool::None)
            viewport()->setCursor(handle >= 0 ? shapes[handle] : Qt::ArrowCursor);
        break;
    }
    }
    // Repaints the overlay for the guides and the rubber band.
    viewport()->update();
}

void TDesignerView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    const QPointF scenePos = mapToScene(event->position().toPoint());
    // Uses the same 2-pixel threshold as moves, so a click on a selected object pushes no command.
    if ((FDrag == TDrag::Move || FDrag == TDrag::Resize) && (scenePos - FPressScene).manhattanLength() * transform().m11() >= 2) {
        // The last position with the keys held now (Alt: no snapping).
        ApplyDrag(scenePos, event->modifiers());
    } else if (FDrag == TDrag::Rubber) {
        // Objects wholly inside the band are selected.
        for (TObjectItem* item : FScene.ObjectItems()) {
            const QRectF box = QRectF(item->pos(), QSizeF(item->Object()->Width, item->Object()->Height)).normalized();
            // Only objects wholly inside the band are added. A zero-size band selects nothing.
            if (item->Object()->IsView() && !FRubber.isEmpty() && FRubber.contains(box))
                item->setSelected(true);
        }
    } else if (FDrag == TDrag::Insert) {
        QRectF rect = FRubber;
        // Under 4 screen pixels on both sides counts as a click.
        if (rect.width() * transform().m11() < 4 && rect.height() * transform().m11() < 4)
            rect = QRectF(FPressScene, QSizeF()); // a click: the tool's default size
        // Only the top-left corner is snapped; the size is kept.
        const QPointF snapped(SnapValue(rect.left()), SnapValue(rect.top()));
        rect.moveTopLeft(snapped);
        const TInsertTool tool = FTool;
        // Disarmed before the hook runs, so the hook sees no armed tool.
        ArmTool(TInsertTool::None);
        if (InsertRequested)
            InsertRequested(tool, rect);
    }
    // Every release ends the drag state, whatever mode it was in.
    FDrag = TDrag::None;
    FRubber = QRectF();
    FGuides.clear();
    viewport()->update();
}

void TDesignerView::mouseDoubleClickEvent(QMouseEvent* event)
{
    auto* item = dynamic_cast<TObjectItem*>(itemAt(event->position().toPoint()));
    // Without a hook, the double-click goes to the base view.
    if (item && ItemDoubleClicked) {
        FScene.clearSelection();
        item->setSelected(true);
        ItemDoubleClicked(item);
        return;
    }
    QGraphicsView::mouseDoubleClickEvent(event);
}

void TDesignerView::contextMenuEvent(QContextMenuEvent* event)
{
    auto* item = dynamic_cast<TObjectItem*>(itemAt(event->pos()));
    // Right-clicking an unselected object selects it alone, so the menu's actions apply to it. A
    // selected one keeps the whole selection.
    if (item && !item->isSelected()) {
        FScene.clearSelection();
        item->setSelected(true);
    }
    if (ContextMenuRequested)
        ContextMenuRequested(event->globalPos());
}

// ---- keys and wheel ---------------------------------------------------------------------

void TDesignerView::Nudge(double dxMm, double dyMm, bool resize)
{
    std::vector<TGeometryCommand::TChange> changes;
    for (TObjectItem* item : FScene.SelectedObjectItems()) {
        const TLayoutObject* object = item->Object();
        const QRectF before(object->Left, object->Top, object->Width, object->Height);
        QRectF after = before;
        if (resize) {
            after.setWidth(std::max(MmToUnits(0.1), before.width() + MmToUnits(dxMm)));
            after.setHeight(std::max(MmToUnits(0.1), before.height() + MmToUnits(dyMm)));
        } else {
            after.translate(MmToUnits(dxMm), MmToUnits(dyMm));
        }
        changes.push_back({object->Name, before, after});
    }
    if (changes.empty())
        return;
    // A held key repeats into one undo step.
    if (!FKeyHeld)
        ++FKeySerial;
    FKeyHeld = true;
    FUndo.push(new TGeometryCommand(FScene.Document(),
                                    resize ? _("Изменение размера") : _("Перемещение: %d", {static_cast<int>(changes.size())}),
                                    changes, -FKeySerial));
}

void TDesignerView::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // Ctrl gives a fine 0.1 mm step; otherwise the grid step is used. Shift makes the arrows
    // resize.
    const double step = ctrl ? 0.1 : FScene.GridStepMm();
    switch (event->key()) {
    case Qt::Key_Left:
        Nudge(-step, 0, shift);
        return;
    case Qt::Key_Right:
        Nudge(step, 0, shift);
        return;
    case Qt::Key_Up:
        Nudge(0, -step, shift);
        return;
    case Qt::Key_Down:
        Nudge(0, step, shift);
        return;
    case Qt::Key_Escape:
        if (FTool != TInsertTool::None)
            ArmTool(TInsertTool::None);
        else
            FScene.clearSelection();
        viewport()->update();
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // Ctrl+Tab walks the objects in z-order (Ctrl+Shift+Tab back);
        // a plain Tab moves the focus on (focusNextPrevChild).
        if (!ctrl)
            break;
        QList<TObjectItem*> items;
        for (TObjectItem* item : FScene.ObjectItems()) {
            if (item->Object()->IsView())
                items.append(item);
        }
        if (items.isEmpty())
            return;
        const QList<TObjectItem*> selected = FScene.SelectedObjectItems();
        // If the first selected object is not in the list, or nothing is selected, `at` is -1, so
        // forward goes to the first item and back to the last.
        qsizetype at = selected.isEmpty() ? -1 : items.indexOf(selected.front());
        const bool back = event->key() == Qt::Key_Backtab || shift;
        // Wraps around both ways. With 3 items, forward from 2 gives 0, and back from 0 gives 2.
        at = back ? (at <= 0 ? items.size() - 1 : at - 1) : (at + 1) % items.size();
        FScene.clearSelection();
        items[at]->setSelected(true);
        ensureVisible(items[at]);
        return;
    }
    default:
        break;
    }
    QGraphicsView::keyPressEvent(event);
}

void TDesignerView::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeat releases are skipped, so FKeyHeld stays set for the whole hold and the next real
    // press starts a new undo step.
    if (!event->isAutoRepeat())
        FKeyHeld = false;
    QGraphicsView::keyReleaseEvent(event);
}

// Calls QWidget's version directly, skipping QGraphicsView's.
bool TDesignerView::focusNextPrevChild(bool next)
{
    // Tab leaves the label for the window's controls (the objects are not
    // focus stops of their own: Ctrl+Tab walks them).
    return QWidget::focusNextPrevChild(next);
}

void TDesignerView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // 1.25 and 0.8 are reciprocals, so one step in and one out return to the same zoom. A
        // delta of 0 counts as zooming out.
        const double factor = event->angleDelta().y() > 0 ? 1.25 : 0.8;
        SetZoom(FZoom * factor, event->position());
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        // Shift turns vertical wheel turns into horizontal scrolling.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - event->angleDelta().y());
        return;
    }
    QGraphicsView::wheelEvent(event);
}

void TDesignerView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    // Scrolling reports ViewChanged, as zoom does.
    emit ViewChanged();
}

// ---- overlay: handles, rubber band, guides -------------------------------------------------

void TDesignerView::drawForeground(QPainter* painter, const QRectF&)
{
    painter->save();
    // Drawn in viewport pixels so handles, dashes and guides keep their size at any zoom.
    painter->resetTransform();
    const QList<TObjectItem*> selected = FScene.SelectedObjectItems();
    if (!selected.isEmpty()) {
        const QRectF bounds = mapFromScene(SelectionBounds()).boundingRect();
        painter->setPen(QPen(QColor(0, 90, 200), 1, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        // Several selected objects get a dashed union box and a dashed box for each item, inset by
        // 3 units.
        if (selected.size() > 1) {
            painter->drawRect(bounds);
            for (TObjectItem* item : selected)
                painter->drawRect(mapFromScene(item->sceneBoundingRect().adjusted(3, 3, -3, -3)).boundingRect());
        }
        painter->setPen(QPen(QColor(0, 60, 160), 1));
        painter->setBrush(QColor(255, 255, 255));
        // HandleRects is empty unless exactly one object is selected.
        for (const QRectF& handle : HandleRects())
            painter->drawRect(handle);
    }
    if (!FRubber.isNull()) {
        painter->setPen(QPen(QColor(0, 90, 200), 1, Qt::DotLine));
        painter->setBrush(QColor(0, 90, 200, 30));
        painter->drawRect(mapFromScene(FRubber).boundingRect());
    }
    painter->setPen(QPen(QColor(220, 0, 120), 1, Qt::DashLine));
    for (const QLineF& guide : FGuides)
        painter->drawLine(QLineF(mapFromScene(guide.p1()), mapFromScene(guide.p2())));
    painter->restore();
}

// ---- drops from the parameter panel ------------------------------------------------------

void TDesignerView::dragEnterEvent(QDragEnterEvent* event)
{
    // Only parameter drags are accepted; any other drop is refused at the border.
    if (event->mimeData()->hasFormat(QString::fromLatin1(kParameterMime)))
        event->acceptProposedAction();
}

void TDesignerView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(kParameterMime)))
        event->acceptProposedAction();
}

void TDesignerView::dropEvent(QDropEvent* event)
{
    const QString name = QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(kParameterMime)));
    // An empty name or a missing hook leaves the drop unaccepted.
    if (name.isEmpty() || !ParameterDropped)
        return;
    event->acceptProposedAction();
    const QPointF at = mapToScene(event->position().toPoint());
    // The drop point is snapped to the grid on both axes.
    ParameterDropped(name, QPointF(SnapValue(at.x()), SnapValue(at.y())));
}
