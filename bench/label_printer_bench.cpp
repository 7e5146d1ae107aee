// Label printers in their own language against the PDF export: LABELS
// distinct labels of 58 x 40 mm (a Cyrillic text, the part sketch, a Code
// 128 of the part id) on a roll, at 203 dpi to ZPL and TSPL, and to PDF;
// labels a second, bytes a label and the peak resident memory of the
// process (run one output a process to compare memory as the count grows:
// bench/label_printer_bench.sh does).
//
//   tavka_label_printer_bench [LABELS, default 10000] [zpl|tspl|pdf|all, default all] [DPI, default 203]

#include "layout/label_job.h"
#include "layout/part_sketch.h"
#include "layout/print_layout.h"
#include "layout/report_output.h"
#include "layout/units.h"

#include "process_memory.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

namespace {

// A label source that computes every value from the row number when asked, so it stores nothing
// per label and its memory stays the same whatever LABELS is.
class TParts : public layout::TLabelSource
{
public:
    explicit TParts(int rows)
        : FRows(rows)
    {
    }
    int RowCount() const override { return FRows; }
    // Answers the five names the label uses and returns false for any other. Row 45, for example,
    // gives N from 101 (100 + 45 / 40) and 6 (45 % 40 + 1), Id P100045, the second Name (45 is
    // odd), L 345 and W 245; L stays within 300..1199 and W within 200..599.
    bool Value(int row, const QString& name, QString& value) const override
    {
        if (name == QLatin1String("N"))
            value = QStringLiteral("З-%1-%2").arg(100 + row / 40).arg(row % 40 + 1);
        else if (name == QLatin1String("Id"))
            value = QStringLiteral("P%1").arg(100000 + row);
        else if (name == QLatin1String("Name"))
            value = row % 2 ? QStringLiteral("Щит боковой") : QStringLiteral("Полка");
        else if (name == QLatin1String("L"))
            value = QString::number(300 + row % 900);
        else if (name == QLatin1String("W"))
            value = QString::number(200 + row % 400);
        else
            return false;
        return true;
    }

private:
    int FRows;
};

// Places a new view of type T on the page at a position and size given in millimetres, hands it to
// the page and returns it for the caller to fill in; the cast back to T assumes AddChild returns
// the view it was given.
template <typename T>
T* Add(layout::TReportPage& page, double left, double top, double width, double height)
{
    auto view = std::make_unique<T>();
    view->Left = layout::MmToUnits(left);
    view->Top = layout::MmToUnits(top);
    view->Width = layout::MmToUnits(width);
    view->Height = layout::MmToUnits(height);
    return static_cast<T*>(page.AddChild(std::move(view)));
}

// Builds one 58 x 40 mm label with no margins: the text 1..7 mm from the top, the sketch 7..22 mm
// and the barcode 23..39 mm, each 56 mm wide from 1 mm in, so nothing crosses the edges. Every
// bracketed name it uses is one that TParts answers.
std::unique_ptr<layout::TLayoutReport> PartLabel()
{
    auto report = std::make_unique<layout::TLayoutReport>();
    report->Children.push_back(std::make_unique<layout::TDataPage>());
    auto page = std::make_unique<layout::TReportPage>();
    page->PaperWidth = 58;
    page->PaperHeight = 40;
    page->PaperSize = 256;
    page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 0;
    // Called once the paper size and margins are set, before any view is placed.
    page->UpdateDimensions();
    auto* memo = Add<layout::TMemoView>(*page, 1, 1, 56, 6);
    memo->Name = QStringLiteral("Memo1");
    memo->Text = QStringLiteral("[N] [Name] [L] x [W]");
    memo->Font.Height = -12;
    memo->ParentFont = false;
    auto* sketch = Add<layout::TPartSketchView>(*page, 1, 7, 56, 15);
    sketch->Name = QStringLiteral("Sketch1");
    sketch->LengthExpr = QStringLiteral("[L]");
    sketch->WidthExpr = QStringLiteral("[W]");
    sketch->ShowSizes = true;
    auto* barcode = Add<layout::TBarcodeView>(*page, 1, 23, 56, 16);
    barcode->Name = QStringLiteral("BarCode1");
    barcode->BarType = QStringLiteral("bcCode128");
    barcode->Expression = QStringLiteral("[Id]");
    barcode->AutoSize = false;
    barcode->HAlign = QStringLiteral("haCenter");
    report->Children.push_back(std::move(page));
    return report;
}

// The processor time of the whole process (all threads), which other
// work on the machine does not stretch as it stretches the clock.
double CpuSeconds()
{
    // Zero-initialised, so every field reads 0 if getrusage fails.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Whole seconds and microseconds are summed apart, and the microseconds are then scaled by
    // 1e6: 2 s 600000 us user plus 0 s 500000 us system gives 3.1 s.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void Report(const char* name, int labels, double seconds, double cpu, qint64 bytes)
{
    // The rates are per label, so labels must be at least 1, which main ensures. The peak is the
    // process high-water mark, so when all outputs run in one process a later line also carries
    // the peaks of the earlier ones.
    std::printf("%-5s %6d labels  %6.2f s  %7.0f labels/s  cpu %6.3f ms/label  %6.0f bytes/label  peak %.0f MB\n", name,
                labels, seconds, labels / seconds, cpu * 1000 / labels, double(bytes) / labels, PeakMb());
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // A missing or unreadable count becomes 0 from atoi and is then raised to 1; DPI is passed on
    // as given.
    const int labels = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const QString output = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("all");
    const int dpi = argc > 3 ? std::atoi(argv[3]) : 203;
    // The sheet has the same 58 x 40 size and paper size as the label page, so one label fills one
    // page.
    layout::TSheet sheet;
    sheet.PaperSize = 256;
    sheet.Width = 58;
    sheet.Height = 40;
    const auto label = PartLabel();
    layout::TPreparedReport report;
    // The prepared report is built once and shared by every output, so building the layout stays
    // outside the timings below.
    report.AddItem(layout::TPrintLayout::Build(*label, sheet), std::make_shared<TParts>(labels));
    QTemporaryDir folder;
    for (const char* name : {"pdf", "zpl", "tspl"}) {
        // An output name that matches none of the three skips every pass, and the program prints
        // nothing and returns 0.
        if (output != QLatin1String("all") && output != QLatin1String(name))
            continue;
        const QString path = folder.filePath(QStringLiteral("labels.") + QLatin1String(name));
        // Wall and processor time both start after the file name is made and stop after the export
        // returns.
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = CpuSeconds();
        layout::TOutputResult result;
        if (QByteArray(name) == "pdf") {
            result = layout::ExportPdf(report, path, QStringLiteral("labels"));
        } else {
            layout::TLabelPrinterSetup setup;
            setup.Language = QByteArray(name) == "zpl" ? layout::TPrinterLanguage::Zpl : layout::TPrinterLanguage::Tspl;
            setup.Dpi = dpi;
            result = layout::ExportLabelJob(report, setup, path);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!result.Ok) {
            std::fprintf(stderr, "%s failed: %s\n", name, qPrintable(result.Error));
            // The first failing output ends the program, and the outputs after it are not tried.
            return 1;
        }
        // The file size is read here, before the temporary folder removes the file at exit.
        Report(name, labels, seconds, CpuSeconds() - cpuStart, QFileInfo(path).size());
    }
    return 0;
}
