#pragma once

// Pieces of the one paint path shared by the object kinds' painters.

#include "layout_objects.h"

#include <QFont>
#include <QPen>
#include <QRectF>

class QPainter;

namespace layout {

// The font of a text in report units (pixels at 96 dpi), hinted alike on
// screen, paper and in files; the engine's default with useDefault.
QFont MakeFont(const TFontSpec& spec, bool useDefault);
QPen FramePen(const TFrame& frame);
void PaintFill(QPainter& painter, const QRectF& rect, TColor fill);
void PaintFrame(QPainter& painter, const QRectF& rect, const TFrame& frame);
// Rotates the painter so that a box of the rect's size, turned by the
// rotation (counter-clockwise degrees), is drawn at (0, 0); returns the
// box's size in the rotated system.
QSizeF BeginRotation(QPainter& painter, const QRectF& rect, int rotation);
// The red cross over an object whose content cannot be drawn.
void PaintErrorMark(QPainter& painter, const QRectF& rect);

} // namespace layout
