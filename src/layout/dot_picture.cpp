/*
 * Turns prepared pages into one-bit dot pictures for label printers. PaintPageDots paints a page
 * without anti-aliasing onto an RGB32 canvas, and PackDots then reduces each pixel to one bit by
 * its luminance. ToImage and FromImage convert between dot pictures and QImages. DitheredPicture
 * scales a picture and error-diffuses it to black and white.
 */
#include "dot_picture.h"

#include "report_output.h"
#include "units.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace layout {

namespace {

// Pale tints (luminance at or above this, 0..255) stay white; every darker
// colour prints black, as on the black-and-white images.
constexpr int kInkLuminance = 192;

inline bool IsInk(QRgb pixel)
{
    // The weights sum to 1000, so the test needs no division. Pure red gives 76245, below 192000,
    // and is ink. Grey 200,200,200 gives 200000 and stays white.
    return 299 * qRed(pixel) + 587 * qGreen(pixel) + 114 * qBlue(pixel) < kInkLuminance * 1000;
}

// An RGB32 image into dots; most of a label is paper, eight white pixels
// are taken at once.
void PackDots(const QImage& image, TDotPicture& picture)
{
    picture.Width = image.width();
    picture.Height = image.height();
    // Rounds up: 203 dots need 26 bytes, and the last byte uses only 3 bits.
    picture.BytesPerRow = (picture.Width + 7) / 8;
    // Zero-filled, so skipped white groups and padding bits need no writes.
    picture.Bits = QByteArray(qsizetype(picture.BytesPerRow) * picture.Height, '\0');
    const int whole = picture.Width / 8 * 8;
    for (int y = 0; y < picture.Height; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* out = reinterpret_cast<uchar*>(picture.Bits.data()) + qsizetype(y) * picture.BytesPerRow;
        for (int x = 0; x < whole; x += 8) {
            const QRgb* group = in + x;
            // Eight pixels as four pairs: paper is all ones.
            quint64 pairs[4];
            // memcpy reads the pixels as 64-bit words without breaking alignment or aliasing
            // rules.
            std::memcpy(pairs, group, sizeof pairs);
            // The mask ignores each pixel's top byte. The AND of all four pairs equals the mask
            // only when all eight pixels are exactly white, and then the byte stays zero.
            if ((pairs[0] & pairs[1] & pairs[2] & pairs[3] & 0x00FFFFFF00FFFFFFull) == 0x00FFFFFF00FFFFFFull)
                continue;
            uchar byte = 0;
            for (int bit = 0; bit < 8; ++bit)
                byte |= static_cast<uchar>(IsInk(group[bit]) << (7 - bit));
            out[x >> 3] = byte;
        }
        // The tail pixels are ORed into the last byte, which is still zero.
        for (int x = whole; x < picture.Width; ++x)
            out[x >> 3] |= static_cast<uchar>(IsInk(in[x]) << (7 - (x - whole)));
    }
}

} // namespace

QImage TDotPicture::ToImage() const
{
    QImage image(Width, Height, QImage::Format_Mono);
    if (image.isNull())
        return image;
    // Index 0 is white and index 1 is black, so a set bit shows as a printed dot. The Mono bit
    // order also puts the leftmost pixel in the highest bit, so rows copy unchanged.
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < Height; ++y)
        std::copy_n(Bits.constData() + qsizetype(y) * BytesPerRow, BytesPerRow, image.scanLine(y));
    return image;
}

TDotPicture TDotPicture::FromImage(const QImage& image)
{
    TDotPicture picture;
    PackDots(image.convertToFormat(QImage::Format_RGB32), picture);
    return picture;
}

QSize PageDots(const TPreparedReport& report, int page, int dpi)
{
    const QSizeF mm = PagePaperSize(report, page);
    // For example, 100 mm at 203 dpi is 799.2, which becomes 799 dots. The result is never below
    // 1.
    return QSize(std::max(1, static_cast<int>(std::lround(mm.width() / 25.4 * dpi))),
                 std::max(1, static_cast<int>(std::lround(mm.height() / 25.4 * dpi))));
}

TDotPicture PaintPageDots(const TPreparedReport& report, int page, const TDotGrid& grid, TRenderContext& context,
                          QImage& canvas)
{
    const QSize dots = PageDots(report, page, grid.Dpi);
    // The canvas is reused between pages and reallocated only when the size or format changes.
    if (canvas.size() != dots || canvas.format() != QImage::Format_RGB32)
        canvas = QImage(dots, QImage::Format_RGB32);
    TDotPicture picture;
    if (canvas.isNull())
        return picture;
    // Cleared because a reused canvas still holds the previous page.
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        // Painting is in 96-per-inch units, so at 203 dpi k is about 2.115. The shift is applied
        // before the stretch, so the stretch does not scale the offset.
        const double k = grid.Dpi / 96.0;
        painter.scale(k, k);
        painter.translate(grid.ShiftXMm * kUnitsPerMm, grid.ShiftYMm * kUnitsPerMm);
        painter.scale(grid.ScaleX / 100.0, grid.ScaleY / 100.0);
        context.DotPitch = 1;
        context.Bilevel = true;
        PaintPreparedPage(painter, report, page, context);
    }
    PackDots(canvas, picture);
    return picture;
}

QImage DitheredPicture(const QImage& source, const QSize& size, const QRect& visible)
{
    if (source.isNull() || size.isEmpty() || visible.isEmpty())
        return QImage();
    QImage scaled;
    // 4 << 20 is 4,194,304 pixels. For example, a 2000 x 2000 target is scaled whole.
    if (qint64(size.width()) * size.height() <= qint64(4) << 20) {
        scaled = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).copy(visible);
    } else {
        // A picture far larger than the label: only what shows is scaled.
        const double kx = double(source.width()) / size.width();
        const double ky = double(source.height()) / size.height();
        // Maps the visible part back into source pixels. A source 8000 wide shown 4000 wide gives
        // kx = 2, so x 100 becomes 200. The rectangle is rounded outward and clipped to the
        // source.
        const QRect from = QRectF(visible.x() * kx, visible.y() * ky, visible.width() * kx, visible.height() * ky)
                               .toAlignedRect()
                               .intersected(source.rect());
        scaled = source.copy(from).scaled(visible.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    scaled = scaled.convertToFormat(QImage::Format_ARGB32);
    const int width = scaled.width();
    QImage result(scaled.size(), QImage::Format_ARGB32);
    // Floyd and Steinberg's error diffusion, in 1/16 steps.
    std::vector<int> current(static_cast<size_t>(width) + 2, 0);
    // The buffers have two extra slots, and pixel x sits at index x+1, so the left and right
    // neighbours always fall inside.
    std::vector<int> next(static_cast<size_t>(width) + 2, 0);
    for (int y = 0; y < scaled.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        std::fill(next.begin(), next.end(), 0);
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = in[x];
            const int alpha = qAlpha(pixel);
            if (alpha < 128) {
                // A mostly transparent pixel stays transparent and passes on no error.
                out[x] = 0;
                continue;
            }
            const int luminance = (299 * qRed(pixel) + 587 * qGreen(pixel) + 114 * qBlue(pixel)) / 1000;
            // Over white paper.
            const int shade = (luminance * alpha + 255 * (255 - alpha)) / 255;
            // The error is stored in sixteenths and divided only here.
            const int value = shade + current[static_cast<size_t>(x) + 1] / 16;
            const bool black = value < 128;
            out[x] = black ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            // The error spreads 7/16 to the right, then 3/16, 5/16 and 1/16 to the three pixels
            // below. For example, a value of 100 prints black and passes 700 to the right.
            const int error = value - (black ? 0 : 255);
            current[static_cast<size_t>(x) + 2] += error * 7;
            next[static_cast<size_t>(x)] += error * 3;
            next[static_cast<size_t>(x) + 1] += error * 5;
            next[static_cast<size_t>(x) + 2] += error;
        }
        // The next row's errors become current, and next is cleared at the start of each row.
        std::swap(current, next);
    }
    return result;
}

} // namespace layout
