#pragma once

#include "part_sketch.h"

#include <QRectF>

class QPainter;

namespace layout {

class TRenderContext;

// Paints a part sketch with the values of one label into the object's box
// (report units, the parent's origin). Lines by the edges' banding: heavy
// 0.8 mm, medium 0.4 mm, hairline 0.15 mm on paper. Values that are not
// sizes draw a square with a red "?".
// The context keeps the texts laid out for the next label.
void PaintPartSketch(QPainter& painter, const TPartSketchView& sketch, const TSketchData& data, TRenderContext& context);

// Whether the sketch shows its sizes with these values: a size it should
// show but leaves out, its text having no room anywhere in the sketch's
// box, is false. The painter draws the sizes by this same plan.
struct TSketchSizesShown
{
    bool Length = true;
    bool Width = true;
    // Where a shown size's text goes (report units, the parent's origin;
    // the width's turned): empty when left out or not drawn at all.
    QRectF LengthBox;
    QRectF WidthBox;
};
TSketchSizesShown SketchSizesShown(const TPartSketchView& sketch, const TSketchData& data, TRenderContext& context);

// The line weight of an edge on paper, in millimetres.
double EdgeLineMm(TEdgeWeight weight);

} // namespace layout
