// Rendering figures of the layout engine: furniture labels (80 x 50 mm,
// 2 x 5 on A4) from a tab-separated data file to one PDF, and pages to
// black-and-white 300 dpi PNG images.
//
//   tavka_label_bench DATA.tav LAYOUT.tfrx OUT.pdf            labels to PDF
//   tavka_label_bench DATA.tav LAYOUT.tfrx FOLDER --png PAGES  pages to PNG
//   tavka_label_bench --join OUT.pdf PART.pdf...             joining PDF parts

#include "layout/layout_xml.h"
#include "layout/pdf_merge.h"
#include "layout/print_layout.h"
#include "layout/report_output.h"

#include "process_memory.h"

#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStringList>
#include <QHash>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The rows of a tab-separated file with a header line.
class TTsvSource : public layout::TLabelSource
{
public:
    explicit TTsvSource(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QByteArray bytes = file.readAll();
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        const QList<QByteArray> lines = bytes.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QByteArray line = lines[i];
            if (line.endsWith('\r'))
                line.chop(1);
            if (line.isEmpty())
                continue;
            QStringList fields;
            for (const QByteArray& field : line.split('\t'))
                fields.append(QString::fromUtf8(field));
            if (i == 0) {
                for (qsizetype c = 0; c < fields.size(); ++c)
                    FColumns.insert(fields[c], static_cast<int>(c));
            } else {
                FRows.append(fields);
            }
        }
    }

    int RowCount() const override { return static_cast<int>(FRows.size()); }
    // An unknown name returns false. A row shorter than the header gives an empty value, because
    // QStringList::value returns a default string for an index out of range. row must be below
    // RowCount.
    bool Value(int row, const QString& name, QString& value) const override
    {
        const auto column = FColumns.constFind(name);
        if (column == FColumns.constEnd())
            return false;
        value = FRows[row].value(*column);
        return true;
    }

private:
    QHash<QString, int> FColumns;
    QList<QStringList> FRows;
};

// The join of the parts a long PDF run is painted in: the median of five.
int TimeJoin(int argc, char** argv)
{
    // argv[2] is the joined output and every later argument is a part; the part sizes are summed
    // for the rate.
    const QString out = QString::fromLocal8Bit(argv[2]);
    QStringList parts;
    qint64 bytes = 0;
    for (int i = 3; i < argc; ++i) {
        parts.append(QString::fromLocal8Bit(argv[i]));
        bytes += QFile(parts.back()).size();
    }
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        // Each run opens a fresh QSaveFile, so the output is replaced only when commit succeeds
        // after the whole join.
        QSaveFile file(out);
        QString error;
        // Any failure stops the timing at once; error stays empty when only opening or committing
        // failed.
        if (!file.open(QIODevice::WriteOnly) || !layout::MergePdfFiles(parts, file, &error) || !file.commit()) {
            std::fprintf(stderr, "join: %s\n", qPrintable(error));
            return 1;
        }
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // After sorting, times[2] is the median of the five: 40, 38, 55, 39 and 41 ms sort to 38, 39,
    // 40, 41, 55 and give 40 ms, which the 55 ms outlier does not move.
    std::sort(times.begin(), times.end());
    std::printf("%lld parts, %.1f MB: joined in %.1f ms (median of 5), %.0f MB/s\n", static_cast<long long>(parts.size()),
                bytes / 1e6, times[2] * 1000, bytes / 1e6 / times[2]);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is chosen only when none is set, so a platform given in the
    // environment still wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // --join needs the output and at least one part, four arguments in all; a shorter --join line
    // falls through to the usage message.
    if (argc >= 4 && std::strcmp(argv[1], "--join") == 0)
        return TimeJoin(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s DATA.tav LAYOUT.tfrx OUT.pdf | FOLDER --png PAGES\n", argv[0]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    // Measured from start, which comes before the data file is read, so prepared covers reading
    // the data, parsing the layout and building the report.
    auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };

    auto source = std::make_shared<TTsvSource>(QString::fromLocal8Bit(argv[1]));
    QFile layoutFile(QString::fromLocal8Bit(argv[2]));
    layoutFile.open(QIODevice::ReadOnly);
    layout::TLayoutParseError error;
    auto label = layout::ParseLayout(layoutFile.readAll(), &error);
    if (!label) {
        std::fprintf(stderr, "layout: %s\n", qPrintable(error.Reason));
        return 1;
    }
    layout::TSheet sheet; // A4, the label sheet of the gLabels document
    sheet.MarginLeft = sheet.MarginRight = 25;
    sheet.MarginTop = sheet.MarginBottom = 23;
    layout::TPreparedReport report;
    report.AddItem(layout::TPrintLayout::Build(*label, sheet), source);
    const double prepared = seconds();

    layout::TOutputResult result;
    // PNG is chosen only when --png and a page count are both given. With five arguments, or
    // anything else in the fourth place, the PDF goes to argv[3].
    const bool png = argc >= 6 && std::strcmp(argv[4], "--png") == 0;
    if (png) {
        // Only the first PAGES pages.
        const int pages = std::atoi(argv[5]);
        // The images are 300 dpi. The callback gets the number of pages done and returns true
        // while fewer than PAGES are done; an unreadable PAGES reads as 0 from atoi.
        result = layout::ExportImages(report, QString::fromLocal8Bit(argv[3]), QStringLiteral("label"),
                                      QStringLiteral(".png"), 300, true,
                                      [pages](int done, int) { return done < pages; });
    } else {
        result = layout::ExportPdf(report, QString::fromLocal8Bit(argv[3]), QStringLiteral("labels"));
    }
    const double total = seconds();
    if (!result.Ok) {
        std::fprintf(stderr, "output: %s\n", qPrintable(result.Error));
        return 1;
    }
    // In PNG mode only the pages written are counted, which is the number of files returned; the
    // PDF holds every page of the report.
    const int pages = png ? static_cast<int>(result.Files.size()) : report.PageCount();
    // The output time is held to at least 1e-9 s, so an instant output cannot divide by zero.
    std::printf("%d labels, %d pages: data and layout %.2f s, %s %.2f s (%.1f pages/s), total %.2f s, peak %.0f MB\n",
                report.LabelCount(), pages, prepared, png ? "PNG" : "PDF", total - prepared,
                pages / std::max(total - prepared, 1e-9), total, PeakMb());
    return 0;
}
