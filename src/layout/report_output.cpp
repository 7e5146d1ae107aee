#include "report_output.h"

#include "cups_job.h"
#include "output_result.h"

#include "pdf_merge.h"
#include "units.h"

#include <QBuffer>
#include <QDir>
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
