#include "barcode_paint.h"

#include "paint_helpers.h"
#include "units.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace layout {

namespace {

// Bars drawn as strokes, one path per bar width: half the output of
// filled rectangles in PDF files, the same marks on paper.
void PaintBars(QPainter& painter, const std::vector<QRectF>& bars, const QTransform& toBox)
{
    QHash<qint64, QPainterPath> byWidth;
    std::vector<qint64> order;
    for (const QRectF& bar : bars) {
        const QRectF mapped = toBox.mapRect(bar);
        // Widths in thousandths of a unit; the document limits keep them
        // far below where the conversion could overflow.
        const qint64 key = qRound64(std::clamp(mapped.width(), 0.0, 1e9) * 1000);
        auto found = byWidth.find(key);
        if (found == byWidth.end()) {
            found = byWidth.insert(key, QPainterPath());
            order.push_back(key);
        }
        const double x = mapped.center().x();
        found->moveTo(x, mapped.top());
        found->lineTo(x, mapped.bottom());
    }
    painter.setBrush(Qt::NoBrush);
    for (qint64 key : order) {
        QPen pen{QColor(Qt::black)};
        pen.setWidthF(key / 1000.0);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawPath(byWidth.value(key));
    }
}

// The box a barcode's bars run in: turned for 90 and 270 degrees.
QSizeF BarcodeBox(const TBarcodeView& barcode)
{
    const int turn = ((barcode.Rotation % 360) + 360) % 360;
    const QSizeF size(barcode.Width, barcode.Height);
    return turn == 90 || turn == 270 ? size.transposed() : size;
}

// Draws the human-readable texts under the bars, inside the box: a font
// too wide for the box is made smaller until every text fits.
void PaintBarcodeTexts(QPainter& painter, const TBarcodeView& barcode, const TEncodedBarcode& encoded,
                       const TBarcodeFit& fit, const QPointF& origin, const QSizeF& box)
{
    QFont font = MakeFont(barcode.Font, false);
    double scale = 1;
    {
        const QFontMetricsF metrics(font);
        for (const TEncodedBarcode::TText& t : encoded.Texts) {
            const double width = metrics.horizontalAdvance(t.Text);
            const double x = fit.X0 + t.X * fit.Kx;
            double room = box.width();
            if (t.HAlign == 0)
                room = 2 * std::min(x, box.width() - x);
            else if (t.HAlign == 1)
                room = box.width() - x;
            else
                room = x;
            if (width > 0 && room < width)
                scale = std::min(scale, std::max(0.0, room) / width);
        }
    }
    if (scale < 1)
        font.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * scale)));
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(ToQColor(barcode.Font.Color));
    const double baseline = origin.y() + box.height() - metrics.descent();
    for (const TEncodedBarcode::TText& t : encoded.Texts) {
        const double width = metrics.horizontalAdvance(t.Text);
        double x = fit.X0 + t.X * fit.Kx;
        if (t.HAlign == 0)
            x -= width / 2;
        else if (t.HAlign == 2)
            x -= width;
        x = std::clamp(x, 0.0, std::max(0.0, box.width() - width));
        painter.drawText(QPointF(origin.x() + x, baseline), t.Text);
    }
}

// The painter's axes on the device: where a local unit along x and along
// y goes, and how many device pixels long it is. False when the axes do not
// run along the device's (a turn other than a quarter).
struct TDeviceAxes
{
    QPointF Ux, Uy;
    double Sx = 0, Sy = 0;
};

bool DeviceAxes(const QTransform& t, TDeviceAxes& axes)
{
    if (t.type() == QTransform::TxProject)
        return false;
    axes.Sx = std::hypot(t.m11(), t.m12());
    axes.Sy = std::hypot(t.m21(), t.m22());
    if (axes.Sx <= 0 || axes.Sy <= 0)
        return false;
    constexpr double tolerance = 1e-9;
    const bool upright = std::abs(t.m12()) < tolerance * axes.Sx && std::abs(t.m21()) < tolerance * axes.Sy;
    const bool quarter = std::abs(t.m11()) < tolerance * axes.Sx && std::abs(t.m22()) < tolerance * axes.Sy;
    if (!upright && !quarter)
        return false;
    axes.Ux = QPointF(t.m11() / axes.Sx, t.m12() / axes.Sx);
    axes.Uy = QPointF(t.m21() / axes.Sy, t.m22() / axes.Sy);
    return true;
}

// Draws the symbol with every module on whole dots of the grid (pitch:
// device pixels a dot) and gives the fit the bars took, for the text.
// zint's units are half modules, so its edges are whole modules.
bool PaintOnDots(QPainter& painter, const TBarcodeView& barcode, const TEncodedBarcode& encoded, const QPointF& origin,
                 const QSizeF& box, double textHeight, double pitch, TBarcodeFit& fit)
{
    TDeviceAxes axes;
    const QTransform device = painter.combinedTransform();
    const double modules = encoded.Width / 2;
    if (modules <= 0 || !DeviceAxes(device, axes))
        return false;
    const double dotX = pitch / axes.Sx; // local units a dot, along the bars' run
    const double dotY = pitch / axes.Sy;
    const int minDots = MinModuleDots(UnitsToMm(dotX), encoded.TwoDimensional);
    const double boxDots = box.width() / dotX;
    TDotModule module;
    int barsDots = 0;
    if (encoded.TwoDimensional) {
        const double rows = encoded.BarsBottom / 2;
        if (rows <= 0)
            return false;
        const double fits = std::min(boxDots / modules, box.height() / dotY / rows);
        module = SnapModule(modules, boxDots, std::floor(fits + 1e-9), minDots, barcode.HAlign);
    } else {
        module = SnapModule(modules, boxDots, 2 * fit.Kx / dotX, minDots, barcode.HAlign);
        barsDots = std::max(1, static_cast<int>(std::floor((box.height() - textHeight) / dotY + 1e-9)));
    }
    const int n = module.Dots;
    auto whole = [](double halfModules) { return static_cast<int>(std::lround(halfModules / 2)); };
    std::vector<QRect> dots;
    dots.reserve(encoded.Bars.size());
    for (const QRectF& r : encoded.Bars) {
        const int x = module.LeftDots + whole(r.x()) * n;
        const int w = whole(r.width()) * n;
        int top = 0;
        int bottom = 0;
        if (encoded.TwoDimensional) {
            top = whole(r.y()) * n;
            bottom = top + whole(r.height()) * n;
        } else {
            top = static_cast<int>(std::lround(r.y() * barsDots / encoded.BarsBottom));
            bottom = static_cast<int>(std::lround((r.y() + r.height()) * barsDots / encoded.BarsBottom));
        }
        if (w > 0 && bottom > top)
            dots.emplace_back(x, top, w, bottom - top);
    }
    // The box's corner on the nearest dot; from there one unit is one dot.
    const QPointF corner = device.map(origin);
    const QPointF onGrid(std::round(corner.x() / pitch) * pitch, std::round(corner.y() / pitch) * pitch);
    painter.save();
    painter.setWorldTransform(QTransform(axes.Ux.x() * pitch, axes.Ux.y() * pitch, axes.Uy.x() * pitch,
                                         axes.Uy.y() * pitch, onGrid.x(), onGrid.y()) *
                              painter.combinedTransform().inverted() * painter.worldTransform());
    // Whole rectangles on whole pixels take the painter's quickest path.
    for (const QRect& rect : dots)
        painter.fillRect(rect, Qt::black);
    painter.restore();
    fit.Kx = n * dotX / 2;
    fit.X0 = module.LeftDots * dotX;
    return true;
}

} // namespace

void PaintBarcode(QPainter& painter, const TBarcodeView& barcode, TRenderContext& context)
{
    const QRectF rect(barcode.Left, barcode.Top, barcode.Width, barcode.Height);
    PaintFill(painter, rect, barcode.FillColor);
    const QString value = BarcodeValue(barcode, context.Resolve);
    const auto encoded = context.Barcodes.Encode(barcode.BarType, value, barcode.CalcCheckSum, barcode.ShowText);
    if (!encoded->Ok) {
        context.Issues.push_back({barcode.Name, encoded->Error, {}});
        PaintErrorMark(painter, rect);
        return;
    }

    const int turn = ((barcode.Rotation % 360) + 360) % 360;
    QPointF origin = rect.topLeft();
    QSizeF box = rect.size();
    if (turn != 0) {
        painter.save();
        box = BeginRotation(painter, rect, barcode.Rotation);
        origin = QPointF(0, 0);
    }
    TBarcodeFit fit = FitBarcode(barcode, *encoded);
    const bool text = !encoded->TwoDimensional && barcode.ShowText && !encoded->Texts.empty();
    const double textHeight = text ? QFontMetricsF(MakeFont(barcode.Font, false)).height() : 0;
    if (context.DotPitch > 0 && PaintOnDots(painter, barcode, *encoded, origin, box, textHeight, context.DotPitch, fit)) {
        if (text)
            PaintBarcodeTexts(painter, barcode, *encoded, fit, origin, box);
    } else if (encoded->TwoDimensional) {
        const double k = fit.Kx;
        // Modules of 2D codes are squares: filled, not stroked.
        QPainterPath modules;
        for (const QRectF& r : encoded->Bars)
            modules.addRect(QRectF(origin.x() + fit.X0 + r.x() * k, origin.y() + r.y() * k, r.width() * k, r.height() * k));
        painter.fillPath(modules, QColor(Qt::black));
    } else {
        const double barsHeight = std::max(1.0, box.height() - textHeight);
        const double ky = barsHeight / encoded->BarsBottom;
        PaintBars(painter, encoded->Bars, QTransform(fit.Kx, 0, 0, ky, origin.x() + fit.X0, origin.y()));
        if (text)
            PaintBarcodeTexts(painter, barcode, *encoded, fit, origin, box);
    }
    if (turn != 0)
        painter.restore();
    PaintFrame(painter, rect, barcode.Frame);
}


double TBarcodeFit::ModuleMm() const
{
    // zint draws a module two of its units wide.
    return UnitsToMm(2 * Kx);
}

TBarcodeFit FitBarcode(const TBarcodeView& barcode, const TEncodedBarcode& encoded)
{
    TBarcodeFit fit;
    const QSizeF box = BarcodeBox(barcode);
    if (encoded.Width <= 0 || box.width() <= 0)
        return fit;
    if (encoded.TwoDimensional) {
        fit.Kx = encoded.BarsBottom > 0 ? std::min(box.width() / encoded.Width, box.height() / encoded.BarsBottom) : 0;
    } else if (barcode.AutoSize && barcode.Zoom > 0) {
        fit.Kx = std::min(barcode.Zoom / 2, box.width() / encoded.Width);
    } else {
        fit.Kx = box.width() / encoded.Width;
    }
    fit.Kx = std::max(0.0, fit.Kx);
    if (barcode.HAlign == QLatin1String("haCenter"))
        fit.X0 = (box.width() - encoded.Width * fit.Kx) / 2;
    else if (barcode.HAlign == QLatin1String("haRight"))
        fit.X0 = box.width() - encoded.Width * fit.Kx;
    return fit;
}


TDotModule SnapModule(double modules, double boxDots, double designedDots, int minDots, const QString& hAlign)
{
    TDotModule result;
    if (!(modules > 0) || !std::isfinite(boxDots) || !std::isfinite(designedDots))
        return result;
    const long fits = static_cast<long>(std::floor(boxDots / modules + 1e-9));
    long dots = std::min(std::lround(designedDots), fits);
    dots = std::max<long>(dots, std::max(1, minDots));
    result.Dots = static_cast<int>(std::min<long>(dots, 1 << 20));
    const long width = std::lround(modules * result.Dots);
    const long room = static_cast<long>(std::floor(boxDots + 1e-9));
    if (hAlign == QLatin1String("haCenter"))
        result.LeftDots = static_cast<int>(std::max(0L, (room - width) / 2));
    else if (hAlign == QLatin1String("haRight"))
        result.LeftDots = static_cast<int>(std::max(0L, room - width));
    return result;
}

int MinModuleDots(double dotMm, bool twoDimensional)
{
    // A single dot of a 203-dpi head does not print a bar a scanner
    // reads; finer heads print theirs.
    constexpr double coarseDotMm = 25.4 / 250;
    return !twoDimensional && dotMm > coarseDotMm ? 2 : 1;
}

} // namespace layout
