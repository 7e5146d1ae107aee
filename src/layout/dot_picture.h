#pragma once

#include "print_layout.h"
#include "renderer.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

// A page as a label printer prints it: one bit a dot of its print head,
// painted by the one paint path without grey.
namespace layout {

// Rows of whole bytes, the leftmost dot in a byte's highest bit, a set
// bit for a printed (black) dot.
struct TDotPicture
{
    int Width = 0;  // dots
    int Height = 0; // dots
    int BytesPerRow = 0;
    QByteArray Bits;

    bool Dot(int x, int y) const
    {
        return (static_cast<uchar>(Bits[y * BytesPerRow + x / 8]) >> (7 - x % 8)) & 1;
    }
    // A picture to look at (a PNG), black on white.
    QImage ToImage() const;
    static TDotPicture FromImage(const QImage& image);
    bool operator==(const TDotPicture&) const = default;
};

// Where a page lies on the printer's dots: its dots per inch, and what of
// the printer's calibration the picture itself takes: the stretch, and
// offsets the printer's label home cannot take (negative ones), which move
// the picture's content.
struct TDotGrid
{
    int Dpi = 203;
    double ShiftXMm = 0;
    double ShiftYMm = 0;
    double ScaleX = 100; // per cent
    double ScaleY = 100;
};

// The page's size in whole dots.
QSize PageDots(const TPreparedReport& report, int page, int dpi);

// Paints a page at the grid's dots: texts and lines without anti-aliasing,
// pictures dithered, barcodes with every module on whole dots, and every
// other colour black or (pale tints) white. The canvas is the work image,
// kept between pages.
TDotPicture PaintPageDots(const TPreparedReport& report, int page, const TDotGrid& grid, TRenderContext& context,
                          QImage& canvas);

// The part `visible` of a picture scaled to `size`, dithered to black and
// white (error diffusion); transparent where the picture is.
QImage DitheredPicture(const QImage& source, const QSize& size, const QRect& visible);

} // namespace layout
