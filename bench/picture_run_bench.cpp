// Memory of a run whose every label shows a picture of its own (a photo
// of the part, 2000 x 2000 pixels): labels painted to black-and-white page
// images, the peak resident memory afterwards. The decoded pictures kept
// are bounded, so the peak stays flat however many labels the run has.
//
//   tavka_picture_run_bench [LABELS, default 5000] [PIXELS, default 2000]

#include "layout/layout_objects.h"
#include "layout/print_layout.h"
#include "layout/report_output.h"
#include "layout/units.h"

#include "process_memory.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// Row n shows picture n.
class TPictureRows : public layout::TLabelSource
{
public:
    TPictureRows(QString folder, int rows)
        : FFolder(std::move(folder))
        , FRows(rows)
    {
    }
    int RowCount() const override { return FRows; }
    bool Value(int row, const QString& name, QString& value) const override
    {
        if (name != QLatin1String("Picture"))
            return false;
        value = FFolder + QStringLiteral("/part-%1.png").arg(row);
        return true;
    }

private:
    QString FFolder;
    int FRows;
};

std::unique_ptr<layout::TLayoutReport> PictureLabel()
{
    auto report = std::make_unique<layout::TLayoutReport>();
    auto data = std::make_unique<layout::TDataPage>();
    data->Name = QStringLiteral("Data");
    report->Children.push_back(std::move(data));
    auto page = std::make_unique<layout::TReportPage>();
    page->Name = QStringLiteral("Page1");
    page->PaperWidth = 80;
    page->PaperHeight = 50;
    page->PaperSize = 256;
    page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 0;
    page->UpdateDimensions();
    auto picture = std::make_unique<layout::TPictureView>();
    picture->Name = QStringLiteral("Picture1");
    picture->Left = picture->Top = layout::MmToUnits(2);
    picture->Width = layout::MmToUnits(40);
    picture->Height = layout::MmToUnits(40);
    picture->Expression = QStringLiteral("[Picture]");
    page->AddChild(std::move(picture));
    report->Children.push_back(std::move(page));
    return report;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int labels = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int pixels = argc > 2 ? std::atoi(argv[2]) : 2000;

    // One picture on disk under a name per label (hard links): every label
    // decodes a picture of its own, and the disk holds one.
    QTemporaryDir folder;
    QImage photo(pixels, pixels, QImage::Format_RGB32);
    photo.fill(QColor(200, 170, 120));
    const QString first = folder.filePath(QStringLiteral("part-0.png"));
    if (!photo.save(first))
        return 1;
    for (int i = 1; i < labels; ++i) {
        const QByteArray link = QFile::encodeName(folder.filePath(QStringLiteral("part-%1.png").arg(i)));
        if (::link(QFile::encodeName(first).constData(), link.constData()) != 0)
            return 1;
    }
    const double before = PeakMb();

    auto label = PictureLabel();
    layout::TSheet sheet; // A4, 2 x 5 labels
    layout::TPreparedReport report;
    report.AddItem(layout::TPrintLayout::Build(*label, sheet), std::make_shared<TPictureRows>(folder.path(), labels));
    const QString pages = folder.filePath(QStringLiteral("pages"));
    QDir().mkpath(pages);
    const auto start = std::chrono::steady_clock::now();
    const layout::TOutputResult result =
        layout::ExportImages(report, pages, QStringLiteral("page"), QStringLiteral(".png"), 50, true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!result.Ok) {
        std::fprintf(stderr, "output: %s\n", qPrintable(result.Error));
        return 1;
    }
    const double decoded = 4.0 * pixels * pixels / (1 << 20);
    std::printf("%d labels with distinct %d x %d pictures (%.0f MB each decoded), %d pages in %.1f s: "
                "peak %.0f MB (%.0f MB before the run; kept unbounded they would take %.0f MB)\n",
                labels, pixels, pixels, decoded, report.PageCount(), seconds, PeakMb(), before, decoded * labels);
    return 0;
}
