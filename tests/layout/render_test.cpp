/*
 * Renders prepared labels to images, PDF and printer queues, then checks the results with external
 * tools. zbarimg decodes barcodes, pdftotext and pdfinfo read text and page sizes, and pdftoppm
 * rasterises PDF pages. Most tests build a label with the fixture and turn it into a
 * TPreparedReport through Prepare, which is TPrintLayout::Build plus one AddItem. They then call
 * ExportImages, ExportPdf or PrintReport and inspect the TOutputResult's Ok, Error, Issues, Files
 * and Cancelled. InkBox and InkIn measure dark pixels, and PaintFor paints a template page
 * directly to see what each paint purpose draws. Further tests cover batch barcode encoding, the
 * picture cache and exact PDF page sizes.
 */
#include "layout_fixture.h"

#include "layout/barcodes.h"
#include "layout/printer_service.h"
#include "layout/report_output.h"
#include "support/qt_print.h"
#include "support/tools.h"
#include "support/test_environment.h"

#include <QFile>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace layout;

namespace {

// Runs a tool and gives its standard output.

TPreparedReport Prepare(const TLayoutReport& label, std::shared_ptr<TTableSource> source, const TSheet& sheet = {})
{
    // The layout is built from the sheet passed here, so the test's sheet decides the columns,
    // rows and page size of everything exported.
    TPreparedReport report;
    report.AddItem(TPrintLayout::Build(label, sheet), std::move(source));
    return report;
}

// The bounding box of the dark pixels of an image.
QRect InkBox(const QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // The box starts inverted, with left and top at the far edges and right and bottom at -1, so
    // the first dark pixel sets all four. If right is still -1 at the end, no ink was found.
    int left = gray.width(), top = gray.height(), right = -1, bottom = -1;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar* line = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x) {
            // Grey below 128 counts as ink, so pale fills and edges lighter than mid-grey are left
            // out.
            if (line[x] < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // A QRect built from two points includes both corners, so width() is right - left + 1. An
    // image with no ink gives a null QRect.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// A furniture label of 80 x 50 mm, ten to an A4 sheet with 10 mm
// margins: a memo "Деталь [N]" and a Code 128 of [N] below it.
std::unique_ptr<TLayoutReport> FurnitureLabel(TSheet& sheet)
{
    auto label = MakeLabel(80, 50);
    AddView<TMemoView>(*label, QStringLiteral("Memo1"), 2, 2, 76, 8)->Text = QStringLiteral("Деталь [N]");
    auto* barcode = AddView<TBarcodeView>(*label, QStringLiteral("BarCode1"), 0, 20, 80, 25);
    barcode->BarType = QStringLiteral("bcCode128");
    barcode->Expression = QStringLiteral("[N]");
    // Only the caller's sheet gets the A4 paper and margins; the label template itself holds no
    // sheet settings.
    sheet.PaperSize = 9;
    sheet.MarginLeft = sheet.MarginRight = sheet.MarginTop = sheet.MarginBottom = 10;
    return label;
}

} // namespace

TEST(Render, BarcodesDecodeBackToTheirText)
{
    // Decoded is what zbarimg should read back. For EAN-13 with Check set, that is the 12 digits
    // plus the computed check digit.
    struct Case { const char* Kind; const char* Text; bool Check; const char* Decoded; };
    const Case cases[] = {
        {"bcCodeEAN13", "460123456789", true, "4601234567893"},
        {"bcCode128B", "ZAKAZ-12345", false, "ZAKAZ-12345"},
        {"bcCode39", "ABC123", false, "ABC123"},
        {"bcCode_2_5_interleaved", "12345670", false, "12345670"},
        {"bcCodeQR", "Щит 600x400", false, "Щит 600x400"},
    };
    auto label = MakeLabel(120, 160);
    QStringList columns;
    QStringList values;
    double top = 5;
    for (const Case& c : cases) {
        // Each barcode reads its own column (V0, V1 and so on) of the single data row, so one
        // label carries all five codes.
        const QString column = QStringLiteral("V%1").arg(columns.size());
        // The boxes are stacked 30 mm apart, starting 5 mm down. The QR box is 25 mm square, and
        // the linear ones are 100 mm wide.
        auto* barcode = AddView<TBarcodeView>(*label, column, 10, top, c.Kind == QLatin1String("bcCodeQR") ? 25 : 100, 25);
        if (QLatin1String(c.Kind) == QLatin1String("bcCodeQR")) {
            // The QR view is replaced by one built through TBarcodeView's bool constructor, with
            // the same name and box. TakeChild removes the first view from the page before the new
            // one is added.
            label->FirstReportPage()->TakeChild(barcode);
            auto qr = std::make_unique<TBarcodeView>(true);
            qr->Name = column;
            qr->Left = MmToUnits(10);
            qr->Top = MmToUnits(top);
            qr->Width = qr->Height = MmToUnits(25);
            barcode = static_cast<TBarcodeView*>(label->FirstReportPage()->AddChild(std::move(qr)));
        }
        barcode->BarType = QString::fromLatin1(c.Kind);
        barcode->Expression = QStringLiteral("[%1]").arg(column);
        barcode->CalcCheckSum = c.Check;
        barcode->Zoom = 2;
        columns.append(column);
        values.append(QString::fromUtf8(c.Text));
        top += 30;
    }
    TSheet sheet;
    sheet.Width = 130;
    sheet.Height = 170;
    // The 130 x 170 mm sheet holds a single 120 x 160 mm label, so the one row gives one page and
    // one image file.
    const TPreparedReport report = Prepare(*label, std::make_shared<TTableSource>(columns, QList<QStringList>{values}), sheet);
    const QString folder = TTestEnvironment::TempFolder();
    const TOutputResult result = ExportImages(report, folder, QStringLiteral("label"), QStringLiteral(".png"));
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    EXPECT_TRUE(result.Issues.empty());
    // --raw prints only the decoded data, one code per line, and -q drops the summary, so
    // splitting the output gives exactly the decoded strings.
    const QStringList decoded = RunTool(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"),
                                                               result.Files.front()})
                                    .split(u'\n', Qt::SkipEmptyParts);
    for (const Case& c : cases)
        EXPECT_TRUE(decoded.contains(QString::fromUtf8(c.Decoded))) << c.Kind << " not decoded; got "
                                                                    << decoded.join(u'|').toStdString();
}

TEST(Render, ManyBarcodesEncodedAtOnceMatchOneByOne)
{
    // Enough distinct codes for every core to take part, with repeats and
    // one that cannot be encoded (letters in EAN-13).
    QStringList texts;
    // The texts are twelve digits built from i % 500, zero-padded to five digits. This makes i and
    // i + 500 repeat the same code for every i below 200.
    for (int i = 0; i < 700; ++i)
        texts.append(QStringLiteral("4601234%1").arg(i % 500, 5, 10, QChar(u'0')));
    // Inserting at 333 shifts the later texts by one, giving 701 texts in all, with the one that
    // cannot be encoded at index 333.
    texts.insert(333, QStringLiteral("ABC"));
    const auto encoded = EncodeBarcodes(QStringLiteral("bcCodeEAN13"), texts, true, true);
    ASSERT_EQ(encoded.size(), static_cast<size_t>(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Each text encoded on its own is the reference that the batch result must equal, entry
        // for entry, in input order.
        const auto alone = EncodeBarcode(QStringLiteral("bcCodeEAN13"), texts[i], true, true);
        const auto& together = *encoded[static_cast<size_t>(i)];
        ASSERT_EQ(together.Ok, alone->Ok) << i;
        ASSERT_EQ(together.Bars, alone->Bars) << i;
        ASSERT_EQ(together.Texts.size(), alone->Texts.size()) << i;
        // Only the first human-readable text is compared, and only when there is one, because a
        // failed encoding may carry none.
        if (!together.Texts.empty()) {
            ASSERT_EQ(together.Texts.front().Text, alone->Texts.front().Text) << i;
        }
    }
    EXPECT_FALSE(encoded[333]->Ok);
}

TEST(Render, AnEncodingErrorIsMarkedAndReported)
{
    auto label = MakeLabel(60, 30);
    auto* barcode = AddView<TBarcodeView>(*label, QStringLiteral("BarCode1"), 2, 2, 50, 20);
    barcode->BarType = QStringLiteral("bcCodeEAN13");
    barcode->Expression = QStringLiteral("[Код]");
    TSheet sheet;
    sheet.Width = 60;
    sheet.Height = 30;
    // 46012A contains a letter, which EAN-13 cannot encode.
    const TPreparedReport report = Prepare(*label, std::make_shared<TTableSource>(
        QStringList{QStringLiteral("Код")}, QList<QStringList>{{QStringLiteral("46012A")}}), sheet);
    const QString folder = TTestEnvironment::TempFolder();
    const TOutputResult result = ExportImages(report, folder, QStringLiteral("label"), QStringLiteral(".png"), 300, false);
    // Rendering still succeeds; the encoding error comes back as one Issue naming the object, not
    // as a failed export.
    ASSERT_TRUE(result.Ok);
    ASSERT_EQ(result.Issues.size(), 1u);
    EXPECT_EQ(result.Issues[0].ObjectName, QStringLiteral("BarCode1"));
    const QImage image(result.Files.front());
    // The middle of the barcode's box, where the two diagonals cross.
    const QColor mark = image.pixelColor(qRound(27 / 25.4 * 300), qRound(12 / 25.4 * 300));
    // The barcode's box runs from 2 to 52 mm across and 2 to 22 mm down, so its centre is at (27,
    // 12) mm. At 300 dpi that is pixel (319, 142).
    EXPECT_GT(mark.red(), 200);
    EXPECT_LT(mark.green(), 100) << "the error mark crosses the barcode's box";
}

TEST(Render, PdfHoldsTheCyrillicTextOfTheLabels)
{
    auto label = MakeLabel(80, 50);
    auto* memo = AddView<TMemoView>(*label, QStringLiteral("Memo1"), 2, 2, 76, 8);
    // [ORDER] is filled from the row, while [Нет] names no column.
    memo->Text = QStringLiteral("Заказ № [ORDER] [Нет]");
    auto* second = AddView<TMemoView>(*label, QStringLiteral("Memo2"), 2, 12, 76, 8);
    second->Text = QStringLiteral("Материал: [MATERIAL]");
    second->ParentFont = false;
    second->Font.Height = -16;
    second->Font.Style = 1;
    TSheet sheet;
    sheet.MarginLeft = sheet.MarginTop = sheet.MarginRight = sheet.MarginBottom = 10;
    QList<QStringList> rows;
    // With twelve rows, the first sheet takes ten labels and the second takes two. The checks look
    // for the first order number, the last one and the material.
    for (int i = 0; i < 12; ++i)
        rows.append({QStringLiteral("З-2026-%1").arg(i), QStringLiteral("ЛДСП Венге")});
    const TPreparedReport report = Prepare(*label, std::make_shared<TTableSource>(
        QStringList{QStringLiteral("ORDER"), QStringLiteral("MATERIAL")}, rows), sheet);
    EXPECT_EQ(report.PageCount(), 2) << "2 x 5 labels of 80 x 50 mm on A4";

    const QString pdf = TTestEnvironment::TempFolder() + QStringLiteral("/labels.pdf");
    const TOutputResult result = ExportPdf(report, pdf, QStringLiteral("labels"));
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Заказ № З-2026-0"))) << text.left(300).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Заказ № З-2026-11")));
    EXPECT_TRUE(text.contains(QStringLiteral("Материал: ЛДСП Венге")));
    EXPECT_FALSE(text.contains(QStringLiteral("[Нет]"))) << "an unknown variable shows as nothing";
    EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+2"))));
}

TEST(Render, GeometryDoesNotDependOnTheResolution)
{
    auto label = MakeLabel(50, 30);
    // The shape spans 5 to 35 mm across and 4 to 16 mm down. The line at 25 mm runs from 5 to 45
    // mm. Together they set the ink box.
    auto* shape = AddView<TShapeView>(*label, QStringLiteral("Shape1"), 5, 4, 30, 12);
    shape->Frame.Width = 2;
    auto* line = AddView<TLineView>(*label, QStringLiteral("Line1"), 5, 25, 40, 0);
    line->Frame.Width = 2;
    TSheet sheet;
    sheet.Width = 50;
    sheet.Height = 30;
    const TPreparedReport report = Prepare(*label, std::make_shared<TTableSource>(QStringList{}, QList<QStringList>{{}}), sheet);
    const QString folder = TTestEnvironment::TempFolder();
    QRectF boxes[2];
    // A pixel is about 0.26 mm at 96 dpi and about 0.04 mm at 600 dpi, which is why the lower
    // resolution gets the looser tolerances.
    const int dpis[2] = {96, 600};
    for (int i = 0; i < 2; ++i) {
        const TOutputResult result = ExportImages(report, folder, QStringLiteral("dpi%1").arg(dpis[i]),
                                                  QStringLiteral(".png"), dpis[i], false);
        ASSERT_TRUE(result.Ok);
        const QRect ink = InkBox(QImage(result.Files.front()));
        const double toMm = 25.4 / dpis[i];
        // Pixel edges are turned back into millimetres so that the two resolutions can be compared
        // directly.
        boxes[i] = QRectF(ink.left() * toMm, ink.top() * toMm, ink.width() * toMm, ink.height() * toMm);
    }
    EXPECT_NEAR(boxes[0].left(), 5, 0.6);
    EXPECT_NEAR(boxes[1].left(), 5, 0.3);
    EXPECT_NEAR(boxes[0].width(), boxes[1].width(), 0.6);
    EXPECT_NEAR(boxes[0].height(), boxes[1].height(), 0.6);
    // The line is centred on 25 mm. Half of its 2-unit width, about 0.26 mm, puts its lower edge
    // near 25.3 mm.
    EXPECT_NEAR(boxes[1].bottom(), 25.3, 0.4);
}

TEST(Render, ImageFilesAreNamedByPageAndHoldTheirExtensionsFormat)
{
    auto label = MakeLabel(100, 140);
    AddView<TMemoView>(*label, QStringLiteral("Memo1"), 2, 2, 90, 10)->Text = QStringLiteral("[N]");
    TSheet sheet;
    sheet.Width = 100;
    sheet.Height = 140;
    // A sheet the size of the label, with two rows, gives two pages and therefore two files.
    const TPreparedReport report = Prepare(*label, std::make_shared<TTableSource>(
        QStringList{QStringLiteral("N")}, QList<QStringList>{{"1"}, {"2"}}), sheet);
    struct Case { const char* Extension; QByteArray Magic; };
    // Each extension must produce its own format, which is checked by the signature the file
    // starts with. An unknown extension such as .xyz expects the same signature as .bmp.
    const Case cases[] = {
        {".png", "\x89PNG"}, {".jpg", "\xFF\xD8"}, {".jpeg", "\xFF\xD8"}, {".tif", "II*"},
        {".bmp", "BM"}, {".xyz", "BM"},
    };
    const QString folder = TTestEnvironment::TempFolder();
    for (const Case& c : cases) {
        const TOutputResult result = ExportImages(report, folder, QStringLiteral("label"), QString::fromLatin1(c.Extension));
        ASSERT_TRUE(result.Ok) << c.Extension << ": " << result.Error.toStdString();
        ASSERT_EQ(result.Files.size(), 2);
        // Files are named base.page.extension, with pages counted from 1.
        EXPECT_EQ(result.Files[1], folder + QStringLiteral("/label.2") + QString::fromLatin1(c.Extension));
        EXPECT_TRUE(ReadTestFile(result.Files[0]).startsWith(c.Magic)) << c.Extension;
        const QImage image(result.Files[0]);
        // Without a resolution argument, images come out at 300 dpi, so 100 mm becomes 100 / 25.4
        // × 300 = 1181 pixels wide.
        EXPECT_EQ(image.width(), qRound(100 / 25.4 * 300)) << "300 dpi";
    }
}

TEST(Render, PicturesComeFromTheirExpressionAndThePictureFolder)
{
    const QString pictures = TTestEnvironment::TempFolder() + QStringLiteral("/Pictures");
    QDir().mkpath(pictures);
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(pictures + QStringLiteral("/red.png")));

    auto label = MakeLabel(30, 30);
    auto* picture = AddView<TPictureView>(*label, QStringLiteral("Picture1"), 5, 5, 20, 20);
    picture->Expression = QStringLiteral("[Картинка]");
    picture->PictureFolder = pictures;
    TSheet sheet;
    sheet.Width = 30;
    sheet.Height = 30;
    // A Windows path that does not exist here: the file is looked for by
    // its name in the picture folder. A missing file shows nothing.
    TPreparedReport report;
    report.AddItem(TPrintLayout::Build(*label, sheet),
                   std::make_shared<TTableSource>(QStringList{QStringLiteral("Картинка")},
                                                  QList<QStringList>{{QStringLiteral("C:\\Cut\\Pictures\\red.png")},
                                                                     {QStringLiteral("missing.png")},
                                                                     {pictures + QStringLiteral("/red.png")}}));
    // A sheet the size of the label holds one label per page, so each row's picture lands in its
    // own image.
    ASSERT_EQ(report.PageCount(), 3);
    const TOutputResult result = ExportImages(report, TTestEnvironment::TempFolder(), QStringLiteral("label"),
                                              QStringLiteral(".png"), 96, false);
    ASSERT_TRUE(result.Ok);
    // At 96 dpi one pixel is one report unit, so MmToUnits(15) gives the label's centre in pixels,
    // inside the 5 to 25 mm picture box.
    const QPoint middle(qRound(MmToUnits(15)), qRound(MmToUnits(15)));
    EXPECT_EQ(QImage(result.Files[0]).pixelColor(middle), QColor(Qt::red));
    EXPECT_EQ(QImage(result.Files[1]).pixelColor(middle), QColor(Qt::white));
    EXPECT_EQ(QImage(result.Files[2]).pixelColor(middle), QColor(Qt::red));
}

namespace {

// Dark pixels inside a rectangle given in millimetres.
int InkIn(const QImage& image, const QRectF& mm, int dpi)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // k is pixels per millimetre; at 96 dpi it is about 3.78.
    const double k = dpi / 25.4;
    int count = 0;
    // Rows and columns run from the rounded top and left edges up to, but not including, the
    // rounded bottom and right edges. They also stop at the image's size, so a rectangle reaching
    // past the image is clipped.
    for (int y = qRound(mm.top() * k); y < qRound(mm.bottom() * k) && y < gray.height(); ++y) {
        for (int x = qRound(mm.left() * k); x < qRound(mm.right() * k) && x < gray.width(); ++x)
            count += gray.constScanLine(y)[x] < 128 ? 1 : 0;
    }
    return count;
}

QImage PaintFor(const TLayoutReport& label, TPaintPurpose purpose)
{
    const TReportPage& page = *label.FirstReportPage();
    // The image has the page's size in report units, one pixel per unit. Nothing is laid out, so
    // the views keep their template positions.
    QImage image(qRound(page.Width), qRound(page.Height), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TRenderContext context;
    context.Purpose = purpose;
    // Only Purpose is set on the context; it decides which views PaintChildren draws.
    PaintChildren(painter, page, context);
    return image;
}

} // namespace

TEST(Render, EachPurposeShowsItsObjects)
{
    auto label = MakeLabel(60, 30);
    auto* hidden = AddView<TMemoView>(*label, QStringLiteral("Hidden"), 2, 2, 20, 10);
    // Both views are filled black, so any drawing of them leaves ink.
    hidden->FillColor = clBlack;
    hidden->Visible = false;
    auto* noPrint = AddView<TMemoView>(*label, QStringLiteral("NoPrint"), 30, 2, 20, 10);
    noPrint->FillColor = clBlack;
    noPrint->Printable = false;
    // Output draws neither view, Preview adds the non-printable one, and Designer draws both.
    struct Case { TPaintPurpose Purpose; bool HiddenShown; bool NoPrintShown; };
    const Case cases[] = {
        {TPaintPurpose::Output, false, false},
        {TPaintPurpose::Preview, false, true},
        {TPaintPurpose::Designer, true, true},
    };
    for (const Case& c : cases) {
        const QImage image = PaintFor(*label, c.Purpose);
        // The sampled rectangles lie inside each view's box: Hidden spans 2 to 22 mm and NoPrint
        // spans 30 to 50 mm.
        EXPECT_EQ(InkIn(image, QRectF(5, 5, 10, 5), 96) > 0, c.HiddenShown) << int(c.Purpose);
        EXPECT_EQ(InkIn(image, QRectF(33, 5, 10, 5), 96) > 0, c.NoPrintShown) << int(c.Purpose);
    }

    // On paper neither prints: a PDF of the label holds no text of them.
    hidden->Text = QStringLiteral("СКРЫТ");
    noPrint->Text = QStringLiteral("НЕПЕЧАТ");
    AddView<TMemoView>(*label, QStringLiteral("Shown"), 2, 15, 40, 8)->Text = QStringLiteral("ВИДЕН");
    TSheet sheet;
    sheet.Width = 60;
    sheet.Height = 30;
    const TPreparedReport report = Prepare(*label, std::make_shared<TTableSource>(QStringList{}, QList<QStringList>{{}}), sheet);
    const QString pdf = TTestEnvironment::TempFolder() + QStringLiteral("/hidden.pdf");
    ASSERT_TRUE(ExportPdf(report, pdf).Ok);
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("ВИДЕН")));
    EXPECT_FALSE(text.contains(QStringLiteral("СКРЫТ")));
    EXPECT_FALSE(text.contains(QStringLiteral("НЕПЕЧАТ")));
}

TEST(Render, BlackAndWhiteImagesKeepEveryInk)
{
    auto label = MakeLabel(100, 60);
    // Printed says whether the area must hold ink after export. Every coloured text and line must
    // survive, but the pale fill must not.
    struct Ink { const char* Name; TColor Color; bool Line; double Top; bool Printed; };
    const Ink inks[] = {
        {"RedText", 0x0000FF, false, 2, true},  {"BlueText", 0xFF0000, false, 12, true},
        {"GreenLine", 0x00FF00, true, 24, true}, {"RedLine", 0x0000FF, true, 28, true},
        {"PaleFill", 15000804, false, 32, false},
    };
    // Lines are 90 mm long at their Top. The pale fill is an 8 mm memo with no text, and the other
    // two are 9 mm memos with large coloured text.
    for (const Ink& ink : inks) {
        if (ink.Line) {
            auto* line = AddView<TLineView>(*label, QString::fromLatin1(ink.Name), 2, ink.Top, 90, 0);
            line->Frame.Color = ink.Color;
            line->Frame.Width = 2;
        } else if (QByteArray(ink.Name) == "PaleFill") {
            AddView<TMemoView>(*label, QString::fromLatin1(ink.Name), 2, ink.Top, 90, 8)->FillColor = ink.Color;
        } else {
            auto* memo = AddView<TMemoView>(*label, QString::fromLatin1(ink.Name), 2, ink.Top, 90, 9);
            memo->Text = QStringLiteral("ЗАКАЗ 102");
            memo->ParentFont = false;
            memo->Font.Height = -24;
            memo->Font.Color = ink.Color;
        }
    }
    // A line on the right edge lands in the last, partly filled byte of a row.
    auto* edge = AddView<TLineView>(*label, QStringLiteral("EdgeLine"), 99.7, 2, 0, 56);
    edge->Frame.Width = 2;
    // A barcode the data cannot fill: its red mark must stay visible.
    auto* barcode = AddView<TBarcodeView>(*label, QStringLiteral("Bad"), 2, 42, 40, 15);
    barcode->BarType = QStringLiteral("bcCodeEAN13");
    barcode->Text = QStringLiteral("ABC");
    TSheet sheet;
    sheet.Width = 100;
    sheet.Height = 60;
    const TPreparedReport report = Prepare(*label, std::make_shared<TTableSource>(QStringList{}, QList<QStringList>{{}}), sheet);
    const TOutputResult result = ExportImages(report, TTestEnvironment::TempFolder(), QStringLiteral("bw"), QStringLiteral(".png"));
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    const QImage image(result.Files.front());
    for (const Ink& ink : inks) {
        // Each area starts 1 mm above the object's Top. It is 2 mm tall around a line and 8 mm
        // tall for text or fill. More than 50 dark pixels counts as printed.
        const QRectF area(2, ink.Top - 1, 90, ink.Line ? 2 : 8);
        EXPECT_EQ(InkIn(image, area, 300) > 50, ink.Printed) << ink.Name;
    }
    EXPECT_GT(InkIn(image, QRectF(2, 42, 40, 15), 300), 500) << "the error mark of the barcode";
    // At 300 dpi, 100 mm is 1181 pixels, and 1181 % 8 = 5, so every row ends in a byte that holds
    // only 5 pixels.
    ASSERT_NE(image.width() % 8, 0);
    // That last byte starts at pixel 1176, about 99.57 mm. The next two checks look only from
    // there to the right edge.
    const double lastByteMm = (image.width() / 8 * 8) * 25.4 / 300;
    EXPECT_GT(InkIn(image, QRectF(lastByteMm, 2, 100 - lastByteMm, 56), 300), 200) << "ink in the last byte of the rows";
    // The edge line ends at 58 mm, so the last byte must stay paper from 58.5 to 60 mm.
    EXPECT_EQ(InkIn(image, QRectF(lastByteMm, 58.5, 100 - lastByteMm, 1.5), 300), 0) << "paper below the edge line";
}

TEST(Render, ObjectsBesideTheLabelPrintOncePerPage)
{
    // A page header band with its memo is not a label element: once per
    // sheet, at its page position.
    auto label = MakeLabel(80, 50);
    AddView<TMemoView>(*label, QStringLiteral("Memo1"), 2, 2, 70, 8)->Text = QStringLiteral("LABEL [N]");
    auto header = std::make_unique<TBand>(QStringLiteral("TfrxPageHeader"));
    header->Name = QStringLiteral("PageHeader1");
    header->Width = MmToUnits(80);
    header->Height = MmToUnits(10);
    auto* band = label->FirstReportPage()->AddChild(std::move(header));
    auto memo = std::make_unique<TMemoView>();
    memo->Name = QStringLiteral("HeaderMemo");
    memo->Width = MmToUnits(70);
    memo->Height = MmToUnits(8);
    memo->Text = QStringLiteral("SHEETHEADER");
    band->AddChild(std::move(memo));
    // A 170 x 120 mm sheet holds two 80 mm labels across and two 50 mm labels down; three would
    // need 240 mm and 150 mm. Six rows therefore fill one sheet and part of another.
    TSheet sheet;
    sheet.Width = 170;
    sheet.Height = 120;
    QList<QStringList> rows;
    for (int i = 0; i < 6; ++i)
        rows.append({QString::number(i)});
    const TPreparedReport report = Prepare(*label, std::make_shared<TTableSource>(QStringList{QStringLiteral("N")}, rows), sheet);
    ASSERT_EQ(report.PageCount(), 2) << "2 x 2 labels a sheet";
    const QString pdf = TTestEnvironment::TempFolder() + QStringLiteral("/header.pdf");
    ASSERT_TRUE(ExportPdf(report, pdf).Ok);
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // The header text appears once per page, for two pages, and the label text once per row, for
    // six rows.
    EXPECT_EQ(text.count(QStringLiteral("SHEETHEADER")), 2);
    EXPECT_EQ(text.count(QStringLiteral("LABEL")), 6);
}

TEST(Render, AMemoWithParentFontTakesThePagesFont)
{
    auto label = MakeLabel(80, 30);
    AddView<TMemoView>(*label, QStringLiteral("Memo1"), 2, 2, 76, 25)->Text = QStringLiteral("ШКАФ");
    // The memo keeps ParentFont at its default, so it follows the page font. Only the page's
    // Font.Height changes between the two paints.
    const QRect normal = InkBox(PaintFor(*label, TPaintPurpose::Output));
    label->FirstReportPage()->Font.Height = -48;
    const QRect large = InkBox(PaintFor(*label, TPaintPurpose::Output));
    EXPECT_GT(large.height(), normal.height() * 3) << "36 pt against Arial 10";
}

TEST(Render, BarcodesOfAFramedSheetScanFromPdfAndImages)
{
    // An ordinary furniture label: a frame round the label and a Code 128
    // whose box starts at the frame. The quiet zones lie inside the box.
    TSheet sheet;
    auto label = FurnitureLabel(sheet);
    const auto* barcode = dynamic_cast<const TBarcodeView*>(label->FindObject(QStringLiteral("BarCode1")));
    ASSERT_NE(barcode, nullptr);
    // This puts a frame, two units wide, round every label. The barcode box spans the full 80 mm,
    // so it touches the frame on both sides.
    label->FirstReportPage()->Frame.Typ = 15;
    label->FirstReportPage()->Frame.Width = 2;
    QList<QStringList> rows;
    QStringList codes;
    // Ten codes exactly fill the one A4 sheet of ten labels.
    for (int i = 0; i < 10; ++i) {
        codes.append(QStringLiteral("Z-102-%1").arg(17 + i));
        rows.append({codes.back()});
    }
    const TPreparedReport report = Prepare(*label, std::make_shared<TTableSource>(QStringList{QStringLiteral("N")}, rows), sheet);
    ASSERT_EQ(report.PageCount(), 1);
    const QString folder = TTestEnvironment::TempFolder();
    const TOutputResult images = ExportImages(report, folder, QStringLiteral("sheet"), QStringLiteral(".png"));
    ASSERT_TRUE(images.Ok) << images.Error.toStdString();
    ASSERT_TRUE(ExportPdf(report, folder + QStringLiteral("/sheet.pdf")).Ok);
    // pdftoppm renders the PDF at 200 dpi into pdfpage*.png. The PNG export and the rasterised PDF
    // page are then decoded the same way.
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"),
                                         folder + QStringLiteral("/sheet.pdf"), folder + QStringLiteral("/pdfpage")});
    const QStringList pdfPages = QDir(folder).entryList({QStringLiteral("pdfpage*.png")});
    ASSERT_EQ(pdfPages.size(), 1);
    for (const QString& page : {images.Files.front(), folder + u'/' + pdfPages.front()}) {
        const QStringList decoded = RunTool(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), page})
                                        .split(u'\n', Qt::SkipEmptyParts);
        for (const QString& code : codes)
            EXPECT_TRUE(decoded.contains(code)) << code.toStdString() << " not decoded from " << page.toStdString();
    }
    // The human-readable text stays inside the box too.
    TRenderContext context;
    // The first code is encoded again, outside any report, so that FitBarcode can be checked
    // against the view's box.
    const auto encoded = context.Barcodes.Encode(barcode->BarType, codes.front(), false, true);
    const TBarcodeFit fit = FitBarcode(*barcode, *encoded);
    // X0 and X0 + Width × Kx are the left and right ends of the fitted code in report units. Both
    // must lie between 0 and the box width, allowing 1e-6 for rounding.
    EXPECT_GE(fit.X0, 0);
    EXPECT_LE(fit.X0 + encoded->Width * fit.Kx, barcode->Width + 1e-6);
    EXPECT_NEAR(fit.ModuleMm(), 25.4 / 96, 1e-6) << "AutoSize: a module is Zoom report units";
}

TEST(Render, ImagesOfLongSheetsArePaintedInBandsAndAbsurdSheetsRefused)
{
    // 60 x 3000 mm at 300 dpi is taller than one painting band: the labels
    // at the band seam and at the bottom must be there.
    auto label = MakeLabel(60, 50);
    // A label-sized black memo makes every label solid ink, so any strip that was not painted
    // shows up as paper.
    auto* memo = AddView<TMemoView>(*label, QStringLiteral("Memo1"), 0, 0, 60, 50);
    memo->FillColor = clBlack;
    TSheet sheet;
    sheet.Width = 60;
    // A 60 mm wide sheet gives one column, so the 60 labels of 50 mm stack down the 3000 mm sheet.
    sheet.Height = 3000;
    QList<QStringList> rows;
    for (int i = 0; i < 60; ++i)
        rows.append(QStringList{});
    const TPreparedReport report = Prepare(*label, std::make_shared<TTableSource>(QStringList{}, rows), sheet);
    const TOutputResult result = ExportImages(report, TTestEnvironment::TempFolder(), QStringLiteral("long"), QStringLiteral(".png"));
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    const QImage image(result.Files.front());
    // 3000 mm at 300 dpi is 3000 / 25.4 × 300 = 35433 pixels tall.
    ASSERT_EQ(image.height(), qRound(3000 / 25.4 * 300));
    // The samples are near the top, on both sides of 2000 mm, and near the bottom; each 20 x 2 mm
    // strip needs more than 100 dark pixels.
    for (double y : {10.0, 1999.0, 2005.0, 2940.0})
        EXPECT_GT(InkIn(image, QRectF(20, y, 20, 2), 300), 100) << "at " << y << " mm";

    TSheet huge;
    huge.Width = huge.Height = 10000;
    const TPreparedReport big = Prepare(*label, std::make_shared<TTableSource>(QStringList{}, QList<QStringList>{{}}), huge);
    const TOutputResult refused = ExportImages(big, TTestEnvironment::TempFolder(), QStringLiteral("huge"), QStringLiteral(".png"));
    EXPECT_FALSE(refused.Ok);
    // The refusal names the sheet's size in millimetres.
    EXPECT_TRUE(refused.Error.contains(QStringLiteral("10000 x 10000 mm"))) << refused.Error.toStdString();
}

TEST(Render, OutputsNameTheFileTheyCannotWriteAndWhy)
{
    auto label = MakeLabel(60, 30);
    TSheet sheet;
    sheet.Width = 60;
    sheet.Height = 30;
    const TPreparedReport report = Prepare(*label, std::make_shared<TTableSource>(QStringList{}, QList<QStringList>{{}}), sheet);
    // The folder in this path does not exist; the error must name the whole path and the reason.
    const QString missing = TTestEnvironment::TempFolder() + QStringLiteral("/no/such/folder/out.pdf");
    const TOutputResult pdf = ExportPdf(report, missing);
    EXPECT_FALSE(pdf.Ok);
    EXPECT_TRUE(pdf.Error.contains(missing) && pdf.Error.contains(QStringLiteral("does not exist"))) << pdf.Error.toStdString();

    // A PDF that cannot be finished leaves an earlier file as it was.
    const QString existing = TTestEnvironment::TempFolder() + QStringLiteral("/kept.pdf");
    WriteTestFile(existing, "old");
    // An empty report has no page to write, so ExportPdf fails, and the earlier file's bytes must
    // stay as they were.
    TPreparedReport empty;
    EXPECT_FALSE(ExportPdf(empty, existing).Ok);
    EXPECT_EQ(ReadTestFile(existing), QByteArray("old"));

    // So does one the user stopped; stopped image export says how far it got.
    const TOutputResult stopped = ExportPdf(report, existing, QStringLiteral("labels"), [](int, int) { return false; });
    // A progress callback that returns false cancels the run. The result is Ok with Cancelled set,
    // not an error, and the existing PDF is left as it was.
    EXPECT_TRUE(stopped.Ok && stopped.Cancelled);
    EXPECT_EQ(ReadTestFile(existing), QByteArray("old"));
    const TOutputResult images = ExportImages(report, TTestEnvironment::TempFolder(), QStringLiteral("stop"),
                                              QStringLiteral(".png"), 96, true, [](int, int) { return false; });
    EXPECT_TRUE(images.Cancelled);
    // The first page's image is already written by the time the refusing callback stops the run,
    // so exactly one file is listed.
    EXPECT_EQ(images.Files.size(), 1);
}

TEST(Render, APrinterThatTakesNoJobsIsReported)
{
    // scripts/cups.sh keeps a queue that refuses every job.
    const QString refusing = QStringLiteral("PDF-Refusing");
    // CI must provide the refusing queue, so its absence fails the test there; on other machines
    // the test is skipped.
    if (!TPrinterService::Printers().contains(refusing)) {
        if (qgetenv("CI") == "true")
            FAIL() << "no CUPS queue \"PDF-Refusing\" in CI: scripts/cups.sh must set it up";
        GTEST_SKIP() << "no CUPS queue \"PDF-Refusing\": scripts/cups.sh sets it up";
    }
    auto label = MakeLabel(60, 30);
    AddView<TMemoView>(*label, QStringLiteral("Memo1"), 2, 2, 50, 8)->Text = QStringLiteral("x");
    TSheet sheet;
    sheet.Width = 60;
    sheet.Height = 30;
    const TPreparedReport report = Prepare(*label, std::make_shared<TTableSource>(QStringList{}, QList<QStringList>{{}}), sheet);
    // The job goes to a queue that rejects every job. PrintReport must report failure, and the
    // message must name the queue.
    const TOutputResult printed = PrintReport(report, refusing, QStringLiteral("labels"));
    EXPECT_FALSE(printed.Ok);
    EXPECT_TRUE(printed.Error.contains(refusing) && printed.Error.contains(QStringLiteral("failed"))) << printed.Error.toStdString();
}

TEST(Render, ALandscapeStandardSheetPrintsLandscape)
{
    auto label = MakeLabel(80, 50);
    AddView<TMemoView>(*label, QStringLiteral("Memo1"), 2, 2, 70, 8)->Text = QStringLiteral("x");
    TSheet sheet;
    sheet.PaperSize = 9;
    sheet.Landscape = true;
    sheet.Width = 210;
    sheet.Height = 297;
    // The sheet says landscape A4 while Width and Height are given upright. The PDF page must
    // still come out 841 or 842 points wide by 595 points high.
    const TPreparedReport report = Prepare(*label, std::make_shared<TTableSource>(QStringList{}, QList<QStringList>{{}}), sheet);
    const QString pdf = TTestEnvironment::TempFolder() + QStringLiteral("/landscape.pdf");
    ASSERT_TRUE(ExportPdf(report, pdf).Ok);
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12](\\.\\d+)? x 595")))) << info.toStdString();
}

TEST(Render, LongRunsPaintedSideBySideKeepTheirPagesInOrder)
{
    // 400 labels, 10 to an A4 sheet: the PDF is painted in parts on all
    // cores and joined, the images are written by several workers.
    TSheet sheet;
    auto label = FurnitureLabel(sheet);
    QList<QStringList> rows;
    QStringList expected;
    for (int i = 0; i < 400; ++i) {
        rows.append({QStringLiteral("P-%1").arg(i + 1)});
        expected.append(QStringLiteral("Деталь P-%1").arg(i + 1));
    }
    const TPreparedReport report = Prepare(*label, std::make_shared<TTableSource>(QStringList{QStringLiteral("N")}, rows), sheet);
    // 400 rows at ten labels a sheet make 40 pages.
    ASSERT_EQ(report.PageCount(), 40);
    const QString folder = TTestEnvironment::TempFolder();
    const QString pdf = folder + QStringLiteral("/run.pdf");
    int lastProgress = 0;
    // The callback's done must never exceed total, and the last value seen must be 40, meaning
    // every page was reported.
    const TOutputResult written = ExportPdf(report, pdf, QStringLiteral("labels"), [&lastProgress](int done, int total) {
        EXPECT_LE(done, total);
        lastProgress = done;
        return true;
    });
    ASSERT_TRUE(written.Ok) << written.Error.toStdString();
    EXPECT_EQ(lastProgress, 40);
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+40")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+labels")))) << info.toStdString();
    QStringList found;
    // (pdftotext starts each page with a form feed)
    for (const QString& line : RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).remove(u'\f').split(u'\n')) {
        if (line.startsWith(QStringLiteral("Деталь ")))
            found.append(line.trimmed());
    }
    EXPECT_EQ(found.join(u'|').toStdString(), expected.join(u'|').toStdString());
    // Labels run in order, ten to a page, so page N ends with P-10N. That gives P-10, P-210 and
    // P-400 for the three sampled pages.
    for (int page : {1, 21, 40}) {
        const QString png = folder + QStringLiteral("/pdf-page%1").arg(page);
        RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                             QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), pdf, png});
        const QString decoded = RunTool(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png + QStringLiteral(".png")});
        EXPECT_TRUE(decoded.split(u'\n').contains(QStringLiteral("P-%1").arg(page * 10))) << "page " << page << ": " << decoded.toStdString();
    }

    // Images: every page under its own number, pixel for pixel what a run
    // of that page alone gives.
    const TOutputResult images = ExportImages(report, folder + QStringLiteral("/images"), QStringLiteral("label"),
                                              QStringLiteral(".png"), 150, true);
    ASSERT_TRUE(images.Ok) << images.Error.toStdString();
    ASSERT_EQ(images.Files.size(), 40);
    EXPECT_TRUE(images.Files[39].endsWith(QStringLiteral("/label.40.png")));
    // rows.mid(390) is the last ten rows, which on their own fill a single page with the same
    // labels as page 40 of the long run.
    const TPreparedReport lastPage =
        Prepare(*label, std::make_shared<TTableSource>(QStringList{QStringLiteral("N")}, rows.mid(390)), sheet);
    const TOutputResult alone = ExportImages(lastPage, folder + QStringLiteral("/alone"), QStringLiteral("label"),
                                             QStringLiteral(".png"), 150, true);
    ASSERT_TRUE(alone.Ok);
    // QImage equality compares every pixel, so page 40 written during the parallel run must match
    // the single-page run exactly.
    EXPECT_EQ(QImage(images.Files[39]), QImage(alone.Files.front()));
}

// A run with a large picture per label keeps only what its budget holds,
// the least recently used going first; a picture still kept is not read
// again (its file is gone by then).
TEST(Render, ThePictureCacheKeepsTheRecentlyUsedWithinItsBudget)
{
    const QString folder = TTestEnvironment::TempFolder();
    QStringList files;
    for (int i = 0; i < 6; ++i) {
        QImage image(400, 400, QImage::Format_ARGB32); // 625 KB decoded
        image.fill(QColor(40 * i, 0, 0));
        files.append(folder + QStringLiteral("/p%1.png").arg(i));
        ASSERT_TRUE(image.save(files.back()));
    }
    // A 2 MiB budget, 2 097 152 bytes, holds three 640 000-byte pictures but not four.
    TPictureCache cache(qsizetype(2) << 20);
    for (int i = 0; i < 3; ++i)
        ASSERT_FALSE(cache.FromFile(files[i]).isNull());
    ASSERT_FALSE(cache.FromFile(files[0]).isNull()); // 0 is the most recent now
    ASSERT_FALSE(cache.FromFile(files[3]).isNull()); // 1 goes
    EXPECT_LE(cache.KeptBytes(), qsizetype(2) << 20);
    // Once the files are deleted, only pictures still in the cache can be returned.
    for (const QString& file : files)
        QFile::remove(file);
    EXPECT_FALSE(cache.FromFile(files[0]).isNull()) << "kept";
    EXPECT_FALSE(cache.FromFile(files[3]).isNull()) << "kept";
    EXPECT_TRUE(cache.FromFile(files[1]).isNull()) << "let go, and its file is gone";
    // Picture 2 is still kept, and its pixel has the colour it was saved with: red of 40 × 2 = 80.
    EXPECT_EQ(cache.FromFile(files[2]).pixel(0, 0), QColor(80, 0, 0).rgb());
}

// A page of its own size (a roll's label) is exactly that size in the PDF,
// not the whole points Qt's writer gives (58 x 40 mm came out 164 x 113
// pt), and the label fills it to every edge: one page written whole, or
// many painted in parts and joined. A standard paper keeps its size.
TEST(Render, ARollPageIsExactlyTheLabelsSize)
{
    struct Case
    {
        double Width, Height; // mm
        int Labels;
        int PaperSize;
        // These are the expected PDF page sizes in points, compared within 0.01. For example, 58
        // mm is 58 × 72 / 25.4 = 164.41 pt, and 150 mm is 425.20 pt.
        double PageWidthPt, PageHeightPt;
    };
    const Case cases[] = {
        {58, 40, 1, 256, 164.41, 113.39},    // one page
        {58, 40, 40, 256, 164.41, 113.39},   // in parts, joined
        {100, 150, 3, 256, 283.46, 425.2},
        {80, 50, 1, 9, 595, 842},            // A4 as its name has it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height << ", " << c.Labels << " labels, paper " << c.PaperSize);
        auto label = MakeLabel(c.Width, c.Height);
        auto* ink = AddView<TShapeView>(*label, QStringLiteral("Ink"), 0, 0, c.Width, c.Height);
        ink->FillColor = clBlack;
        TSheet sheet;
        sheet.PaperSize = c.PaperSize;
        // A custom paper takes the label's own size, one label per page, while A4 gets 210 x 297
        // mm.
        sheet.Width = c.PaperSize == 256 ? c.Width : 210;
        sheet.Height = c.PaperSize == 256 ? c.Height : 297;
        QList<QStringList> rows;
        for (int i = 0; i < c.Labels; ++i)
            rows.append(QStringList());
        const TPreparedReport report = Prepare(*label, std::make_shared<TTableSource>(QStringList(), rows), sheet);
        const QString pdf = TTestEnvironment::TempFolder() + QStringLiteral("/exact.pdf");
        const TOutputResult written = ExportPdf(report, pdf);
        ASSERT_TRUE(written.Ok) << written.Error.toStdString();
        // With -f and -l, pdfinfo prints one size line for each page in the range, so every page's
        // size is checked.
        const QString info = RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                                 QString::number(report.PageCount()), pdf});
        static const QRegularExpression size(QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"));
        int pages = 0;
        // pages counts the size lines found, and it must equal the report's page count.
        for (auto match = size.globalMatch(info); match.hasNext(); ++pages) {
            const QRegularExpressionMatch page = match.next();
            EXPECT_NEAR(page.captured(1).toDouble(), c.PageWidthPt, 0.01) << info.toStdString();
            EXPECT_NEAR(page.captured(2).toDouble(), c.PageHeightPt, 0.01) << info.toStdString();
        }
        EXPECT_EQ(pages, report.PageCount());
        // Only roll pages must be filled to the edge; on A4 the label covers only part of the
        // page.
        if (c.PaperSize != 256)
            continue;
        // The label's ink reaches every edge of the last page (the last
        // pixel across and down holds a part of a pixel's width of it).
        const QString png = TTestEnvironment::TempFolder() + QStringLiteral("/exact");
        // The last page is rendered at 300 dpi. Its ink box must start at the top-left pixel and
        // end within one pixel of the right and bottom edges, where the label covers only part of
        // a pixel.
        RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                             QStringLiteral("-f"), QString::number(pages), QStringLiteral("-l"), QString::number(pages), pdf, png});
        const QImage image(png + QStringLiteral(".png"));
        ASSERT_FALSE(image.isNull());
        const QRect box = InkBox(image);
        EXPECT_EQ(box.topLeft(), QPoint(0, 0));
        EXPECT_GE(box.right(), image.width() - 2);
        EXPECT_GE(box.bottom(), image.height() - 2);
    }
}
