#pragma once

#include "renderer.h"

class QPainter;

namespace layout {

// Paints a barcode object: its bars from the run's encodings and its text
// below them. On a dot grid (the context's DotPitch) every module lies on
// whole dots.
void PaintBarcode(QPainter& painter, const TBarcodeView& barcode, TRenderContext& context);

// How a symbol lies on a printer's dots: its module in whole dots and the
// symbol's left edge, in dots from its box's.
struct TDotModule
{
    int Dots = 0;
    int LeftDots = 0;
};

// The module of a symbol `modules` wide (quiet zones included) in a box
// boxDots wide: the module as designed rounded to whole dots, no wider
// than keeps the symbol inside its box, and never below minDots; placed
// by the object's alignment ("haLeft", "haCenter", "haRight").
TDotModule SnapModule(double modules, double boxDots, double designedDots, int minDots, const QString& hAlign);

// The narrowest module on dots dotMm wide: two dots for linear codes on
// a 203-dpi head (coarser than 250 dpi), else one dot.
int MinModuleDots(double dotMm, bool twoDimensional);

} // namespace layout
