#pragma once

#include "part_sketch.h"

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
// show but leaves out for want of room inside the part's outline is false.
struct TSketchSizesShown
{
    bool Length = true;
    bool Width = true;
};
TSketchSizesShown SketchSizesShown(const TPartSketchView& sketch, const TSketchData& data, TRenderContext& context);

// The line weight of an edge on paper, in millimetres.
double EdgeLineMm(TEdgeWeight weight);

} // namespace layout
