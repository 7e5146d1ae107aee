#include "report_output.h"

#include "cups_job.h"

#include "pdf_merge.h"
#include "units.h"

#include <QBuffer>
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
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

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

// The exact size in points of every page on a paper of its own size (a
// roll's label): Qt's writer gives those whole points. Standard papers keep
// the size their name gives. Empty when no page needs it.
TPageBoxes ExactPageBoxes(const TPreparedReport& report)
{
    TPageBoxes boxes;
    for (int page = 0; page < report.PageCount(); ++page) {
        const TReportPage& paper = report.Layout(report.Page(page).Item).Page();
        const bool custom = paper.PaperSize == 256 || QPageSize::id(paper.PaperSize) == QPageSize::Custom;
        if (!custom)
            continue;
        boxes.resize(static_cast<size_t>(report.PageCount()));
        boxes[static_cast<size_t>(page)] = PagePaperSize(report, page) * (72.0 / 25.4);
    }
    return boxes;
}

void Fail(TOutputResult& result, TOutputFailure failure, const QString& target, const QString& detail,
          const QString& english)
{
    result.Ok = false;
    result.Failure = failure;
    result.Target = target;
    result.Detail = detail;
    result.Error = english;
}

// Opens a file for writing through a temporary file; the reason when it
// cannot be created.
bool OpenOutput(QSaveFile& file, TOutputResult& result)
{
    if (file.open(QIODevice::WriteOnly))
        return true;
    const QFileInfo info(file.fileName());
    const QString name = file.fileName();
    if (!info.absoluteDir().exists())
        Fail(result, TOutputFailure::FolderMissing, name, info.absolutePath(),
             QStringLiteral("cannot write %1: the folder %2 does not exist").arg(name, info.absolutePath()));
    else if (info.isDir())
        Fail(result, TOutputFailure::IsFolder, name, QString(), QStringLiteral("cannot write %1: it is a folder").arg(name));
    else if (!QFileInfo(info.absolutePath()).isWritable())
        Fail(result, TOutputFailure::NoPermission, name, info.absolutePath(),
             QStringLiteral("cannot write %1: no permission to write into %2").arg(name, info.absolutePath()));
    else
        Fail(result, TOutputFailure::CannotWrite, name, file.errorString(),
             QStringLiteral("cannot write %1: %2").arg(name, file.errorString()));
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
    const int whole = width / 8 * 8;
    for (int y = 0; y < rows; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(band.constScanLine(y));
        uchar* out = mono.scanLine(firstRow + y);
        // Most of a label sheet is paper: eight white pixels at once.
        for (int x = 0; x < whole; x += 8) {
            const QRgb* group = in + x;
            QRgb all = group[0];
            for (int bit = 1; bit < 8; ++bit)
                all &= group[bit];
            if ((all & 0x00FFFFFFu) == 0x00FFFFFFu) {
                out[x >> 3] = 0;
                continue;
            }
            uchar byte = 0;
            for (int bit = 0; bit < 8; ++bit)
                byte |= static_cast<uchar>(IsInk(group[bit]) << (7 - bit));
            out[x >> 3] = byte;
        }
        if (whole < width) {
            uchar byte = 0;
            for (int x = whole; x < width; ++x)
                byte |= static_cast<uchar>(IsInk(in[x]) << (7 - (x - whole)));
            out[whole >> 3] = byte;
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

void PaintPreparedLabel(QPainter& painter, const TPreparedReport& report, int page, int label, TRenderContext& context)
{
    const TPreparedReport::TPlacement& placement = report.Page(page).Labels[static_cast<size_t>(label)];
    const TLabelSource& source = report.Source(placement.Item);
    const int row = placement.Row;
    context.Resolve = [&source, row](const QString& name, QString& value) { return source.Value(row, name, value); };
    PaintChildren(painter, report.Layout(placement.Item).Band(), context);
}

namespace {

// Paints every page on a paged device (PDF writer, printer), each page
// with its own paper.
template <typename TDevice>
void PaintPages(TDevice& device, QPainter& painter, const TPreparedReport& report, const TProgress& progress,
                TOutputResult& result, int first = 0, int end = -1, const TPrintCalibration& calibration = {},
                int driverDpi = 0)
{
    TRenderContext context;
    const double scale = device.resolution() / 96.0;
    if (driverDpi > 0)
        context.DotPitch = double(device.resolution()) / driverDpi;
    if (end < 0)
        end = report.PageCount();
    int layoutItem = first < end ? report.Page(first).Item : -1;
    for (int page = first; page < end; ++page) {
        if (page > first) {
            // Pages of one item share their paper: the layout is set again
            // only when it changes (a roll has a page per label).
            const int item = report.Page(page).Item;
            if (item != layoutItem) {
                const QPageLayout next = PageLayoutOf(report, page);
                if (!(next == device.pageLayout()))
                    device.setPageLayout(next);
                layoutItem = item;
            }
            device.newPage();
        }
        painter.save();
        painter.scale(scale, scale);
        if (!calibration.IsNone()) {
            painter.translate(calibration.OffsetX * kUnitsPerMm, calibration.OffsetY * kUnitsPerMm);
            painter.scale(calibration.ScaleX / 100.0, calibration.ScaleY / 100.0);
        }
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

namespace {

// Paints pages [first, end) as one PDF document into the device.
bool WritePdfPages(QIODevice& device, const TPreparedReport& report, const QString& title, int first, int end,
                   const TProgress& progress, TOutputResult& result, const TPrintCalibration& calibration = {},
                   int driverDpi = 0)
{
    QPdfWriter writer(&device);
    writer.setCreator(QStringLiteral("Tavka"));
    writer.setTitle(title);
    writer.setPageLayout(PageLayoutOf(report, first));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    PaintPages(writer, painter, report, progress, result, first, end, calibration, driverDpi);
    return painter.end();
}

// A long document is painted in parts at once, one per core, and the parts
// are joined; below this many pages a part is not worth its start.
constexpr int kMinPagesPerPdfPart = 16;

int PdfPartCount(int pages)
{
    return std::clamp(pages / kMinPagesPerPdfPart, 1, std::max(1, QThread::idealThreadCount()));
}

// Paints the parts side by side into documents in memory (the join reads
// them whole anyway); progress is reported (and a stop asked for) on the
// calling thread.
bool WritePdfParts(const TPreparedReport& report, const QString& title, int parts, const TProgress& progress,
                   std::vector<QByteArray>& documents, TOutputResult& result, const TPrintCalibration& calibration,
                   int driverDpi)
{
    const int pages = report.PageCount();
    std::vector<TOutputResult> partial(static_cast<size_t>(parts));
    std::vector<char> written(static_cast<size_t>(parts), 0);
    std::atomic<int> done{0};
    std::atomic<int> finished{0};
    std::atomic<bool> stop{false};
    documents.assign(static_cast<size_t>(parts), QByteArray());
    std::vector<std::thread> workers;
    for (int i = 0; i < parts; ++i) {
        workers.emplace_back([&, i] {
            const size_t n = static_cast<size_t>(i);
            try {
                QBuffer buffer(&documents[n]);
                buffer.open(QIODevice::WriteOnly);
                written[n] = WritePdfPages(buffer, report, title, pages * i / parts, pages * (i + 1) / parts,
                                           [&](int, int) {
                                               ++done;
                                               return !stop.load();
                                           },
                                           partial[n], calibration, driverDpi);
            } catch (const std::exception& failure) {
                partial[n].Error = QString::fromLocal8Bit(failure.what());
            } catch (...) {
                partial[n].Error = QStringLiteral("an unknown error");
            }
            ++finished;
        });
    }
    while (finished.load() < parts) {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        if (progress && !stop.load() && !progress(std::min(done.load(), pages - 1), pages))
            stop = true;
    }
    for (std::thread& worker : workers)
        worker.join();
    for (int i = 0; i < parts; ++i) {
        TOutputResult& part = partial[static_cast<size_t>(i)];
        result.Issues.insert(result.Issues.end(), part.Issues.begin(), part.Issues.end());
        result.Cancelled = result.Cancelled || part.Cancelled;
        if (!written[static_cast<size_t>(i)] && !part.Cancelled) {
            const QString range = QStringLiteral("%1-%2").arg(pages * i / parts + 1).arg(pages * (i + 1) / parts);
            Fail(result, TOutputFailure::PaintFailed, range, part.Error,
                 part.Error.isEmpty() ? QStringLiteral("cannot paint pages %1").arg(range) : part.Error);
            return false;
        }
    }
    if (!result.Cancelled && progress && !progress(pages, pages))
        result.Cancelled = true;
    return true;
}

} // namespace

namespace {

TOutputResult WritePdf(const TPreparedReport& report, const QString& path, const QString& title, const TProgress& progress,
                       const TPrintCalibration& calibration, int driverDpi)
{
    TOutputResult result;
    if (report.PageCount() == 0) {
        Fail(result, TOutputFailure::NoPage, path, QString(), QStringLiteral("there is no page to write"));
        return result;
    }
    // Written through a temporary file: a failed export leaves an earlier
    // file of that name as it was.
    QSaveFile file(path);
    if (!OpenOutput(file, result))
        return result;
    const int parts = PdfPartCount(report.PageCount());
    const TPageBoxes boxes = ExactPageBoxes(report);
    if (parts == 1 && boxes.empty()) {
        if (!WritePdfPages(file, report, title, 0, report.PageCount(), progress, result, calibration, driverDpi)) {
            Fail(result, TOutputFailure::CannotWrite, path, file.errorString(), QStringLiteral("cannot write %1").arg(path));
            return result;
        }
    } else {
        // In parts, or with pages whose boxes get their exact size: through
        // memory and the join.
        std::vector<QByteArray> documents;
        if (parts == 1) {
            documents.emplace_back();
            QBuffer buffer(&documents.front());
            buffer.open(QIODevice::WriteOnly);
            if (!WritePdfPages(buffer, report, title, 0, report.PageCount(), progress, result, calibration, driverDpi)) {
                Fail(result, TOutputFailure::PaintFailed, path, QString(), QStringLiteral("cannot paint %1").arg(path));
                return result;
            }
        } else if (!WritePdfParts(report, title, parts, progress, documents, result, calibration, driverDpi)) {
            result.Ok = false;
            return result;
        }
        if (!result.Cancelled) {
            QString error;
            if (!MergePdfDocuments(documents, file, &error, boxes)) {
                Fail(result, TOutputFailure::CannotWrite, path, error, QStringLiteral("cannot write %1: %2").arg(path, error));
                return result;
            }
        }
    }
    if (result.Cancelled) {
        // A stopped export leaves no half document behind.
        file.cancelWriting();
        return result;
    }
    if (!file.commit()) {
        Fail(result, TOutputFailure::CannotWrite, path, file.errorString(),
             QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return result;
    }
    result.Files.append(path);
    return result;
}

} // namespace

TOutputResult ExportPdf(const TPreparedReport& report, const QString& path, const QString& title,
                        const TProgress& progress, int driverDpi)
{
    return WritePdf(report, path, title, progress, TPrintCalibration(), driverDpi);
}

namespace {

// Why a page cannot become an image at this resolution, or nothing.
QString ImageRefusal(const TPreparedReport& report, int page, int dpi, bool monochrome)
{
    const QSizeF mm = PagePaperSize(report, page);
    const double widthPx = mm.width() / 25.4 * dpi;
    const double heightPx = mm.height() / 25.4 * dpi;
    const double bytes = widthPx * heightPx / (monochrome ? 8 : 1) * (monochrome ? 1 : 4);
    if (widthPx >= 1 && heightPx >= 1 && bytes <= kMaxImageBytes)
        return QString();
    return QStringLiteral("the sheet of %1 x %2 mm would be an image of %3 x %4 pixels at %5 dpi, larger than %6 MB")
        .arg(mm.width())
        .arg(mm.height())
        .arg(qRound64(widthPx))
        .arg(qRound64(heightPx))
        .arg(dpi)
        .arg(kMaxImageBytes / (1024 * 1024));
}

// One page as an image file. The page is painted in horizontal bands into
// one band buffer (kept between pages), so memory stays bounded whatever
// the sheet; an ordinary sheet is one band.
bool WritePageImage(const TPreparedReport& report, int page, const QString& path, const QByteArray& format, int dpi,
                    bool monochrome, QImage& band, TRenderContext& context, TOutputResult& failure)
{
    const QSizeF mm = PagePaperSize(report, page);
    const QSize pixels(qRound(mm.width() / 25.4 * dpi), qRound(mm.height() / 25.4 * dpi));
    QImage image(pixels, monochrome ? QImage::Format_Mono : QImage::Format_RGB32);
    if (image.isNull()) {
        const QString why =
            QStringLiteral("there is not enough memory for an image of %1 x %2 pixels").arg(pixels.width()).arg(pixels.height());
        Fail(failure, TOutputFailure::PaintFailed, QString::number(page + 1), why, why);
        return false;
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
    QSaveFile file(path);
    if (!OpenOutput(file, failure))
        return false;
    QImageWriter writer(&file, format);
    if (!writer.write(image)) {
        Fail(failure, TOutputFailure::CannotWrite, path, writer.errorString(),
             QStringLiteral("cannot write %1: %2").arg(path, writer.errorString()));
        return false;
    }
    if (!file.commit()) {
        Fail(failure, TOutputFailure::CannotWrite, path, file.errorString(),
             QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

// A page the image limits refuse, as a failure of the output.
bool PageImageAllowed(const TPreparedReport& report, int page, int dpi, bool monochrome, TOutputResult& failure)
{
    const QString refusal = ImageRefusal(report, page, dpi, monochrome);
    if (refusal.isEmpty())
        return true;
    Fail(failure, TOutputFailure::PaintFailed, QString::number(page + 1), refusal, refusal);
    return false;
}

} // namespace

TOutputResult ExportImages(const TPreparedReport& report, const QString& folder, const QString& baseName,
                           const QString& extension, int dpi, bool monochrome, const TProgress& progress)
{
    TOutputResult result;
    QDir().mkpath(folder);
    const QByteArray format = ImageFormatFor(extension);
    const QString suffix = extension.startsWith(u'.') || extension.isEmpty() ? extension : u'.' + extension;
    const int pages = report.PageCount();
    auto pathOf = [&](int page) { return QDir(folder).filePath(baseName + u'.' + QString::number(page + 1) + suffix); };

    // Pages are taken in order by one worker per core, each with its own
    // band and caches; the first failure (in page order) stops the run.
    const int workers = std::clamp(pages / 2, 1, std::max(1, QThread::idealThreadCount()));
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::atomic<int> finished{0};
    std::atomic<bool> stop{false};
    std::vector<char> written(static_cast<size_t>(pages), 0);
    std::vector<TOutputResult> failures(static_cast<size_t>(pages));
    std::vector<std::vector<TRenderIssue>> issues(static_cast<size_t>(workers));
    auto work = [&](int worker) {
        TRenderContext context;
        QImage band;
        for (int page = next++; page < pages && !stop.load(); page = next++) {
            TOutputResult& failure = failures[static_cast<size_t>(page)];
            try {
                if (PageImageAllowed(report, page, dpi, monochrome, failure) &&
                    WritePageImage(report, page, pathOf(page), format, dpi, monochrome, band, context, failure))
                    written[static_cast<size_t>(page)] = 1;
            } catch (const std::exception& exception) {
                const QString why = QString::fromLocal8Bit(exception.what());
                Fail(failure, TOutputFailure::PaintFailed, QString::number(page + 1), why, why);
            }
            if (!written[static_cast<size_t>(page)]) {
                stop = true;
                break;
            }
            ++done;
        }
        issues[static_cast<size_t>(worker)] = std::move(context.Issues);
        ++finished;
    };
    if (workers == 1) {
        // One worker runs here: progress is asked after every page.
        TRenderContext context;
        QImage band;
        for (int page = 0; page < pages; ++page) {
            TOutputResult& failure = failures[static_cast<size_t>(page)];
            if (!PageImageAllowed(report, page, dpi, monochrome, failure) ||
                !WritePageImage(report, page, pathOf(page), format, dpi, monochrome, band, context, failure))
                break;
            written[static_cast<size_t>(page)] = 1;
            if (progress && !progress(page + 1, pages)) {
                result.Cancelled = true;
                break;
            }
        }
        issues[0] = std::move(context.Issues);
    } else {
        std::vector<std::thread> threads;
        for (int i = 0; i < workers; ++i)
            threads.emplace_back(work, i);
        while (finished.load() < workers) {
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            if (progress && !stop.load() && !progress(std::min(done.load(), pages - 1), pages)) {
                stop = true;
                result.Cancelled = true;
            }
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    for (int page = 0; page < pages; ++page) {
        if (written[static_cast<size_t>(page)]) {
            result.Files.append(pathOf(page));
        } else if (const TOutputResult& failure = failures[static_cast<size_t>(page)]; !failure.Ok && result.Ok) {
            Fail(result, failure.Failure, failure.Target, failure.Detail, failure.Error);
        }
    }
    for (auto& part : issues)
        result.Issues.insert(result.Issues.end(), part.begin(), part.end());
    if (result.Ok && !result.Cancelled && workers > 1 && progress && !progress(pages, pages))
        result.Cancelled = true;
    return result;
}

namespace {

// What Qt's own CUPS printing asks of the job, taken from the printer set
// up for it: paper, sides, orientation and copies.
TJobOptions JobOptionsOf(QPrinter& printer)
{
    TJobOptions options;
    const QPageLayout layout = printer.pageLayout();
    options.emplace_back("media", layout.pageSize().key().toLocal8Bit());
    if (printer.copyCount() > 1) {
        options.emplace_back("copies", QByteArray::number(printer.copyCount()));
        if (printer.collateCopies())
            options.emplace_back("Collate", "True");
    }
    const bool portrait = layout.orientation() == QPageLayout::Portrait;
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        options.emplace_back("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
        options.emplace_back("sides", portrait ? "two-sided-long-edge" : "two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide:
        options.emplace_back("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        options.emplace_back("sides", "two-sided-short-edge");
        break;
    }
    if (!portrait)
        options.emplace_back("landscape", "");
    return options;
}

} // namespace

TOutputResult PrintReport(const TPreparedReport& report, const QString& printerName, const QString& documentName,
                          const TProgress& progress, const TPrintChoices& choices)
{
    TOutputResult result;
    if (report.PageCount() == 0) {
        Fail(result, TOutputFailure::NoPage, printerName, QString(), QStringLiteral("there is no page to print"));
        return result;
    }
    const QPrinterInfo info =
        printerName.trimmed().isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printerName);
    if (info.isNull()) {
        if (printerName.trimmed().isEmpty())
            Fail(result, TOutputFailure::NoPrinter, QString(), QString(), QStringLiteral("no printer is installed"));
        else
            Fail(result, TOutputFailure::PrinterMissing, printerName, QString(),
                 QStringLiteral("the printer \"%1\" is not installed").arg(printerName));
        return result;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(documentName);
    printer.setFullPage(true);
    printer.setPageLayout(PageLayoutOf(report, 0));
    printer.setCopyCount(std::max(1, choices.Copies));
    printer.setCollateCopies(choices.Collate);
    if (choices.Duplex >= 0)
        printer.setDuplex(static_cast<QPrinter::DuplexMode>(choices.Duplex));
    // The document is painted as a PDF on every core and handed to the
    // scheduler as it is: the PDF Qt's printing would make, in a fraction of
    // the time, and a job the scheduler refuses is reported.
    QTemporaryFile document(QDir::tempPath() + QStringLiteral("/tavka-print-XXXXXX.pdf"));
    if (!document.open()) {
        Fail(result, TOutputFailure::CannotWrite, document.fileTemplate(), document.errorString(),
             QStringLiteral("cannot write a temporary file in %1: %2").arg(QDir::tempPath(), document.errorString()));
        return result;
    }
    document.close();
    // The printer's calibration moves what it prints; exports stay exact.
    // A label printer's driver of known resolution gets its barcodes on
    // its dots.
    const int driverDpi = choices.DriverDpi == 0 ? DriverResolution(info.printerName()) : std::max(0, choices.DriverDpi);
    result = WritePdf(report, document.fileName(), documentName, progress, choices.Calibration, driverDpi);
    result.Files.clear();
    if (!result.Ok || result.Cancelled)
        return result;
    QString reason;
    if (SubmitCupsJob(info.printerName(), document.fileName(), documentName, JobOptionsOf(printer), reason) <= 0)
        Fail(result, TOutputFailure::PrinterRefused, info.printerName(), reason,
             QStringLiteral("printing on \"%1\" failed: %2").arg(info.printerName(), reason));
    return result;
}

} // namespace layout
