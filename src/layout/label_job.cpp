/*
 * Turns a prepared report into one raw label job. Calibration is split between the printer's label
 * home and the painted pictures. Worker threads paint and encode runs of pages into a ring of
 * slots, and the calling thread takes them in page order. It folds consecutive identical pages
 * into one label with a quantity and writes the encoder's bytes to the sink. One mutex guards the
 * slots, the writer's count and the stop flag; two condition variables wake the writer for painted
 * pages and the workers for room or the end.
 */
#include "label_job.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace layout {

// Offsets are turned from millimetres into dots and rounded: 2 mm at 203 dpi is 2 / 25.4 * 203 =
// 15.98, so home X is 16. A negative X never becomes the home; the picture is moved by the offset
// in millimetres instead. Y is treated the same way, except under TSPL.
void PlaceOnDots(const TLabelPrinterSetup& setup, const TPrintCalibration& calibration, TDotGrid& grid,
                 TLabelHome& home)
{
    // Both outputs are reset first, so a home or shift left from an earlier call cannot survive in
    // the branch not taken.
    grid = TDotGrid();
    home = TLabelHome();
    grid.Dpi = setup.Dpi;
    grid.ScaleX = calibration.ScaleX;
    grid.ScaleY = calibration.ScaleY;
    const int x = static_cast<int>(std::lround(calibration.OffsetX / 25.4 * setup.Dpi));
    const int y = static_cast<int>(std::lround(calibration.OffsetY / 25.4 * setup.Dpi));
    if (x >= 0)
        home.X = x;
    else
        grid.ShiftXMm = calibration.OffsetX;
    // TSPL's SHIFT moves the label either way; ZPL's home only forward.
    if (y >= 0 || setup.Language == TPrinterLanguage::Tspl)
        home.Y = y;
    else
        grid.ShiftYMm = calibration.OffsetY;
}

namespace {

// A page painted and encoded by a worker, waiting for its turn.
struct TPaintedPage
{
    QByteArray Graphic;
    QSize Dots;
    QSizeF Mm;
    bool Ready = false;
};

} // namespace

TOutputResult WriteLabelJob(const TPreparedReport& report, const TLabelPrinterSetup& setup,
                            const TPrintCalibration& calibration, TRawSink& sink, const QString& title,
                            const TProgress& progress, int copies)
{
    TOutputResult result;
    const int pages = report.PageCount();
    // An empty report fails before the sink is opened, so nothing reaches the printer.
    if (pages == 0) {
        result.Ok = false;
        result.Failure = TOutputFailure::NoPage;
        result.Error = QStringLiteral("there is no page to print");
        return result;
    }
    TDotGrid grid;
    TLabelHome home;
    PlaceOnDots(setup, calibration, grid, home);
    const std::unique_ptr<TLabelEncoder> encoder = TLabelEncoder::For(setup, home);
    // A setup for the system driver gives no encoder; the sink stays unopened.
    if (!encoder) {
        result.Ok = false;
        result.Failure = TOutputFailure::PaintFailed;
        result.Error = QStringLiteral("the printer speaks no label language");
        return result;
    }
    if (!sink.Open(title))
        return sink.Failure();

    // Workers paint runs of pages in order of their turn; a window of
    // pages bounds how far they run ahead, so memory stays the same
    // whatever the count. A run is handed over at once: waking the writer
    // for every page costs more than the page.
    constexpr int kRun = 8;
    // One worker per two runs, at least one and at most the core count. For example, 100 pages
    // give 100 / 16 = 6 workers (4 on a four-core machine), and 10 pages give 1. The window holds
    // four runs per worker: 128 pages for four workers.
    const int workers = std::clamp(pages / (2 * kRun), 1, std::max(1, QThread::idealThreadCount()));
    const int window = workers * kRun * 4;
    std::vector<TPaintedPage> waiting(static_cast<size_t>(window));
    std::vector<std::vector<TRenderIssue>> issues(static_cast<size_t>(workers));
    std::mutex mutex;
    std::condition_variable ready;   // pages the writer waits for
    std::condition_variable roomy;   // room in the window, or the end
    std::atomic<int> next{0};
    int written = 0; // pages taken by the writer (under the mutex)
    bool stop = false;
    auto work = [&](int worker) {
        TRenderContext context;
        QImage canvas;
        std::vector<TPaintedPage> run;
        // The shared counter hands out runs starting at multiples of kRun, and each page is
        // claimed by one worker only.
        for (int first = next.fetch_add(kRun); first < pages; first = next.fetch_add(kRun)) {
            const int end = std::min(pages, first + kRun);
            {
                std::unique_lock lock(mutex);
                // A run is painted only once all its pages fit in the window past the pages the
                // writer has taken, so their slots (page % window) are free. The stop flag lets a
                // waiting worker leave when the writer ends early.
                roomy.wait(lock, [&] { return stop || end <= written + window; });
                if (stop)
                    break;
            }
            run.clear();
            // Painting happens outside the lock, reusing the worker's own canvas and render
            // context from run to run.
            for (int page = first; page < end; ++page) {
                TPaintedPage painted;
                painted.Dots = PageDots(report, page, grid.Dpi);
                painted.Mm = PagePaperSize(report, page);
                painted.Graphic = encoder->Graphic(PaintPageDots(report, page, grid, context, canvas));
                painted.Ready = true;
                run.push_back(std::move(painted));
            }
            {
                std::lock_guard lock(mutex);
                for (int page = first; page < end; ++page)
                    waiting[static_cast<size_t>(page % window)] = std::move(run[static_cast<size_t>(page - first)]);
            }
            // Only the writer waits on this variable, so waking one thread is enough.
            ready.notify_one();
        }
        // Issues stay per worker until the threads are joined, so gathering them needs no lock.
        issues[static_cast<size_t>(worker)] = std::move(context.Issues);
    };
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back(work, w);

    TPaintedPage pending;
    int quantity = 0;
    bool failed = false;
    // Writes the pending page once, with its run length times the copies. Pages A, A, B with
    // copies 2 give Label(A, 4) then Label(B, 2). A zero quantity writes nothing, and a failed
    // write ends the loop.
    auto flush = [&] {
        if (quantity > 0 &&
            !sink.Write(encoder->Label(pending.Dots, pending.Mm, pending.Graphic, quantity * std::max(1, copies))))
            failed = true;
        quantity = 0;
    };
    for (int page = 0; page < pages && !failed; ++page) {
        TPaintedPage painted;
        {
            std::unique_lock lock(mutex);
            TPaintedPage& slot = waiting[static_cast<size_t>(page % window)];
            // The writer takes pages strictly in order. Resetting the slot clears Ready, so the
            // page that reuses it at page + window is waited for afresh.
            ready.wait(lock, [&] { return slot.Ready; });
            painted = std::move(slot);
            slot = TPaintedPage();
            ++written;
        }
        // Runs start at multiples of kRun, so room for a run only opens when the count reaches
        // one; waking workers only then spares a wake per page.
        if (written % kRun == 0)
            roomy.notify_all();
        // A page joins the pending label only when its graphic bytes, dots and paper size all
        // match.
        if (quantity > 0 && painted.Graphic == pending.Graphic && painted.Dots == pending.Dots && painted.Mm == pending.Mm) {
            ++quantity;
        } else {
            flush();
            pending = std::move(painted);
            quantity = 1;
        }
        // A callback returning false cancels the job. The pending label, which may hold this very
        // page, and the job's end are then not written.
        if (progress && !progress(page + 1, pages)) {
            result.Cancelled = true;
            break;
        }
    }
    if (!failed && !result.Cancelled) {
        flush();
        if (!failed && !sink.Write(encoder->End()))
            failed = true;
    }
    {
        // Stop is set under the mutex before all workers are woken, so no wait for room is missed.
        // A worker still painting stores its run, then finds no page left or the stop.
        std::lock_guard lock(mutex);
        stop = true;
    }
    roomy.notify_all();
    for (std::thread& thread : threads)
        thread.join();
    for (auto& part : issues)
        result.Issues.insert(result.Issues.end(), part.begin(), part.end());
    // A failed write returns the sink's own failure but keeps the render issues gathered so far.
    if (failed) {
        std::vector<TRenderIssue> found = std::move(result.Issues);
        result = sink.Failure();
        result.Issues = std::move(found);
        return result;
    }
    if (result.Cancelled) {
        // A cancelled job is aborted on the sink, not closed.
        sink.Abort();
        return result;
    }
    if (!sink.Close()) {
        std::vector<TRenderIssue> found = std::move(result.Issues);
        result = sink.Failure();
        result.Issues = std::move(found);
    }
    return result;
}

TOutputResult ExportLabelJob(const TPreparedReport& report, const TLabelPrinterSetup& setup, const QString& path,
                             const TProgress& progress)
{
    // An export has no calibration and prints one copy; the path is listed as a file only for a
    // job that finished.
    const std::unique_ptr<TRawSink> sink = FileSink(path);
    TOutputResult result = WriteLabelJob(report, setup, TPrintCalibration(), *sink, QStringLiteral("labels"), progress);
    if (result.Ok && !result.Cancelled)
        result.Files.append(path);
    return result;
}

TOutputResult PrintLabelJob(const TPreparedReport& report, const QString& printer, const TLabelPrinterSetup& setup,
                            const TPrintCalibration& calibration, const QString& title, const TProgress& progress,
                            const TSocketTimeouts& timeouts, int copies)
{
    std::unique_ptr<TRawSink> sink;
    // A non-blank address must parse as a socket address, and the job then goes there with the
    // timeouts. A bad address fails before anything is painted or opened. Without an address, the
    // raw sink for the named printer is used.
    if (!setup.Address.trimmed().isEmpty()) {
        QString host;
        quint16 port = 0;
        if (!ParseSocketAddress(setup.Address, host, port)) {
            TOutputResult result;
            result.Ok = false;
            result.Failure = TOutputFailure::AddressInvalid;
            result.Target = setup.Address;
            result.Error = QStringLiteral("cannot send to %1: not a socket://host:port address").arg(setup.Address);
            return result;
        }
        sink = SocketSink(host, port, timeouts);
    } else {
        sink = CupsRawSink(printer);
    }
    return WriteLabelJob(report, setup, calibration, *sink, title, progress, copies);
}

} // namespace layout
