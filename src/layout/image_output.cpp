// Image output of a prepared report: a file per page, painted in bands, in colour or black and white.

#include "report_output.h"

#include "output_result.h"

#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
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

} // namespace layout
