#pragma once

#include <QGraphicsView>
#include <QRectF>
#include <QUndoStack>

#include <functional>
#include <vector>

class TDesignerScene;
class TObjectItem;

// The kinds of objects the insert tools make.
enum class TInsertTool { None, Memo, Barcode, Barcode2D, Picture, Shape, Line, PartSketch };

// The designer's canvas: the page at its real size times the zoom,
// selection (click, Shift/Ctrl+click, rubber band), moving and resizing
// with snapping to the grid and to other objects (guide lines shown, Alt
// switches snapping off), the arrow keys, the insert tools and Ctrl+wheel
// zoom. Every change goes to the undo stack as one command.
class TDesignerView : public QGraphicsView
{
    Q_OBJECT

public:
    TDesignerView(TDesignerScene& scene, QUndoStack& undo, QWidget* parent = nullptr);

    TDesignerScene& Scene() const { return FScene; }
    double Zoom() const { return FZoom; }
    void SetZoom(double zoom, const QPointF& around = QPointF(-1, -1));
    void FitPage();
    // The tool armed for the next insertion (None disarms).
    void ArmTool(TInsertTool tool);
    TInsertTool ArmedTool() const { return FTool; }

    // Moves the selection by a step in millimetres (arrow keys); resizes
    // when resize is set.
    void Nudge(double dxMm, double dyMm, bool resize);

    // Hooks of the window.
    std::function<void(TInsertTool tool, const QRectF& rect)> InsertRequested;
    std::function<void(TObjectItem* item)> ItemDoubleClicked;
    std::function<void(const QString& parameter, const QPointF& at)> ParameterDropped;
    std::function<void(const QPoint& globalPos)> ContextMenuRequested;

signals:
    void ZoomChanged(double zoom);
    void CursorMoved(const QPointF& sceneMm);
    void ViewChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;

private:
    enum class TDrag { None, Move, Resize, Rubber, Insert };
    struct TStart
    {
        QString Name;
        QRectF Rect; // Left, Top, Width, Height in the parent's system
        QRectF Absolute;
    };

    // Handle under a viewport point: 0..7 clockwise from top-left, -1 none.
    int HandleAt(const QPoint& viewportPos) const;
    QRectF SelectionBounds() const;
    std::vector<QRectF> HandleRects() const;
    // Snaps a moving box: the offset to add, guide lines to show.
    QPointF SnapBox(const QRectF& box, bool snap);
    double SnapValue(double value) const;
    void ApplyDrag(const QPointF& scenePos, Qt::KeyboardModifiers modifiers);

    TDesignerScene& FScene;
    QUndoStack& FUndo;
    double FZoom = 1;
    TInsertTool FTool = TInsertTool::None;
    TDrag FDrag = TDrag::None;
    int FHandle = -1;
    QPointF FPressScene;
    std::vector<TStart> FStarts;
    QRectF FRubber;
    std::vector<QLineF> FGuides;
    int FDragSerial = 0;
    int FKeySerial = 0;
    bool FKeyHeld = false;
};
