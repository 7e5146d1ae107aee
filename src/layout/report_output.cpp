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

namespace layout {

namespace {

QPageLayout PageLayoutOf(const TPreparedReport& report, int page)
{
    const QSizeF size = PagePaperSize(report, page);
    // The page size is given portrait-wise; the orientation turns it.
    const bool landscape = size.width() > size.height();
    const QSizeF portrait = landscape ? size.transposed() : size;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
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

// Black where the grey page is darker than middle grey, white elsewhere.
QImage ToMonochrome(const QImage& gray)
{
    QImage mono(gray.size(), QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mono.setDotsPerMeterX(gray.dotsPerMeterX());
    mono.setDotsPerMeterY(gray.dotsPerMeterY());
    const int width = gray.width();
    for (int y = 0; y < gray.height(); ++y) {
        const uchar* in = gray.constScanLine(y);
        uchar* out = mono.scanLine(y);
        for (int x = 0; x < width; x += 8) {
            uchar byte = 0;
            for (int bit = 0; bit < 8 && x + bit < width; ++bit) {
                if (in[x + bit] < 128)
                    byte |= static_cast<uchar>(0x80 >> bit);
            }
            out[x >> 3] = byte;
        }
    }
    return mono;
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
    for (const TPreparedReport::TPlacement& label : prepared.Labels) {
        const TLabelSource& source = report.Source(label.Item);
        const int row = label.Row;
        context.Resolve = [&source, row](const QString& name, QString& value) { return source.Value(row, name, value); };
        painter.translate(label.Position);
        PaintChildren(painter, report.Layout(label.Item).Band(), context);
        painter.translate(-label.Position);
    }
    // Views left on the paper page print once per page, inside the margins.
    const TReportPage& paper = report.Layout(prepared.Item).Page();
    painter.save();
    painter.translate(paper.LeftMargin * kUnitsPerMm, paper.TopMargin * kUnitsPerMm);
    for (const auto& child : paper.Children()) {
        if (child->IsView())
            PaintObject(painter, *child, context);
    }
    painter.restore();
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
        if (progress && !progress(page + 1, report.PageCount()))
            break;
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
    QPdfWriter writer(path);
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
    // One page buffer for all pages of a size: a 300 dpi sheet is large.
    QImage image;
    for (int page = 0; page < report.PageCount(); ++page) {
        const QSizeF mm = PagePaperSize(report, page);
        const QSize pixels(qRound(mm.width() / 25.4 * dpi), qRound(mm.height() / 25.4 * dpi));
        if (image.size() != pixels)
            image = QImage(pixels, monochrome ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, !monochrome);
            painter.setRenderHint(QPainter::TextAntialiasing, !monochrome);
            painter.scale(dpi / 96.0, dpi / 96.0);
            PaintPreparedPage(painter, report, page, context);
        }
        const QString path = QDir(folder).filePath(baseName + u'.' + QString::number(page + 1) + suffix);
        QImageWriter writer(path, format);
        if (!writer.write(monochrome ? ToMonochrome(image) : image)) {
            result.Ok = false;
            result.Error = QStringLiteral("cannot write %1: %2").arg(path, writer.errorString());
            break;
        }
        result.Files.append(path);
        if (progress && !progress(page + 1, report.PageCount()))
            break;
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
    if (!painter.end()) {
        result.Ok = false;
        result.Error = QStringLiteral("printing on \"%1\" failed").arg(info.printerName());
    }
    return result;
}

} // namespace layout
