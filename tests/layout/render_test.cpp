#include "layout_fixture.h"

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
    TPreparedReport report;
    report.AddItem(TPrintLayout::Build(label, sheet), std::move(source));
    return report;
}

// The bounding box of the dark pixels of an image.
QRect InkBox(const QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    int left = gray.width(), top = gray.height(), right = -1, bottom = -1;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar* line = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x) {
            if (line[x] < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

TEST(Render, BarcodesDecodeBackToTheirText)
{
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
        const QString column = QStringLiteral("V%1").arg(columns.size());
        auto* barcode = AddView<TBarcodeView>(*label, column, 10, top, c.Kind == QLatin1String("bcCodeQR") ? 25 : 100, 25);
        if (QLatin1String(c.Kind) == QLatin1String("bcCodeQR")) {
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
    const TPreparedReport report = Prepare(*label, std::make_shared<TTableSource>(columns, QList<QStringList>{values}), sheet);
    const QString folder = TTestEnvironment::TempFolder();
    const TOutputResult result = ExportImages(report, folder, QStringLiteral("label"), QStringLiteral(".png"));
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    EXPECT_TRUE(result.Issues.empty());
    const QStringList decoded = RunTool(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"),
                                                               result.Files.front()})
                                    .split(u'\n', Qt::SkipEmptyParts);
    for (const Case& c : cases)
        EXPECT_TRUE(decoded.contains(QString::fromUtf8(c.Decoded))) << c.Kind << " not decoded; got "
                                                                    << decoded.join(u'|').toStdString();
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
    const TPreparedReport report = Prepare(*label, std::make_shared<TTableSource>(
        QStringList{QStringLiteral("Код")}, QList<QStringList>{{QStringLiteral("46012A")}}), sheet);
    const QString folder = TTestEnvironment::TempFolder();
    const TOutputResult result = ExportImages(report, folder, QStringLiteral("label"), QStringLiteral(".png"), 300, false);
    ASSERT_TRUE(result.Ok);
    ASSERT_EQ(result.Issues.size(), 1u);
    EXPECT_EQ(result.Issues[0].ObjectName, QStringLiteral("BarCode1"));
    const QImage image(result.Files.front());
    // The middle of the barcode's box, where the two diagonals cross.
    const QColor mark = image.pixelColor(qRound(27 / 25.4 * 300), qRound(12 / 25.4 * 300));
    EXPECT_GT(mark.red(), 200);
    EXPECT_LT(mark.green(), 100) << "the error mark crosses the barcode's box";
}

TEST(Render, PdfHoldsTheCyrillicTextOfTheLabels)
{
    auto label = MakeLabel(80, 50);
    auto* memo = AddView<TMemoView>(*label, QStringLiteral("Memo1"), 2, 2, 76, 8);
    memo->Text = QStringLiteral("Заказ № [ORDER] [Нет]");
    auto* second = AddView<TMemoView>(*label, QStringLiteral("Memo2"), 2, 12, 76, 8);
    second->Text = QStringLiteral("Материал: [MATERIAL]");
    second->ParentFont = false;
    second->Font.Height = -16;
    second->Font.Style = 1;
    TSheet sheet;
    sheet.MarginLeft = sheet.MarginTop = sheet.MarginRight = sheet.MarginBottom = 10;
    QList<QStringList> rows;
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
    const int dpis[2] = {96, 600};
    for (int i = 0; i < 2; ++i) {
        const TOutputResult result = ExportImages(report, folder, QStringLiteral("dpi%1").arg(dpis[i]),
                                                  QStringLiteral(".png"), dpis[i], false);
        ASSERT_TRUE(result.Ok);
        const QRect ink = InkBox(QImage(result.Files.front()));
        const double toMm = 25.4 / dpis[i];
        boxes[i] = QRectF(ink.left() * toMm, ink.top() * toMm, ink.width() * toMm, ink.height() * toMm);
    }
    EXPECT_NEAR(boxes[0].left(), 5, 0.6);
    EXPECT_NEAR(boxes[1].left(), 5, 0.3);
    EXPECT_NEAR(boxes[0].width(), boxes[1].width(), 0.6);
    EXPECT_NEAR(boxes[0].height(), boxes[1].height(), 0.6);
    EXPECT_NEAR(boxes[1].bottom(), 25.3, 0.4);
}

TEST(Render, ImageFilesAreNamedByPageAndHoldTheirExtensionsFormat)
{
    auto label = MakeLabel(100, 140);
    AddView<TMemoView>(*label, QStringLiteral("Memo1"), 2, 2, 90, 10)->Text = QStringLiteral("[N]");
    TSheet sheet;
    sheet.Width = 100;
    sheet.Height = 140;
    const TPreparedReport report = Prepare(*label, std::make_shared<TTableSource>(
        QStringList{QStringLiteral("N")}, QList<QStringList>{{"1"}, {"2"}}), sheet);
    struct Case { const char* Extension; QByteArray Magic; };
    const Case cases[] = {
        {".png", "\x89PNG"}, {".jpg", "\xFF\xD8"}, {".jpeg", "\xFF\xD8"}, {".tif", "II*"},
        {".bmp", "BM"}, {".xyz", "BM"},
    };
    const QString folder = TTestEnvironment::TempFolder();
    for (const Case& c : cases) {
        const TOutputResult result = ExportImages(report, folder, QStringLiteral("label"), QString::fromLatin1(c.Extension));
        ASSERT_TRUE(result.Ok) << c.Extension << ": " << result.Error.toStdString();
        ASSERT_EQ(result.Files.size(), 2);
        EXPECT_EQ(result.Files[1], folder + QStringLiteral("/label.2") + QString::fromLatin1(c.Extension));
        EXPECT_TRUE(ReadTestFile(result.Files[0]).startsWith(c.Magic)) << c.Extension;
        const QImage image(result.Files[0]);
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
    ASSERT_EQ(report.PageCount(), 3);
    const TOutputResult result = ExportImages(report, TTestEnvironment::TempFolder(), QStringLiteral("label"),
                                              QStringLiteral(".png"), 96, false);
    ASSERT_TRUE(result.Ok);
    const QPoint middle(qRound(MmToUnits(15)), qRound(MmToUnits(15)));
    EXPECT_EQ(QImage(result.Files[0]).pixelColor(middle), QColor(Qt::red));
    EXPECT_EQ(QImage(result.Files[1]).pixelColor(middle), QColor(Qt::white));
    EXPECT_EQ(QImage(result.Files[2]).pixelColor(middle), QColor(Qt::red));
}
