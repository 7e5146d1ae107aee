#include "report_output.h"

#include "units.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

#include <algorithm>

namespace layout {

namespace {

// Pale tints (luminance at or above this, 0..255) drop out of black and
// white images; every darker ink prints black.
constexpr int kInkLuminance = 192;
// Memory bounds of image export: the band painted at a time and the
// finished page.
constexpr qint64 kImageBandBytes = 64LL * 1024 * 1024;
constexpr double kMaxImageBytes = 256.0 * 1024 * 1024;

QPageLayout PageLayoutOf(const TPreparedReport& report, int page)
{
    const TReportPage& paper = report.Layout(report.Page(page).Item).Page();
    const QSizeF size = PagePaperSize(report, page);
    // The page size is given portrait-wise; the orientation turns it. A
    // standard paper keeps its name, so printers feed the right sheet.
    const bool landscape = size.width() > size.height();
    const QSizeF portrait = landscape ? size.transposed() : size;
    const QPageSize::PageSizeId id = paper.PaperSize == 256 ? QPageSize::Custom : QPageSize::id(paper.PaperSize);
    const QPageSize pageSize = id != QPageSize::Custom
                                   ? QPageSize(id)
                                   : QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// Opens a file for writing through a temporary file; the reason in words
// when it cannot be created.
bool OpenOutput(QSaveFile& file, QString& error)
{
    if (file.open(QIODevice::WriteOnly))
        return true;
    const QFileInfo info(file.fileName());
    if (!info.absoluteDir().exists())
        error = QStringLiteral("cannot write %1: the folder %2 does not exist").arg(file.fileName(), info.absolutePath());
    else if (info.isDir())
        error = QStringLiteral("cannot write %1: it is a folder").arg(file.fileName());
    else if (!QFileInfo(info.absolutePath()).isWritable())
        error = QStringLiteral("cannot write %1: no permission to write into %2").arg(file.fileName(), info.absolutePath());
    else
        error = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
    return false;
}

QByteArray ImageFormatFor(const QString& extension)
{
    const QString ext = extension.toLower().remove(u'.');
    if (ext == QLatin1String("png"))
        return "png";
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return "jpeg";
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff"))
        return "tiff";
    return "bmp";
}

// Black and white as a monochrome printer prints: every ink darker than a
// pale tint (red, green and blue text and lines, the red error mark)
// becomes black, pale fills drop out. Luminance by the video weights.
inline bool IsInk(QRgb pixel)
{
    return 299 * qRed(pixel) + 587 * qGreen(pixel) + 114 * qBlue(pixel) < kInkLuminance * 1000;
}

// Converts the rows of a colour band into the black-and-white image,
// starting at its row firstRow.
void BandToMonochrome(const QImage& band, int rows, QImage& mono, int firstRow)
{
    const int width = band.width();
    for (int y = 0; y < rows; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(band.constScanLine(y));
        uchar* out = mono.scanLine(firstRow + y);
        for (int x = 0; x < width; x += 8) {
            uchar byte = 0;
            for (int bit = 0; bit < 8 && x + bit < width; ++bit) {
                if (IsInk(in[x + bit]))
                    byte |= static_cast<uchar>(0x80 >> bit);
            }
            out[x >> 3] = byte;
        }
    }
}

} // namespace

QSizeF PagePaperSize(const TPreparedReport& report, int page)
{
    const TReportPage& paper = report.Layout(report.Page(page).Item).Page();
    return QSizeF(paper.PaperWidth, paper.PaperHeight);
}

void PaintPreparedPage(QPainter& painter, const TPreparedReport& report, int page, TRenderContext& context)
{
    const TPreparedReport::TPage& prepared = report.Page(page);
    // Objects of the paper page other than the label band (free views, a
    // page header band with its objects ...) print once per page, inside
    // the margins, beneath the labels.
    const TPrintLayout& pageLayout = report.Layout(prepared.Item);
    const TReportPage& paper = pageLayout.Page();
    painter.save();
    painter.translate(paper.LeftMargin * kUnitsPerMm, paper.TopMargin * kUnitsPerMm);
    for (const auto& child : paper.Children()) {
        if (child.get() != &pageLayout.Band())
            PaintObject(painter, *child, context);
    }
    painter.restore();
    for (const TPreparedReport::TPlacement& label : prepared.Labels) {
        const TLabelSource& source = report.Source(label.Item);
        const int row = label.Row;
        context.Resolve = [&source, row](const QString& name, QString& value) { return source.Value(row, name, value); };
        painter.translate(label.Position);
        PaintChildren(painter, report.Layout(label.Item).Band(), context);
        painter.translate(-label.Position);
    }
}

namespace {

// Paints every page on a paged device (PDF writer, printer), each page
// with its own paper.
template <typename TDevice>
void PaintPages(TDevice& device, QPainter& painter, const TPreparedReport& report, const TProgress& progress,
                TOutputResult& result)
{
    TRenderContext context;
    const double scale = device.resolution() / 96.0;
    for (int page = 0; page < report.PageCount(); ++page) {
        if (page > 0) {
            device.setPageLayout(PageLayoutOf(report, page));
            device.newPage();
        }
        painter.save();
        painter.scale(scale, scale);
        PaintPreparedPage(painter, report, page, context);
        painter.restore();
        if (progress && !progress(page + 1, report.PageCount())) {
            result.Cancelled = true;
            break;
        }
    }
    result.Issues = std::move(context.Issues);
}

} // namespace

TOutputResult ExportPdf(const TPreparedReport& report, const QString& path, const QString& title,
                        const TProgress& progress)
{
    TOutputResult result;
    if (report.PageCount() == 0) {
        result.Ok = false;
        result.Error = QStringLiteral("there is no page to write");
        return result;
    }
    // Written through a temporary file: a failed export leaves an earlier
    // file of that name as it was.
    QSaveFile file(path);
    if (!OpenOutput(file, result.Error)) {
        result.Ok = false;
        return result;
    }
    {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Tavka"));
        writer.setTitle(title);
        writer.setPageLayout(PageLayoutOf(report, 0));
        QPainter painter;
        if (!painter.begin(&writer)) {
            result.Ok = false;
            result.Error = QStringLiteral("cannot write %1").arg(path);
            return result;
        }
        PaintPages(writer, painter, report, progress, result);
        if (!painter.end()) {
            result.Ok = false;
            result.Error = QStringLiteral("cannot write %1").arg(path);
            return result;
        }
    }
    if (result.Cancelled) {
        // A stopped export leaves no half document behind.
        file.cancelWriting();
        return result;
    }
    if (!file.commit()) {
        result.Ok = false;
        result.Error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return result;
    }
    result.Files.append(path);
    return result;
}

TOutputResult ExportImages(const TPreparedReport& report, const QString& folder, const QString& baseName,
                           const QString& extension, int dpi, bool monochrome, const TProgress& progress)
{
    TOutputResult result;
    QDir().mkpath(folder);
    const QByteArray format = ImageFormatFor(extension);
    const QString suffix = extension.startsWith(u'.') || extension.isEmpty() ? extension : u'.' + extension;
    TRenderContext context;
    // A page is painted in horizontal bands into one band buffer, so memory
    // stays bounded whatever the sheet; an ordinary sheet is one band.
    QImage band;
    for (int page = 0; page < report.PageCount(); ++page) {
        const QSizeF mm = PagePaperSize(report, page);
        const double widthPx = mm.width() / 25.4 * dpi;
        const double heightPx = mm.height() / 25.4 * dpi;
        const double bytes = widthPx * heightPx / (monochrome ? 8 : 1) * (monochrome ? 1 : 4);
        if (!(widthPx >= 1 && heightPx >= 1) || bytes > kMaxImageBytes) {
            result.Ok = false;
            result.Error = QStringLiteral("the sheet of %1 x %2 mm would be an image of %3 x %4 pixels at %5 dpi, "
                                          "larger than %6 MB")
                               .arg(mm.width())
                               .arg(mm.height())
                               .arg(qRound64(widthPx))
                               .arg(qRound64(heightPx))
                               .arg(dpi)
                               .arg(kMaxImageBytes / (1024 * 1024));
            break;
        }
        const QSize pixels(qRound(widthPx), qRound(heightPx));
        QImage image(pixels, monochrome ? QImage::Format_Mono : QImage::Format_RGB32);
        if (image.isNull()) {
            result.Ok = false;
            result.Error = QStringLiteral("there is not enough memory for an image of %1 x %2 pixels")
                               .arg(pixels.width())
                               .arg(pixels.height());
            break;
        }
        if (monochrome)
            image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        const int bandRows =
            std::clamp(static_cast<int>(kImageBandBytes / (4 * static_cast<qint64>(pixels.width()))), 1, pixels.height());
        if (band.width() != pixels.width() || band.height() != bandRows)
            band = QImage(pixels.width(), bandRows, QImage::Format_RGB32);
        for (int top = 0; top < pixels.height(); top += bandRows) {
            const int rows = std::min(bandRows, pixels.height() - top);
            band.fill(Qt::white);
            {
                QPainter painter(&band);
                painter.setRenderHint(QPainter::Antialiasing, !monochrome);
                painter.setRenderHint(QPainter::TextAntialiasing, !monochrome);
                painter.setClipRect(QRect(0, 0, pixels.width(), rows));
                painter.translate(0, -top);
                painter.scale(dpi / 96.0, dpi / 96.0);
                PaintPreparedPage(painter, report, page, context);
            }
            if (monochrome) {
                BandToMonochrome(band, rows, image, top);
            } else {
                for (int y = 0; y < rows; ++y)
                    std::copy_n(band.constScanLine(y), band.bytesPerLine(), image.scanLine(top + y));
            }
        }
        const QString path = QDir(folder).filePath(baseName + u'.' + QString::number(page + 1) + suffix);
        QSaveFile file(path);
        if (!OpenOutput(file, result.Error)) {
            result.Ok = false;
            break;
        }
        QImageWriter writer(&file, format);
        if (!writer.write(image)) {
            result.Ok = false;
            result.Error = QStringLiteral("cannot write %1: %2").arg(path, writer.errorString());
            break;
        }
        if (!file.commit()) {
            result.Ok = false;
            result.Error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
            break;
        }
        result.Files.append(path);
        if (progress && !progress(page + 1, report.PageCount())) {
            result.Cancelled = true;
            break;
        }
    }
    result.Issues = std::move(context.Issues);
    return result;
}

TOutputResult PrintReport(const TPreparedReport& report, const QString& printerName, const QString& documentName,
                          const TProgress& progress)
{
    TOutputResult result;
    if (report.PageCount() == 0) {
        result.Ok = false;
        result.Error = QStringLiteral("there is no page to print");
        return result;
    }
    const QPrinterInfo info =
        printerName.trimmed().isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printerName);
    if (info.isNull()) {
        result.Ok = false;
        result.Error = printerName.trimmed().isEmpty() ? QStringLiteral("no printer is installed")
                                                       : QStringLiteral("the printer \"%1\" is not installed").arg(printerName);
        return result;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(documentName);
    printer.setFullPage(true);
    printer.setPageLayout(PageLayoutOf(report, 0));
    QPainter painter;
    if (!painter.begin(&printer)) {
        result.Ok = false;
        result.Error = QStringLiteral("the printer \"%1\" cannot print").arg(info.printerName());
        return result;
    }
    PaintPages(printer, painter, report, progress, result);
    if (result.Cancelled)
        printer.abort();
    if (!painter.end() && !result.Cancelled) {
        result.Ok = false;
        result.Error = QStringLiteral("printing on \"%1\" failed").arg(info.printerName());
    }
    return result;
}

} // namespace layout
