/*
 * Checks the label-printer path from a prepared report to a printer job. ZPL and TSPL jobs at
 * several resolutions are exported, decoded back into dot pictures and compared with the pages
 * that PaintPageDots paints. Barcodes are read with zbar and their bar widths measured in dots,
 * while printer settings, copies and calibration are checked in the job's bytes. Pattern builds
 * test pictures and Runs measures dark runs along a row. SnapModule and MinModuleDots are checked
 * directly against worked cases, and the driver path by rasterising an exported PDF with pdftoppm.
 */
#include "label_printer_fixture.h"

#include "layout/barcode_paint.h"
#include "layout/test_label.h"
#include "support/tools.h"
#include "support/zbar_reader.h"

#include <QBuffer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace layout;

namespace {

struct TLanguageCase
{
    TPrinterLanguage Language;
    int Dpi;
    const char* Name;
};

// Covers both languages, each at 203 dpi and at one higher resolution; every test that loops over
// languages uses this list.
const TLanguageCase kLanguages[] = {
    {TPrinterLanguage::Zpl, 203, "ZPL 203"},
    {TPrinterLanguage::Zpl, 300, "ZPL 300"},
    {TPrinterLanguage::Tspl, 203, "TSPL 203"},
    {TPrinterLanguage::Tspl, 600, "TSPL 600"},
};

// The pictures the program paints for the report's pages.
std::vector<TDotPicture> PaintedPages(const TPreparedReport& report, const TDotGrid& grid)
{
    std::vector<TDotPicture> pages;
    TRenderContext context;
    // The same context and canvas are reused for every page.
    QImage canvas;
    for (int page = 0; page < report.PageCount(); ++page)
        pages.push_back(PaintPageDots(report, page, grid, context, canvas));
    return pages;
}

// The widths of the black and white runs of a row between its first and
// last black dot.
std::vector<int> Runs(const QImage& image, int y)
{
    std::vector<int> runs;
    // The first pass finds the first and last dark dot, where a grey value below 128 counts as
    // dark.
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (qGray(image.pixel(x, y)) < 128) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    // A row with no dark dot gives no runs.
    if (first < 0)
        return runs;
    // Runs start black because the first counted dot is black. For example, a row dark at 2, 3 and
    // 5 gives runs of 2, 1 and 1.
    bool black = true;
    int run = 0;
    for (int x = first; x <= last; ++x) {
        const bool dot = qGray(image.pixel(x, y)) < 128;
        if (dot == black) {
            ++run;
        } else {
            runs.push_back(run);
            black = dot;
            run = 1;
        }
    }
    runs.push_back(run);
    return runs;
}

TDotPicture Pattern(int width, int height, int kind)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    // A fixed seed makes the noise pattern repeat from run to run.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool black = false;
            switch (kind) {
            case 1: black = true; break;                              // all black
            case 2: black = (x / 3) % 2 == 0; break;                  // bars, rows alike
            case 3: black = random.bounded(2) == 1; break;            // noise
            case 4: black = x >= width - 9 || (y % 5 == 0 && x < 40); break; // black row ends, some runs
            case 5: black = x < 450 && y > 2; break;                  // runs longer than 400
            default: break;                                           // all white
            }
            if (black)
                image.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    return TDotPicture::FromImage(image);
}

} // namespace

TEST(LabelPrinter, JobsReadBackToThePagesPictures)
{
    const auto label = PartLabel();
    // The three rows differ, so the job has three labels, each with a quantity of one.
    const TPreparedReport report = PrepareRoll(*label, PartColumns(), {PartRow(1), PartRow(2), PartRow(3)});
    for (const TLanguageCase& c : kLanguages) {
        SCOPED_TRACE(c.Name);
        const TLabelPrinterSetup setup = PrinterSetup(c.Language, c.Dpi);
        TOutputResult result;
        const TDecodedJob job = Decode(JobBytes(report, setup, &result), setup);
        ASSERT_TRUE(result.Ok) << result.Error.toStdString();
        ASSERT_TRUE(job.Error.isEmpty()) << job.Error.toStdString();
        TDotGrid grid;
        grid.Dpi = c.Dpi;
        // The pages are painted at the job's resolution so the decoded pictures can be compared
        // with them dot for dot.
        const std::vector<TDotPicture> painted = PaintedPages(report, grid);
        ASSERT_EQ(job.Labels.size(), painted.size());
        for (size_t i = 0; i < painted.size(); ++i) {
            EXPECT_EQ(job.Labels[i].Quantity, 1);
            const TDotPicture decoded = TDotPicture::FromImage(job.Labels[i].Picture);
            EXPECT_EQ(decoded.Width, painted[i].Width);
            EXPECT_EQ(decoded.Height, painted[i].Height);
            EXPECT_TRUE(decoded == painted[i]) << "label " << i;
        }
        // 58 x 40 mm at the printer's resolution.
        EXPECT_EQ(painted[0].Width, qRound(58 / 25.4 * c.Dpi));
        EXPECT_EQ(painted[0].Height, qRound(40 / 25.4 * c.Dpi));
        // Each label is a picture of its own.
        EXPECT_FALSE(painted[0] == painted[1]);
    }
}

TEST(LabelPrinter, ZplGraphicsReadBackInBothForms)
{
    // Each case gives a width, a height and a Pattern kind. The widths 101, 203 and 77 are not
    // multiples of eight, 960 x 12 of kind 5 has runs over 400 dots, and 8 x 1 is the smallest
    // case.
    const struct { int Width, Height, Kind; } cases[] = {
        {464, 320, 0}, {464, 320, 1}, {101, 40, 2}, {203, 61, 3}, {77, 33, 4}, {960, 12, 5}, {8, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << " kind " << c.Kind);
        const TDotPicture picture = Pattern(c.Width, c.Height, c.Kind);
        QString error;
        // The compressed hex form must decode to exactly the same bits.
        const QByteArray hex = ZplCompressedHex(picture);
        EXPECT_EQ(DecodeZplHex(hex, picture.BytesPerRow, static_cast<int>(picture.Bits.size()), &error), picture.Bits)
            << error.toStdString();
        // The :Z64: form, as a whole format.
        const QByteArray total = QByteArray::number(picture.Bits.size());
        const QByteArray format = "^XA^PW" + QByteArray::number(c.Width) + "^LL" + QByteArray::number(c.Height) +
                                  "^FO0,0^GFA," + total + ',' + total + ',' + QByteArray::number(picture.BytesPerRow) +
                                  ',' + ZplZ64(picture) + "^FS^XZ";
        const TDecodedJob job = DecodeZpl(format);
        ASSERT_TRUE(job.Error.isEmpty()) << job.Error.toStdString();
        ASSERT_EQ(job.Labels.size(), 1u);
        EXPECT_TRUE(TDotPicture::FromImage(job.Labels[0].Picture) == picture);
    }
    // A blank label is a comma and a colon a row.
    const TDotPicture blank = Pattern(464, 320, 0);
    // For 464 x 320, the first all-white row is the comma and each of the other 319 rows is a
    // colon repeating the row before.
    EXPECT_EQ(ZplCompressedHex(blank), "," + QByteArray(319, ':'));
    // A damaged :Z64: field is noticed by its CRC.
    QByteArray z64 = ZplZ64(Pattern(64, 8, 3));
    // Index 8 lies past the :Z64: prefix, inside the encoded body. Swapping A and B keeps the text
    // valid base64, so only the CRC can catch the change.
    z64[8] = z64[8] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(DecodeZpl("^XA^PW64^LL8^FO0,0^GFA,64,64,8," + z64 + "^FS^XZ").Error.isEmpty());
}

TEST(LabelPrinter, EveryBarcodeDecodesAtThePrintersDots)
{
    struct TCase
    {
        const char* Kind;
        const char* Text;
        bool TwoDimensional;
        const char* Decoded; // nothing: zbar does not read the kind
    };
    const TCase cases[] = {
        {"bcCode128", "ZAKAZ-103-12", false, "ZAKAZ-103-12"},
        {"bcCodeEAN13", "460123456789", false, "4601234567893"},
        {"bcCodeEAN8", "9638507", false, "96385074"},
        {"bcCode39", "ABC-123", false, "ABC-123"},
        {"bcCode93", "PART93", false, "PART93"},
        {"bcCode_2_5_interleaved", "12345670", false, "12345670"},
        {"bcCodeCodabar", "A40156B", false, "A40156B"},
        {"bcCodeUPC_A", "01234567890", false, "012345678905"},
        {"bcCodeQR", "Щит 600x400", true, "Щит 600x400"},
        {"bcCodeDataMatrix", "P-1001", true, nullptr},
        {"bcCodePDF417", "P-1001", true, nullptr},
    };
    for (const TLanguageCase& language : kLanguages) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << language.Name << " " << c.Kind);
            auto label = MakeLabel(58, 40);
            // The constructor flag makes the view two-dimensional. A 2D code gets a 30 mm square
            // and a 1D code a 52 x 20 mm box, both starting 3 mm in.
            auto barcode = std::make_unique<TBarcodeView>(c.TwoDimensional);
            barcode->Name = QStringLiteral("BarCode1");
            barcode->Left = MmToUnits(3);
            barcode->Top = MmToUnits(3);
            barcode->Width = MmToUnits(c.TwoDimensional ? 30 : 52);
            barcode->Height = MmToUnits(c.TwoDimensional ? 30 : 20);
            barcode->BarType = QString::fromLatin1(c.Kind);
            barcode->Expression = QStringLiteral("[N]");
            // Only the EAN-13 case asks for a computed checksum.
            barcode->CalcCheckSum = QByteArray(c.Kind) == "bcCodeEAN13";
            barcode->AutoSize = false;
            barcode->ShowText = false;
            label->FirstReportPage()->AddChild(std::move(barcode));
            const TPreparedReport report =
                PrepareRoll(*label, {QStringLiteral("N")}, {{QString::fromUtf8(c.Text)}});
            const TLabelPrinterSetup setup = PrinterSetup(language.Language, language.Dpi);
            const TDecodedJob job = Decode(JobBytes(report, setup), setup);
            ASSERT_TRUE(job.Error.isEmpty()) << job.Error.toStdString();
            ASSERT_EQ(job.Labels.size(), 1u);
            const QImage& picture = job.Labels[0].Picture;
            // DataMatrix and PDF417 are only checked for whole-dot modules.
            if (c.Decoded) {
                EXPECT_TRUE(ZbarDecode(picture).contains(QString::fromUtf8(c.Decoded)))
                    << ZbarDecode(picture).join(u'|').toStdString();
            }
            // Every bar and space (every module run of a 2D code) is a
            // whole multiple of the narrowest, and that is whole dots.
            // A row through the bars; every row of a 2D code.
            std::vector<int> runs = Runs(picture, qRound(language.Dpi / 25.4 * 8));
            for (int y = 0; c.TwoDimensional && y < picture.height(); ++y) {
                const std::vector<int> row = Runs(picture, y);
                runs.insert(runs.end(), row.begin(), row.end());
            }
            ASSERT_GT(runs.size(), 5u);
            // The narrowest run is taken as the module, so every other run must be an exact
            // multiple of it.
            const int module = *std::min_element(runs.begin(), runs.end());
            for (int run : runs)
                EXPECT_EQ(run % module, 0) << "run " << run << " of module " << module;
            if (!c.TwoDimensional) {
                // For 1D codes only, the module must not fall below the printer's minimum, which
                // is 2 dots at 203 dpi.
                EXPECT_GE(module, MinModuleDots(25.4 / language.Dpi, false));
            }
        }
    }
}

TEST(LabelPrinter, ModulesSnapToWholeDotsInsideTheirBox)
{
    // Each case gives the code's module count, the box width in dots, the module as designed in
    // dots and the minimum dots, plus the alignment. It then gives the expected module in dots and
    // the left offset.
    const struct
    {
        double Modules, BoxDots, DesignedDots;
        int MinDots;
        const char* Align;
        int Dots, Left;
    } cases[] = {
        // A code filling its box takes the largest whole module that fits.
        {145, 430, 430.0 / 145, 2, "haLeft", 2, 0},
        {100, 430, 4.3, 2, "haCenter", 4, 15},
        {100, 430, 4.3, 2, "haRight", 4, 30},
        // A code drawn smaller than its box keeps its designed module.
        {100, 1000, 2.08, 2, "haLeft", 2, 0},
        {100, 1000, 3.6, 2, "haLeft", 4, 0},
        // Never below the narrowest a scanner reads, even when too wide.
        {145, 200, 1.3, 2, "haLeft", 2, 0},
        {21, 100, 4.76, 1, "haLeft", 4, 0},
    };
    for (const auto& c : cases) {
        // For 100 modules in 430 dots, 4 dots give 400 with 30 spare, which puts the left edge at
        // 15 when centred and 30 when right-aligned. For 145 modules in 430 dots, 2.97 becomes 2.
        // For 21 modules in 100 dots, 4 is chosen, since 5 would need 105. For 145 modules in 200
        // dots, the result stays at the minimum of 2 although 290 overflows the box.
        const TDotModule module = SnapModule(c.Modules, c.BoxDots, c.DesignedDots, c.MinDots, QString::fromLatin1(c.Align));
        EXPECT_EQ(module.Dots, c.Dots) << c.Modules << " in " << c.BoxDots;
        EXPECT_EQ(module.LeftDots, c.Left) << c.Modules << " in " << c.BoxDots;
    }
    // The arguments are the dot size in mm and the 2D flag; only the 1D case at 203 dpi needs two
    // dots.
    EXPECT_EQ(MinModuleDots(25.4 / 203, false), 2);
    EXPECT_EQ(MinModuleDots(25.4 / 300, false), 1);
    EXPECT_EQ(MinModuleDots(25.4 / 600, false), 1);
    EXPECT_EQ(MinModuleDots(25.4 / 203, true), 1);
}

TEST(LabelPrinter, CopiesArriveAsQuantities)
{
    const auto label = PartLabel();
    const TPreparedReport report =
        PrepareRoll(*label, PartColumns(), {PartRow(1), PartRow(1), PartRow(1), PartRow(2), PartRow(1), PartRow(1)});
    for (TPrinterLanguage language : {TPrinterLanguage::Zpl, TPrinterLanguage::Tspl}) {
        const TLabelPrinterSetup setup = PrinterSetup(language);
        const QByteArray bytes = JobBytes(report, setup);
        const TDecodedJob job = Decode(bytes, setup);
        ASSERT_TRUE(job.Error.isEmpty()) << job.Error.toStdString();
        ASSERT_EQ(job.Labels.size(), 3u);
        EXPECT_EQ(job.Labels[0].Quantity, 3);
        EXPECT_EQ(job.Labels[1].Quantity, 1);
        EXPECT_EQ(job.Labels[2].Quantity, 2);
        EXPECT_EQ(job.Labels[0].Picture, job.Labels[2].Picture);
        EXPECT_NE(job.Labels[0].Picture, job.Labels[1].Picture);
        // The count reaches the printer as ZPL's ^PQ or as the second number of TSPL's PRINT.
        EXPECT_TRUE(bytes.contains(language == TPrinterLanguage::Zpl ? "^PQ3^XZ" : "PRINT 1,3\r\n"));
    }
}

TEST(LabelPrinter, SettingsBecomeThePrintersCommands)
{
    struct TCase
    {
        TLabelMedia Media;
        TAfterLabel After;
        int CutEvery, Darkness, Speed;
        const char* Zpl;
        const char* Tspl;
    };
    const TCase cases[] = {
        {TLabelMedia::Gap, TAfterLabel::TearOff, 1, -1, 0, "^XA^MNY^MMT^LH", "GAP 3.0 mm,0 mm\r\nSET PEEL OFF\r\nSET CUTTER OFF\r\nSET TEAR ON"},
        {TLabelMedia::BlackMark, TAfterLabel::Peel, 1, 20, 4, "~SD20\n^XA^MNM^MMP^PR4^LH", "BLINE 3.0 mm,0 mm\r\nDENSITY 20\r\nSPEED 4\r\nSET CUTTER OFF\r\nSET PEEL ON"},
        {TLabelMedia::Continuous, TAfterLabel::Cut, 5, 8, 0, "~SD08\n^XA^MNN^MMC^LH", "GAP 0,0\r\nDENSITY 8\r\nSET PEEL OFF\r\nSET CUTTER 5"},
    };
    const auto label = PartLabel();
    const TPreparedReport report = PrepareRoll(*label, PartColumns(), {PartRow(1)});
    for (const TCase& c : cases) {
        for (TPrinterLanguage language : {TPrinterLanguage::Zpl, TPrinterLanguage::Tspl}) {
            TLabelPrinterSetup setup = PrinterSetup(language);
            setup.Media = c.Media;
            setup.After = c.After;
            setup.CutEvery = c.CutEvery;
            setup.Darkness = c.Darkness;
            setup.Speed = c.Speed;
            const QByteArray bytes = JobBytes(report, setup);
            EXPECT_TRUE(bytes.contains(language == TPrinterLanguage::Zpl ? c.Zpl : c.Tspl))
                << bytes.left(200).toStdString();
        }
    }
    // ZPL cuts every N among a label's copies.
    TLabelPrinterSetup setup = PrinterSetup(TPrinterLanguage::Zpl);
    setup.After = TAfterLabel::Cut;
    setup.CutEvery = 5;
    // With cutting on, ZPL's quantity command for the single label also carries the cut interval
    // of 5.
    EXPECT_TRUE(JobBytes(report, setup).contains("^PQ1,5,0,Y^XZ"));
}

TEST(LabelPrinter, CalibrationBecomesTheLabelHome)
{
    struct TCase
    {
        TPrinterLanguage Language;
        double OffsetX, OffsetY;
        int HomeX, HomeY;
        int MovedX, MovedY; // dots the picture's content moves
    };
    // Offsets are in mm: at 203 dpi, 2 mm is 16 dots and 1 mm is 8. Positive offsets become the
    // home and leave the picture unchanged. With negative offsets, ZPL keeps the home at 0,0 and
    // moves the content instead, while TSPL moves the content only in X and sets the home's Y to
    // -8.
    const TCase cases[] = {
        {TPrinterLanguage::Zpl, 2, 1, 16, 8, 0, 0},
        {TPrinterLanguage::Zpl, -2, -1, 0, 0, -16, -8},
        {TPrinterLanguage::Tspl, 2, 1, 16, 8, 0, 0},
        {TPrinterLanguage::Tspl, -2, -1, 0, -8, -16, 0},
    };
    const auto label = PartLabel();
    const TPreparedReport report = PrepareRoll(*label, PartColumns(), {PartRow(1)});
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.OffsetX << ", " << c.OffsetY);
        const TLabelPrinterSetup setup = PrinterSetup(c.Language);
        TPrintCalibration calibration;
        calibration.OffsetX = c.OffsetX;
        calibration.OffsetY = c.OffsetY;
        TDotGrid grid;
        TLabelHome home;
        // PlaceOnDots computes the home directly, without writing a job.
        PlaceOnDots(setup, calibration, grid, home);
        EXPECT_EQ(home.X, c.HomeX);
        EXPECT_EQ(home.Y, c.HomeY);

        QByteArray bytes;
        // Collects the job in memory so that WriteLabelJob, which takes a calibration, can be
        // decoded without a file; every call reports success.
        class TBufferSink : public TRawSink
        {
        public:
            explicit TBufferSink(QByteArray& bytes) : FBytes(bytes) {}
            bool Open(const QString&) override { return true; }
            bool Write(const QByteArray& bytes) override { FBytes += bytes; return true; }
            bool Close() override { return true; }
            void Abort() override {}
            QByteArray& FBytes;
        } sink(bytes);
        ASSERT_TRUE(WriteLabelJob(report, setup, calibration, sink, QStringLiteral("t")).Ok);
        const TDecodedJob job = Decode(bytes, setup);
        ASSERT_EQ(job.Labels.size(), 1u);
        EXPECT_EQ(job.Labels[0].HomeX, c.HomeX);
        EXPECT_EQ(job.Labels[0].HomeY, c.HomeY);
        // The same label exported without calibration is the reference for how far the content
        // moved.
        const TDecodedJob plain = Decode(JobBytes(report, setup), setup);
        // The text's first dots, with and without the calibration.
        auto firstInk = [](const QImage& image) {
            QPoint found(-1, -1);
            for (int y = 0; y < image.height() && found.y() < 0; ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < 128) {
                        found = QPoint(x, y);
                        break;
                    }
            int left = image.width();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < left; ++x)
                    if (qGray(image.pixel(x, y)) < 128)
                        left = x;
            return QPoint(left, found.y());
        };
        EXPECT_EQ(firstInk(job.Labels[0].Picture) - firstInk(plain.Labels[0].Picture), QPoint(c.MovedX, c.MovedY));
    }
}

TEST(LabelPrinter, PicturesAreDitheredNotThresholded)
{
    // A mid-grey picture: black by a threshold, half the dots dithered.
    QImage grey(40, 40, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    grey.save(&buffer, "PNG");
    auto label = MakeLabel(58, 40);
    auto* picture = AddView<TPictureView>(*label, QStringLiteral("Picture1"), 10, 10, 20, 20);
    picture->PictureData = png;
    picture->KeepAspectRatio = false;
    const TPreparedReport report = PrepareRoll(*label, {QStringLiteral("N")}, {{QStringLiteral("1")}});
    const std::vector<TDotPicture> pages = PaintedPages(report, TDotGrid());
    ASSERT_EQ(pages.size(), 1u);
    // The sample stays 2 mm inside the picture's 10 to 30 mm box to avoid its edges: at 203 dpi
    // that is dots 96 to 224, a 128-dot square.
    const int from = qRound(12 / 25.4 * 203);
    const int to = qRound(28 / 25.4 * 203);
    int black = 0;
    for (int y = from; y < to; ++y)
        for (int x = from; x < to; ++x)
            black += pages[0].Dot(x, y);
    const double share = double(black) / ((to - from) * (to - from));
    // A threshold would make this region all black or all white; a share between 40 and 60 percent
    // shows the picture was dithered.
    EXPECT_GT(share, 0.4);
    EXPECT_LT(share, 0.6);
}

TEST(LabelPrinter, DriverPathPutsBarcodesOnTheDriversDots)
{
    // A PDF for a 203-dpi driver, rasterised at 203 dpi as the driver
    // does: every bar and space whole dots of at least two.
    auto label = MakeLabel(58, 40);
    auto* barcode = AddView<TBarcodeView>(*label, QStringLiteral("BarCode1"), 3, 3, 52, 20);
    barcode->BarType = QStringLiteral("bcCode128");
    barcode->Expression = QStringLiteral("[N]");
    barcode->AutoSize = false;
    barcode->ShowText = false;
    const TPreparedReport report = PrepareRoll(*label, {QStringLiteral("N")}, {{QStringLiteral("ZAKAZ-103-12")}});
    const QString folder = TTestEnvironment::TempFolder();
    // 0 exports without snapping, while 203 snaps the code to a 203-dpi driver's dots.
    for (int snapped : {0, 203}) {
        SCOPED_TRACE(snapped);
        const QString pdf = folder + QStringLiteral("/driver%1.pdf").arg(snapped);
        ASSERT_TRUE(ExportPdf(report, pdf, QStringLiteral("labels"), {}, snapped).Ok);
        const QString png = folder + QStringLiteral("/driver%1").arg(snapped);
        // Antialiasing is off for both text and vectors, so each pixel comes out fully black or
        // fully white.
        RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("203"), QStringLiteral("-aa"),
                                             QStringLiteral("no"), QStringLiteral("-aaVector"), QStringLiteral("no"),
                                             QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, png});
        const QImage page(png + QStringLiteral(".png"));
        ASSERT_FALSE(page.isNull());
        // A row 10 mm down, which is dot 80, crosses the bars that start 3 mm down.
        const std::vector<int> runs = Runs(page, qRound(203 / 25.4 * 10));
        ASSERT_GT(runs.size(), 20u);
        const int module = *std::min_element(runs.begin(), runs.end());
        const bool whole = std::all_of(runs.begin(), runs.end(), [module](int run) { return run % module == 0; });
        if (snapped) {
            EXPECT_TRUE(whole);
            EXPECT_EQ(module, 2);
            EXPECT_TRUE(ZbarDecode(page).contains(QStringLiteral("ZAKAZ-103-12")));
        } else {
            // The code fills its box: 2.2 dots a module, bars of 2 and 3.
            EXPECT_FALSE(whole);
        }
    }
}

TEST(LabelPrinter, TestLabelShowsItsEdgeAndAReadableCode)
{
    for (const TLanguageCase& c : kLanguages) {
        SCOPED_TRACE(c.Name);
        TTestLabel test;
        test.Printer = QStringLiteral("Zebra ZD420");
        test.Setup = QStringLiteral("ZPL, 203 dpi");
        test.Date = QDate(2026, 12, 14);
        const TPreparedReport report = MakeTestLabel(test);
        const TLabelPrinterSetup setup = PrinterSetup(c.Language, c.Dpi);
        const TDecodedJob job = Decode(JobBytes(report, setup), setup);
        ASSERT_TRUE(job.Error.isEmpty()) << job.Error.toStdString();
        ASSERT_EQ(job.Labels.size(), 1u);
        const QImage& picture = job.Labels[0].Picture;
        EXPECT_EQ(picture.size(), QSize(qRound(58 / 25.4 * c.Dpi), qRound(40 / 25.4 * c.Dpi)));
        // The test code must read at every language and resolution.
        EXPECT_TRUE(ZbarDecode(picture).contains(QStringLiteral("TAVKA-TEST")));
        // The edge runs along the middle of each side.
        const int x = qRound(0.2 / 25.4 * c.Dpi);
        EXPECT_LT(qGray(picture.pixel(x, picture.height() / 2)), 128);
        EXPECT_LT(qGray(picture.pixel(picture.width() / 2, x)), 128);
    }
}
