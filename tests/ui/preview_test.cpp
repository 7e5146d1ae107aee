/*
 * Drives the print preview window through a fixture that loads the example data and prepares its
 * final report, which SetUp checks has ten pages. Each test builds its own preview over that
 * report and works its page keys, page box, zoom modes, search, label clicks, exports, quick
 * export, printing and start position. Results are read through child widgets found by object
 * name. Dialogs opened by the code under test are answered by handlers queued with Answer before
 * the call that opens them, and the texts shown are checked through Seen. Printing to a real queue
 * needs a CUPS printer named PDF.
 */
#include "ui_fixture.h"

#include "support/tools.h"
#include "ui/preview/preview_canvas.h"
#include "ui/preview/preview_window.h"
#include "layout/printer_service.h"
#include "layout/label_printer.h"
#include "layout/print_layout.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>

using namespace layout;

namespace {

// Fixture holding the prepared final report of the example data that each test's preview is built
// over.
class TPreviewTest : public TUiTest
{
protected:
    void SetUp() override
    {
        TUiTest::SetUp();
        // The example is loaded before the report is prepared from the workspace.
        LoadExample();
        ASSERT_TRUE(Workspace().ViewFinalReport(Report));
        // 91 labels at 10 a sheet fill nine sheets and put one label on a tenth, so 10 pages; the
        // tests below rely on page indexes 0 to 9.
        ASSERT_EQ(Report.PageCount(), 10) << "the example: 91 labels, 10 a sheet";
    }
    TPreparedReport Report;
};

} // namespace

TEST_F(TPreviewTest, NavigationAndZoom)
{
    TPreviewWindow preview(Report, Workspace(), Window.get());
    preview.show();
    TPreviewCanvas& canvas = preview.Canvas();
    // Canvas pages count from zero, so End on 10 pages lands on index 9, and PageUp then gives 8.
    QTest::keyClick(&canvas, Qt::Key_End);
    EXPECT_EQ(canvas.CurrentPage(), 9);
    QTest::keyClick(&canvas, Qt::Key_PageUp);
    EXPECT_EQ(canvas.CurrentPage(), 8);
    QTest::keyClick(&canvas, Qt::Key_Home);
    EXPECT_EQ(canvas.CurrentPage(), 0);
    auto* pageBox = preview.findChild<QSpinBox*>(QStringLiteral("PreviewPageBox"));
    // The page box counts from one: a value of 5 shows canvas index 4.
    pageBox->setValue(5);
    EXPECT_EQ(canvas.CurrentPage(), 4);
    // The next action moves the canvas, and the box keeps in step: index 5 shows as 6.
    preview.findChild<QAction*>(QStringLiteral("PreviewNext"))->trigger();
    EXPECT_EQ(canvas.CurrentPage(), 5);
    EXPECT_EQ(pageBox->value(), 6);

    // Fit page must also fit the height, so for a portrait page its zoom comes out below the
    // fit-width zoom.
    canvas.SetZoomMode(TPreviewCanvas::zmFitWidth);
    const double fitWidth = canvas.Zoom();
    canvas.SetZoomMode(TPreviewCanvas::zmFitPage);
    EXPECT_LT(canvas.Zoom(), fitWidth) << "a whole A4 page is smaller than its width";
    // The narrow zoom box shows the percent; the mode is in its tooltip.
    auto* zoomBox = preview.findChild<QComboBox*>(QStringLiteral("PreviewZoom"));
    // The box text is the zoom as a rounded percent; for example, a zoom of 0.734 reads 73%.
    EXPECT_EQ(zoomBox->currentText(), QStringLiteral("%1%").arg(qRound(canvas.Zoom() * 100)));
    EXPECT_TRUE(zoomBox->toolTip().contains(QStringLiteral("Страница целиком"))) << zoomBox->toolTip().toStdString();
    // A Ctrl wheel step of one notch upward (angle delta 120), sent to the viewport, must raise
    // the zoom.
    QWheelEvent wheel(QPointF(50, 50), canvas.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    const double before = canvas.Zoom();
    QApplication::sendEvent(canvas.viewport(), &wheel);
    EXPECT_GT(canvas.Zoom(), before);
}

TEST_F(TPreviewTest, SearchAndTheRecordOfALabel)
{
    TPreviewWindow preview(Report, Workspace(), Window.get());
    preview.show();
    // Part З-102-17 has four copies.
    EXPECT_EQ(preview.Find(QStringLiteral("З-102-17")), 4);
    EXPECT_EQ(preview.Canvas().CurrentPage(), 3);
    EXPECT_EQ(preview.Find(QStringLiteral("нет такой детали")), 0);
    // LabelInfo(0, 0) must name record 1 and the part's name.
    EXPECT_TRUE(preview.LabelInfo(0, 0).contains(QStringLiteral("запись 1")));
    EXPECT_TRUE(preview.LabelInfo(0, 0).contains(QStringLiteral("Бок левый")));
    // A click on a label says which record it came from.
    TPreviewCanvas& canvas = preview.Canvas();
    // Zoom 1 on page 0 makes the click point computable: the label rect is in report units, scaled
    // by logical DPI over 96, shifted by 16 and by the scroll bars; at 96 dpi unscrolled, a centre
    // at (100, 50) is clicked at (116, 66).
    canvas.SetZoom(1);
    canvas.GoToPage(0);
    // LabelRect(0, 3) is the fourth label of page 0, so the status text must name number 4.
    const QRectF label = canvas.LabelRect(0, 3);
    const double k = canvas.logicalDpiX() / 96.0;
    canvas.Images();
    QTest::mouseClick(canvas.viewport(), Qt::LeftButton, {},
                      QPoint(qRound(16 + label.center().x() * k) - canvas.horizontalScrollBar()->value(),
                             qRound(16 + label.center().y() * k) - canvas.verticalScrollBar()->value()));
    EXPECT_TRUE(preview.findChild<QLabel*>(QStringLiteral("PreviewStatus"))->text().contains(QStringLiteral("тавка 4")));
}

TEST_F(TPreviewTest, ExportAndPrintFromThePreview)
{
    TPreviewWindow preview(Report, Workspace(), Window.get());
    // The quick export path is the data file's path with .pdf, so the example parts.tav gives
    // parts.pdf beside it.
    EXPECT_EQ(preview.QuickExportPath(), QStringLiteral(TAVKA_SOURCE_DIR "/examples/parts.pdf"));
    const QString pdf = Path(QStringLiteral("preview.pdf"));
    ASSERT_TRUE(preview.ExportPdfTo(pdf));
    // pdfinfo must report 10 pages, as many as the report has.
    EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+10"))));
    ASSERT_TRUE(preview.ExportImagesTo(Path(QStringLiteral("images")), QStringLiteral(".png")));
    // Image export must write 10 files matching label.*.png, as many as pages.
    EXPECT_EQ(QDir(Path(QStringLiteral("images"))).entryList({QStringLiteral("label.*.png")}).size(), 10);
    // A bad target is said, not hidden.
    Answer([](QWidget* dialog) { Press(dialog, 1); });
    // A PDF in a folder that doesn't exist must fail: ExportPdfTo returns false, and the error
    // text is the last one seen.
    EXPECT_FALSE(preview.ExportPdfTo(Path(QStringLiteral("no/folder/x.pdf"))));
    EXPECT_TRUE(Seen.last().startsWith(QStringLiteral("Ошибка при печати")));

    // Printing needs a CUPS queue named PDF: a CI run without it fails, and elsewhere the test is
    // skipped after the export checks have run.
    if (!TPrinterService::Printers().contains(QStringLiteral("PDF"))) {
        if (qgetenv("CI") == "true")
            FAIL() << "no CUPS queue \"PDF\" in CI";
        GTEST_SKIP() << "no CUPS queue \"PDF\": scripts/cups.sh starts one";
    }
    EXPECT_TRUE(preview.PrintTo(QStringLiteral("PDF")));
}

TEST_F(TPreviewTest, APreviewRequestOpensTheWindowAndReturnsWhenItCloses)
{
    int pages = 0;
    // The handler runs while the preview is open; accept closes it, and pages stays 0 unless the
    // window opened.
    Answer([&](QWidget* dialog) {
        auto* preview = qobject_cast<TPreviewWindow*>(dialog);
        ASSERT_NE(preview, nullptr);
        pages = preview->Canvas().PageCount();
        preview->accept();
    });
    // The /PD command opens the preview and returns only once it is closed, so pages is already
    // set when it is checked.
    Window->WMCopyData(QStringLiteral("/PD"));
    EXPECT_EQ(pages, 10);
    // "Изменить" goes to the label window.
    Window->ShowWorkWindow(TfrmMainTavka::wwData);
    // The preview's edit action must move the main window from the data work window to the label
    // one.
    Answer([](QWidget* dialog) { dialog->findChild<QAction*>(QStringLiteral("PreviewEdit"))->trigger(); });
    Window->Action(QStringLiteral("ActionShowPreview"))->trigger();
    EXPECT_EQ(Window->CurrentWorkWindow(), TfrmMainTavka::wwLabel);
}

// The quick export writes "<data file>.pdf" beside the data: a file of that
// name is replaced only when the person says so.
TEST_F(TPreviewTest, TheQuickExportAsksBeforeReplacingAFile)
{
    // The data file is copied into its own folder so the quick export target orders/parts.pdf can
    // be pre-filled without touching the example folder.
    const QString data = Path(QStringLiteral("orders/parts.tav"));
    WriteTestFile(data, ReadTestFile(QStringLiteral(TAVKA_SOURCE_DIR "/examples/parts.tav")));
    Workspace().SetDataFile(data);
    TPreviewWindow preview(Report, Workspace(), Window.get());
    const QString pdf = Path(QStringLiteral("orders/parts.pdf"));
    WriteTestFile(pdf, "the person's own file");
    QAction* quick = preview.findChild<QAction*>(QStringLiteral("PreviewQuickExport"));
    ASSERT_NE(quick, nullptr);

    // The first answer refuses the replace question, so the person's file must keep its bytes.
    Answer([](QWidget* dialog) { Press(dialog, 7); });
    quick->trigger();
    EXPECT_EQ(Seen.last(), QStringLiteral("Файл %1 уже существует. Заменить его?").arg(pdf));
    EXPECT_EQ(ReadTestFile(pdf), QByteArray("the person's own file"));

    // Handlers are taken in turn: the first agrees to replace, and the second closes the message
    // about the created file. After that, the target holds a PDF.
    Answer([](QWidget* dialog) { Press(dialog, 6); });
    Answer([](QWidget* dialog) { Press(dialog, 1); });
    quick->trigger();
    EXPECT_TRUE(ReadTestFile(pdf).startsWith("%PDF"));
    EXPECT_EQ(Seen.last(), QStringLiteral("Создан файл %1").arg(pdf));
}

// A print that fails says why in the interface language, after its
// progress box is gone (an error box under it would not answer).
TEST_F(TPreviewTest, AFailedPrintSaysWhyAfterItsProgressIsGone)
{
    TPreviewWindow preview(Report, Workspace(), Window.get());
    bool progressGone = false;
    // The handler runs when the error box appears, so counting progress dialogs at that moment
    // proves the box came after the progress was removed.
    Answer([&](QWidget* dialog) {
        progressGone = preview.findChildren<QProgressDialog*>().isEmpty();
        Press(dialog, 1);
    });
    // A printer name that isn't installed makes PrintTo return false, with a message naming that
    // printer.
    EXPECT_FALSE(preview.PrintTo(QStringLiteral("Нет такого принтера")));
    EXPECT_EQ(Seen.last(), QStringLiteral("Ошибка при печати: принтер «Нет такого принтера» не установлен"));
    EXPECT_TRUE(progressGone);
}

// A partly used sheet: the preview places the labels from a position of
// the first sheet on, and prints and exports them so.
TEST_F(TPreviewTest, AStartPositionPlacesTheLabelsAnewForTheOutputs)
{
    TPreviewWindow preview(Report, Workspace(), Window.get());
    preview.show();
    auto* start = preview.findChild<QSpinBox*>(QStringLiteral("PreviewStartPosition"));
    ASSERT_NE(start, nullptr);
    // The start position counts from 1, up to the number of labels a sheet holds.
    EXPECT_EQ(start->value(), 1);
    EXPECT_EQ(start->maximum(), 10) << "the example's sheet holds 10 labels";
    // Position of the fourth place on the first sheet before the change.
    const QPointF fourth = preview.Report().Page(0).Labels[3].Position;
    // Starting at place 4 leaves places 4 to 10 for page 0, so 7 labels, with the first at the old
    // fourth place. The later pages shift too, so the canvas and the page box must follow the new
    // page count.
    start->setValue(4);
    EXPECT_EQ(preview.Report().Page(0).Labels.size(), 7u);
    EXPECT_EQ(preview.Report().Page(0).Labels[0].Position, fourth);
    EXPECT_EQ(preview.Canvas().PageCount(), preview.Report().PageCount());
    EXPECT_EQ(preview.findChild<QSpinBox*>(QStringLiteral("PreviewPageBox"))->maximum(), preview.Report().PageCount());
    const QString pdf = Path(QStringLiteral("start4.pdf"));
    ASSERT_TRUE(preview.ExportPdfTo(pdf));
    // pdftotext of page 1 must find the order word seven times, as many as labels, so the export
    // follows the new placement.
    EXPECT_EQ(RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf,
                                                    QStringLiteral("-")})
                  .count(QStringLiteral("Заказ")),
              7);
}

// A printer spoken to in ZPL: the preview shows its dots, each a sharp
// block when zoomed, black and white only.
TEST_F(TPreviewTest, APrinterSpeakingItsLanguageShowsItsDots)
{
    {
        // This window has its own scope so that it is gone before the printer settings change.
        TPreviewWindow plain(Report, Workspace(), Window.get());
        EXPECT_EQ(plain.findChild<QAction*>(QStringLiteral("PreviewPrinterDots")), nullptr)
            << "the system driver's printer has no dots to show";
    }
    // A printer with a ZPL setup at 203 dpi makes the dots action appear in the next preview
    // built.
    Workspace().FPrinterName = QStringLiteral("Zebra");
    TLabelPrinterSetup setup;
    setup.Language = TPrinterLanguage::Zpl;
    setup.Dpi = 203;
    Workspace().SetLabelPrinterSetup(QStringLiteral("Zebra"), setup);
    TPreviewWindow preview(Report, Workspace(), Window.get());
    auto* dots = preview.findChild<QAction*>(QStringLiteral("PreviewPrinterDots"));
    ASSERT_NE(dots, nullptr);
    dots->trigger();
    TPageImages& images = preview.Canvas().Images();
    // With the action on, images are drawn at the printer's 203 dpi; triggering the action again
    // turns this off and gives 0.
    EXPECT_EQ(images.PrinterDots(), 203);
    // At 4 screen pixels a report unit, a 203-dpi dot is about 9 pixels:
    // whole blocks of one colour, no grey between.
    const QImage page = images.Page(0, 4, 1);
    // Sampling every seventh pixel both ways, any grey level other than 0 or 255 counts; with dots
    // on, none may appear.
    int grey = 0;
    for (int y = 0; y < page.height(); y += 7)
        for (int x = 0; x < page.width(); x += 7)
            grey += qGray(page.pixel(x, y)) != 0 && qGray(page.pixel(x, y)) != 255;
    EXPECT_EQ(grey, 0);
    dots->trigger();
    EXPECT_EQ(images.PrinterDots(), 0);
    const QImage drawn = images.Page(0, 4, 1);
    // The same sampling, drawn without dots, must find some in-between shades.
    int shades = 0;
    for (int y = 0; y < drawn.height(); y += 7)
        for (int x = 0; x < drawn.width(); x += 7)
            shades += qGray(drawn.pixel(x, y)) != 0 && qGray(drawn.pixel(x, y)) != 255;
    EXPECT_GT(shades, 0) << "as drawn, texts are smoothed";
}
