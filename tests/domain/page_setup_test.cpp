/*
 * Tests TPageSetupModel, the editable form of a page setup. It is built from stored parameters and
 * a label size and keeps every field as text. Accept turns the texts back into parameters, while
 * Refusal names what cannot be accepted. Placed builds a one-page layout from a model and reads
 * back how the print places the labels, so the stock tests can compare a setup with the sheet it
 * came from. Other tests cover the shipped and own stock catalogues, external template files, and
 * how margin tenths survive template writing and reading.
 */
#include "domain/files/localization.h"
#include "domain/templates/label_stocks.h"
#include "domain/templates/page_setup.h"
#include "domain/templates/template_document.h"
#include "layout/layout_objects.h"
#include "layout/print_layout.h"
#include "layout/units.h"
#include "support/test_environment.h"
#include "support/qt_print.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cmath>
#include <string>

namespace {

// A page with the given size code, width, height and orientation, margins of 5, 6, 7 and 8, and a
// dx of 1.5; code 256 is the one the tests treat as the custom size.
TParamTavka Sheet(int size, int width, int height, int orient = 0)
{
    TParamTavka param;
    param.Page.Size = size;
    param.Page.Width = width;
    param.Page.Height = height;
    param.Page.Orient = orient;
    param.Page.Margin = {5, 6, 7, 8};
    param.dx = 1.5;
    return param;
}

// Position of a size code in the model's size list, or -1 when the list lacks it.
int IndexOfCode(const TPageSetupModel& model, int code)
{
    for (size_t i = 0; i < model.Sizes.size(); ++i)
        if (model.Sizes[i].Code == code)
            return static_cast<int>(i);
    return -1;
}

} // namespace

TEST(PageSetup, TheSizeHandlerKeepsWidthAndHeightInStep)
{
    // Code 256 selects the custom entry at index 0; turning it to landscape swaps the typed width
    // and height.
    TPageSetupModel custom(Sheet(256, 100, 50), 80, 50);
    EXPECT_EQ(custom.SizeIndex, 0);
    custom.SetPortrait(false);
    EXPECT_EQ(custom.WidthText, QStringLiteral("50"));
    EXPECT_EQ(custom.HeightText, QStringLiteral("100"));
    custom.SetPortrait(true);
    EXPECT_EQ(custom.WidthText, QStringLiteral("100"));
    EXPECT_EQ(custom.HeightText, QStringLiteral("50"));

    TPageSetupModel a4(Sheet(9, 210, 297), 80, 50);
    ASSERT_EQ(a4.Sizes[static_cast<size_t>(a4.SizeIndex)].Code, 9);
    a4.SetPortrait(false);
    EXPECT_EQ(a4.WidthText, QStringLiteral("297")) << "a standard size turns with the orientation";
    a4.SetPortrait(true);
    a4.ChooseSize(0);
    EXPECT_EQ(a4.WidthText, QStringLiteral("297")) << "choosing the custom size exchanges the fields";
    EXPECT_EQ(a4.HeightText, QStringLiteral("210"));

    const int letter = IndexOfCode(a4, 1);
    ASSERT_GE(letter, 0);
    a4.ChooseSize(letter);
    // This size is 215.9 mm wide; the field shows it with the locale's comma, and Accept rounds it
    // to 216.
    EXPECT_EQ(a4.WidthText, QStringLiteral("215,90")) << "inch sizes show two decimals";
    EXPECT_EQ(a4.Accept().Page.Width, 216) << "stored to the nearest millimetre";

    TPageSetupModel unknown(Sheet(777, 210, 297), 80, 50);
    EXPECT_EQ(unknown.SizeIndex, 0) << "a size the printer lacks shows as custom";
}

TEST(PageSetup, TypingAndWhatOkWrites)
{
    TPageSetupModel model(Sheet(9, 210, 297), 80, 50);
    model.TypeWidth(QStringLiteral("2101"));
    EXPECT_EQ(model.SizeIndex, 0) << "typing a size selects the custom size";

    // FilterKey passes digits and drops letters; with its second argument true, a point becomes
    // the locale's comma, and with it false, a point is dropped and a comma kept.
    EXPECT_EQ(TPageSetupModel::FilterKey(u'7', false), QChar(u'7'));
    EXPECT_TRUE(TPageSetupModel::FilterKey(u'x', false).isNull());
    EXPECT_EQ(TPageSetupModel::FilterKey(u'.', true), QChar(u',')) << "the gaps take the locale's separator";
    EXPECT_TRUE(TPageSetupModel::FilterKey(u'.', false).isNull());
    EXPECT_EQ(TPageSetupModel::FilterKey(u',', false), QChar(u','));

    // Fields that will not parse as they stand: an empty or non-numeric size, an empty left
    // margin, a top margin with spaces inside, a point-separated dx and a letter in dy.
    model.WidthText.clear();
    model.HeightText = QStringLiteral("abc");
    model.MarginLeftText.clear();
    model.MarginTopText = QStringLiteral(" 1 2 ");
    model.DxText = QStringLiteral("2.5");
    model.DyText = QStringLiteral("x");
    model.SetPortrait(false);
    model.WidthText.clear();
    model.HeightText = QStringLiteral("abc");
    // The test expects both the empty and the non-numeric size to come out as 80, spaces to be
    // dropped so " 1 2 " gives 12, an empty margin and an unreadable dy to become 0, the point to
    // be read as a separator, and the untouched bottom margin to stay 8.
    const TParamTavka accepted = model.Accept();
    EXPECT_EQ(accepted.Page.Orient, 1);
    EXPECT_EQ(accepted.Page.Size, 256);
    EXPECT_EQ(accepted.Page.Width, 80);
    EXPECT_EQ(accepted.Page.Height, 80);
    EXPECT_EQ(accepted.Page.Margin.Left, 0);
    EXPECT_EQ(accepted.Page.Margin.Top, 12);
    EXPECT_EQ(accepted.Page.Margin.Bottom, 8);
    EXPECT_DOUBLE_EQ(accepted.dx, 2.5);
    EXPECT_DOUBLE_EQ(accepted.dy, 0);
}

TEST(PageSetup, GapsThatStackLabelsAndAbsurdSizesAreRefused)
{
    TPageSetupModel model(Sheet(9, 210, 297), 80, 50);
    struct Case { const char* Field; const char* Value; bool Refused; };
    // A dx of -80 or -90 and a dy of -50 are refused while -2 and -49,5 are accepted, the refused
    // ones matching or passing the 80 × 50 given to the constructor; a width of 10001, a margin of
    // -20000 and a label of 0, of no number or wider than the 210 mm page are refused too.
    const Case cases[] = {
        {"dx", "-2", false}, {"dx", "-80", true}, {"dx", "-90", true}, {"dy", "-49,5", false},
        {"dy", "-50", true}, {"width", "10001", true}, {"margin", "-20000", true}, {"width", "9999", false},
        {"label", "58", false}, {"label", "0", true}, {"label", "abc", true}, {"label", "211", true},
    };
    for (const Case& c : cases) {
        // Each case edits a copy, so one case's text does not carry into the next.
        TPageSetupModel edited = model;
        const QString value = QString::fromLatin1(c.Value);
        if (QByteArray(c.Field) == "dx")
            edited.DxText = value;
        else if (QByteArray(c.Field) == "dy")
            edited.DyText = value;
        else if (QByteArray(c.Field) == "width")
            edited.WidthText = value;
        else if (QByteArray(c.Field) == "label")
            edited.LabelWidthText = value;
        else
            edited.MarginLeftText = value;
        EXPECT_EQ(!edited.Refusal().isEmpty(), c.Refused) << c.Field << " " << c.Value;
    }
}

namespace {

// The labels one sheet of a page setup takes, and the distance from the
// first label to the second across and down (mm), as the print places
// them.
struct TPlaced
{
    int PerSheet = 0;
    double PitchX = 0;
    double PitchY = 0;
    int Columns = 0;
    double FirstLeft = 0; // the first label's corner from the paper's
    // The first label's top edge, in mm, taken from the layout's page top margin.
    double FirstTop = 0;
};

// Builds the smallest report the layout needs, a data page and one report page the size of the
// model's label, lays it out on the sheet Accept gives, and reads back the count, columns and
// positions in millimetres.
TPlaced Placed(const TPageSetupModel& model)
{
    layout::TLayoutReport report;
    auto data = std::make_unique<layout::TDataPage>();
    data->Name = QStringLiteral("Data");
    report.Children.push_back(std::move(data));
    auto page = std::make_unique<layout::TReportPage>();
    page->Name = QStringLiteral("Page1");
    page->PaperWidth = model.LabelWidthMm();
    page->PaperHeight = model.LabelHeightMm();
    page->UpdateDimensions();
    report.Children.push_back(std::move(page));
    const auto printLayout = layout::TPrintLayout::Build(report, SheetOf(model.Accept()));
    TPlaced placed;
    placed.PerSheet = layout::TPreparedReport::LabelsPerSheet(*printLayout);
    placed.Columns = printLayout->Columns();
    // Layout positions are in layout units, so dividing by kUnitsPerMm gives millimetres.
    placed.PitchX = (printLayout->ColumnX(1) - printLayout->ColumnX(0)) / layout::kUnitsPerMm;
    placed.PitchY = printLayout->Band().Height / layout::kUnitsPerMm;
    placed.FirstLeft = printLayout->ColumnX(0) / layout::kUnitsPerMm;
    // The top margin is taken as it is, without division, and is compared with a stock's margin in
    // millimetres.
    placed.FirstTop = printLayout->Page().TopMargin;
    return placed;
}

} // namespace

// A page setup whose sheet would take more than 10,000 labels is refused
// (the calibration's test sheet lists every position), counted as the
// print places them.
TEST(PageSetup, SheetsOfMoreThanTenThousandLabelsAreRefused)
{
    struct Case { int Width, Height; const char* LabelWidth; const char* LabelHeight; bool Refused; };
    // Worked numbers: 55 × 214 = 11770 labels is refused, while 55 × 178 = 9790 is accepted; in
    // the last case two columns of ten thousand rows give 20000.
    const Case cases[] = {
        {2000, 2000, "1", "1", true},   // 1 mm labels on a 2 m sheet
        {210, 297, "1", "1", true},
        {210, 297, "2", "1,4", true},  // 55 x 214
        {210, 297, "2", "1,5", false}, // 55 x 178
        {210, 297, "80", "50", false},
        {2100, 10000, "1000", "1", true}, // two columns, ten thousand rows
    };
    for (const Case& c : cases) {
        TPageSetupModel model(Sheet(256, c.Width, c.Height), 80, 50);
        model.LabelWidthText = QString::fromLatin1(c.LabelWidth);
        model.LabelHeightText = QString::fromLatin1(c.LabelHeight);
        const QString refusal = model.Refusal();
        const int perSheet = Placed(model).PerSheet;
        EXPECT_EQ(!refusal.isEmpty(), c.Refused) << c.LabelWidth << " x " << c.LabelHeight << ": " << refusal.toStdString();
        // Refusal and the layout must agree on the count, and the refusal must state both the
        // count and the limit.
        EXPECT_EQ(c.Refused, perSheet > 10000) << perSheet;
        if (c.Refused) {
            EXPECT_TRUE(refusal.contains(QString::number(perSheet)) && refusal.contains(QStringLiteral("10000")))
                << refusal.toStdString();
        }
    }
}

// Every stock the program ships fills the page setup so that a sheet takes
// its columns and rows, a label a pitch from the next as the stock has it.
TEST(LabelStocks, TheShippedStocksPlaceTheirLabelsAsTheSheetHasThem)
{
    std::vector<TLabelStock> stocks;
    QString error;
    ASSERT_TRUE(ReadLabelStocks(QStringLiteral(TAVKA_SOURCE_DIR "/resources/LabelStocks.xml"), stocks, &error)) << error.toStdString();
    ASSERT_GE(stocks.size(), 12u);
    for (const TLabelStock& stock : stocks) {
        SCOPED_TRACE(stock.Name.toStdString());
        // Each stock starts from the document defaults and an 80 × 50 label, so nothing of an
        // earlier stock carries over.
        TPageSetupModel model(TParamTavka::DocumentDefaults(QString()), 80, 50);
        model.ApplyStock(PageSetupOf(stock));
        ASSERT_TRUE(model.Refusal().isEmpty()) << model.Refusal().toStdString();
        const TPlaced placed = Placed(model);
        EXPECT_EQ(placed.PerSheet, stock.Columns * stock.Rows);
        EXPECT_EQ(placed.Columns, stock.Columns);
        // The horizontal pitch is compared only where a second column exists.
        if (stock.Columns > 1) {
            EXPECT_NEAR(placed.PitchX, stock.PitchX, 0.05);
        }
        // Roll stocks skip the vertical pitch and first-label checks; instead, their accepted page
        // width is the label width cut to whole millimetres, and their left margin is 0.
        if (!stock.Roll) {
            EXPECT_NEAR(placed.PitchY, stock.PitchY, 0.05);
            // The first label where the stock has it, to the half of the
            // tenth of a millimetre margins are kept to.
            EXPECT_NEAR(placed.FirstLeft, stock.MarginLeft, 0.05 + 1e-9);
            EXPECT_NEAR(placed.FirstTop, stock.MarginTop, 0.05 + 1e-9);
        }
        EXPECT_NEAR(model.LabelWidthMm(), stock.LabelWidth, 0.3) << "a hair narrower at most";
        // The model must match its own stock and match the first stock only when it is the first,
        // so no other stock is taken for the first.
        EXPECT_TRUE(model.Matches(PageSetupOf(stock))) << "the setup is known as the stock's";
        EXPECT_EQ(model.Matches(PageSetupOf(stocks.front())), &stock == &stocks.front());
        if (stock.Roll) {
            EXPECT_EQ(model.Accept().Page.Width, static_cast<int>(stock.LabelWidth));
            EXPECT_EQ(model.Accept().Page.Margin.Left, 0);
        }
    }

    // Named in the interface language where the file gives a name for it.
    TLocalization::SetLanguage(QStringLiteral("en"));
    std::vector<TLabelStock> english;
    const bool read = ReadLabelStocks(QStringLiteral(TAVKA_SOURCE_DIR "/resources/LabelStocks.xml"), english, &error);
    // The language is set back before the asserts, so a failure cannot leave the tests that follow
    // in English.
    TLocalization::SetLanguage(QStringLiteral("ru"));
    ASSERT_TRUE(read);
    ASSERT_EQ(english.size(), stocks.size());
    const auto named = [](const std::vector<TLabelStock>& list, const QString& name) {
        return std::any_of(list.begin(), list.end(), [&name](const TLabelStock& stock) { return stock.Name == name; });
    };
    EXPECT_TRUE(named(english, QStringLiteral("Thermal roll 58 × 40 mm")));
    EXPECT_TRUE(named(stocks, QStringLiteral("Термолента 58 × 40 мм")));
}

TEST(LabelStocks, TheOwnCatalogueAndGlabelsProducts)
{
    const QString folder = TTestEnvironment::TempFolder();
    const QString own = folder + QStringLiteral("/LabelStocks.xml");
    // An own stock: two columns of 100 mm labels at a 105 mm pitch across and 42 mm down, on a 210
    // × 297 page.
    TLabelStock mine;
    mine.Name = QStringLiteral("Мой лист");
    mine.PageWidth = 210;
    mine.PageHeight = 297;
    mine.LabelWidth = 100;
    mine.LabelHeight = 40;
    mine.PitchX = 105;
    mine.PitchY = 42;
    mine.Columns = 2;
    mine.Rows = 6;
    QString error;
    ASSERT_TRUE(SaveLabelStock(own, mine, &error)) << error.toStdString();
    mine.Rows = 7;
    ASSERT_TRUE(SaveLabelStock(own, mine, &error)) << "the same name replaces";
    std::vector<TLabelStock> read;
    ASSERT_TRUE(ReadLabelStocks(own, read, &error));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].Rows, 7);
    EXPECT_EQ(read[0].PaperSize, 9) << "A4 by its size";

    // gLabels' products: rectangles in any unit; round labels are not
    // sheets of this program.
    WriteTestFile(folder + QStringLiteral("/glabels/avery.xml"),
                  "<?xml version=\"1.0\"?><Glabels-templates>"
                  "<Template brand=\"Avery\" part=\"L7160\" size=\"A4\" description=\"Address labels\">"
                  "<Label-rectangle id=\"0\" width=\"63.5mm\" height=\"38.1mm\"><Layout nx=\"3\" ny=\"7\" x0=\"7.2mm\" y0=\"15.15mm\" dx=\"66mm\" dy=\"38.1mm\"/></Label-rectangle></Template>"
                  "<Template brand=\"Avery\" part=\"5160\" size=\"US-Letter\" description=\"Address\">"
                  "<Label-rectangle id=\"0\" width=\"2.625in\" height=\"1in\"><Layout nx=\"3\" ny=\"10\" x0=\"0.1875in\" y0=\"0.5in\" dx=\"2.75in\" dy=\"1in\"/></Label-rectangle></Template>"
                  "<Template brand=\"Avery\" part=\"CD\" size=\"A4\" description=\"CD\"><Label-round id=\"0\" radius=\"58.5mm\"><Layout nx=\"1\" ny=\"2\" x0=\"46.5mm\" y0=\"21.5mm\" dx=\"0\" dy=\"136.5mm\"/></Label-round></Template>"
                  "</Glabels-templates>");
    std::vector<TLabelStock> products;
    ReadGlabelsTemplates(folder + QStringLiteral("/glabels"), products);
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[0].Title(), QStringLiteral("Avery L7160 — Address labels"));
    // The inch template converts at 25.4 mm per inch: 2.625 in gives 66.675 mm, and a 2.75 in
    // pitch gives 69.85 mm.
    EXPECT_NEAR(products[1].LabelWidth, 66.675, 1e-6);
    EXPECT_NEAR(products[1].PitchX, 69.85, 1e-6);
    EXPECT_EQ(products[1].Columns, 3);
    // Each text names the same length, 25.4 mm: 72 points, 1 inch, 25.4 mm and 2.54 cm, so a bare
    // number is read as points.
    for (const char* text : {"72", "1in", "25.4mm", "2.54cm"})
        EXPECT_NEAR(GlabelsLength(QString::fromLatin1(text)), text[0] == '7' ? 25.4 : 25.4, 1e-9) << text;
    // A text with no number gives 0.
    EXPECT_EQ(GlabelsLength(QStringLiteral("wide")), 0);
}

// Every number of a stock is checked: one that is no number, or beyond its
// range, leaves the stock out and says why (the attribute and its text),
// never becomes some other number.
TEST(LabelStocks, NumbersThatAreNoneOrBeyondTheirRangeAreRefusedInWords)
{
    const QString file = TTestEnvironment::TempFolder() + QStringLiteral("/LabelStocks.xml");
    struct Case { const char* Attributes; bool Refused; const char* Said; };
    // The refused cases cover overflowing, fractional and zero counts, NaN, infinity, a value past
    // the double range, a huge negative margin and an empty text; the last two cases show that a
    // decimal comma, 1000 columns, 10000 rows and a small negative margin are accepted.
    const Case cases[] = {
        {"PageWidth=\"1e20\"", true, "PageWidth: «1e20»"},
        {"Columns=\"1e10\"", true, "Columns: «1e10»"},
        {"Columns=\"2.5\"", true, "Columns: «2.5»"},
        {"Rows=\"0\"", true, "Rows: «0»"},
        {"LabelWidth=\"nan\"", true, "LabelWidth: «nan»"},
        {"LabelHeight=\"1e999\"", true, "LabelHeight: «1e999»"},
        {"MarginLeft=\"-1e5\"", true, "MarginLeft: «-1e5»"},
        {"PitchX=\"inf\"", true, "PitchX: «inf»"},
        {"PitchY=\"\"", true, "PitchY: «»"},
        {"PageHeight=\"0\"", true, "PageHeight: «0»"},
        {"PageWidth=\"297,5\" Columns=\"1000\"", false, ""},
        {"MarginLeft=\"-3\" Rows=\"10000\"", false, ""},
    };
    for (const Case& c : cases) {
        // The attributes of the case replace those of a good stock.
        QString stock = QStringLiteral("LabelWidth=\"60\" LabelHeight=\"30\" PageWidth=\"210\" PageHeight=\"297\" Columns=\"3\" Rows=\"9\"");
        for (const QString& attribute : QString::fromUtf8(c.Attributes).split(u' ')) {
            const QString name = attribute.section(u'=', 0, 0);
            // Removes the attribute of the same name from the base stock, whole word only, so that
            // the case's attribute is the only one left.
            stock.replace(QRegularExpression(QStringLiteral("\\b%1=\"[^\"]*\"").arg(name)), QString());
            stock += u' ' + attribute;
        }
        // A second, accepted stock with only a label size comes before the tested one, so a
        // refusal must leave exactly that one.
        WriteTestFile(file, ("<LabelStocks><Stock Name=\"Годная\" LabelWidth=\"70\" LabelHeight=\"37\"/>"
                             "<Stock Name=\"Проверяемая\" " + stock + "/></LabelStocks>").toUtf8());
        std::vector<TLabelStock> stocks;
        QStringList refused;
        QString error;
        ASSERT_TRUE(ReadLabelStocks(file, stocks, &error, &refused)) << c.Attributes;
        EXPECT_EQ(stocks.size(), c.Refused ? 1u : 2u) << c.Attributes;
        ASSERT_EQ(refused.size(), c.Refused ? 1 : 0) << c.Attributes;
        if (c.Refused) {
            EXPECT_TRUE(refused[0].contains(QStringLiteral("«Проверяемая»")) && refused[0].contains(QString::fromUtf8(c.Said)))
                << refused[0].toStdString();
        }
    }
    // A label size is needed: a stock without one is said too.
    WriteTestFile(file, "<LabelStocks><Stock Name=\"Без тавки\" PageWidth=\"210\"/></LabelStocks>");
    std::vector<TLabelStock> stocks;
    QStringList refused;
    // A null error pointer is accepted here.
    ASSERT_TRUE(ReadLabelStocks(file, stocks, nullptr, &refused));
    EXPECT_TRUE(stocks.empty());
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].contains(QStringLiteral("LabelWidth"))) << refused[0].toStdString();

    // gLabels' counts and lengths are checked alike: such a product is left out.
    const QString glabels = TTestEnvironment::TempFolder() + QStringLiteral("/glabels");
    // One template asks for 1e10 columns and the other for a 1e20 mm label; both are left out
    // rather than read.
    WriteTestFile(glabels + QStringLiteral("/odd.xml"),
                  "<?xml version=\"1.0\"?><Glabels-templates>"
                  "<Template brand=\"X\" part=\"1\" size=\"A4\" description=\"many\"><Label-rectangle width=\"10mm\" height=\"10mm\">"
                  "<Layout nx=\"1e10\" ny=\"2\" x0=\"0\" y0=\"0\" dx=\"10mm\" dy=\"10mm\"/></Label-rectangle></Template>"
                  "<Template brand=\"X\" part=\"2\" size=\"A4\" description=\"wide\"><Label-rectangle width=\"1e20mm\" height=\"10mm\">"
                  "<Layout nx=\"1\" ny=\"2\" x0=\"0\" y0=\"0\" dx=\"10mm\" dy=\"10mm\"/></Label-rectangle></Template>"
                  "</Glabels-templates>");
    std::vector<TLabelStock> products;
    ReadGlabelsTemplates(glabels, products);
    EXPECT_TRUE(products.empty());
    EXPECT_EQ(GlabelsLength(QStringLiteral("1e20mm")), 0);
    EXPECT_EQ(GlabelsLength(QStringLiteral("nanmm")), 0);
}

// Margins are kept to a tenth of a millimetre. The template keeps the
// whole millimetres earlier versions read, and a margin with tenths its
// exact value beside; an exact value that no longer rounds to its whole
// one (an earlier version changed the whole alone) gives way to it.
TEST(PageSetup, MarginsKeepTenthsAndTemplatesStayReadable)
{
    struct TAccepted { const char* Typed; double Kept; };
    // Typed margins are kept to the nearest tenth: "0.25" gives 0.3, "4,65" gives 4.7 and "-1,04"
    // gives -1; both point and comma separate, and negative margins are accepted.
    for (const TAccepted c : {TAccepted{"0,5", 0.5}, TAccepted{"0.25", 0.3}, TAccepted{"12", 12}, TAccepted{"4,65", 4.7},
                              TAccepted{"-1,04", -1}}) {
        TPageSetupModel model(Sheet(9, 210, 297), 80, 50);
        model.MarginTopText = QString::fromLatin1(c.Typed);
        EXPECT_DOUBLE_EQ(model.Accept().Page.Margin.Top, c.Kept) << c.Typed;
        TPageSetupModel again(model.Accept(), 80, 50);
        // A model built from the accepted parameters must show the same value again; -99 makes a
        // text that does not parse fail the check.
        EXPECT_DOUBLE_EQ(ReadFieldNumber(again.MarginTopText).value_or(-99), c.Kept) << "shown again: " << c.Typed;
    }

    struct TStored
    {
        const char* PageParam; // the margin elements of a template
        double Top;
    };
    const TStored stored[] = {
        {"<MarginTop>6</MarginTop>", 6},                                       // an earlier version's template
        {"<MarginTop>1</MarginTop><MarginTopExact>0.5</MarginTopExact>", 0.5}, // this version's
        {"<MarginTop>3</MarginTop><MarginTopExact>0.5</MarginTopExact>", 3},   // the whole changed alone
        {"", 1},                                                               // none: the default
    };
    // Each template's page elements are read alone into fresh parameters.
    for (const TStored& c : stored) {
        pugi::xml_document document;
        const std::string xml = std::string("<TavkaParam><PageParam>") + c.PageParam + "</PageParam></TavkaParam>";
        ASSERT_TRUE(document.load_string(xml.c_str()));
        TParamTavka read;
        ReadPageParam(document.child("TavkaParam"), read);
        EXPECT_DOUBLE_EQ(read.Page.Margin.Top, c.Top) << c.PageParam;
    }

    // Written and read back; whole margins are written as before, alone.
    for (const TPageMargin margins : {TPageMargin{5, 6, 7, 8}, TPageMargin{0, 0.5, 4.7, 0.5}}) {
        TParamTavka param = TParamTavka::DocumentDefaults(QString());
        param.Page.Margin = margins;
        pugi::xml_document document;
        // WriteTavkaParam adds a TavkaParam element below the given root.
        pugi::xml_node root = document.append_child("TavkaDocumnet");
        WriteTavkaParam(param, root);
        const pugi::xml_node page = root.child("TavkaParam").child("PageParam");
        // The whole element holds the margin rounded to a whole number, and the exact one is
        // written only when the margin has tenths; Left is whole in both sets, so it never gets
        // one.
        EXPECT_STREQ(page.child("MarginTop").text().get(), std::to_string(std::lround(margins.Top)).c_str());
        EXPECT_EQ(static_cast<bool>(page.child("MarginTopExact")), margins.Top != std::round(margins.Top));
        EXPECT_EQ(static_cast<bool>(page.child("MarginLeftExact")), false);
        TParamTavka read;
        ReadPageParam(root.child("TavkaParam"), read);
        EXPECT_DOUBLE_EQ(read.Page.Margin.Left, margins.Left);
        EXPECT_DOUBLE_EQ(read.Page.Margin.Top, margins.Top);
        EXPECT_DOUBLE_EQ(read.Page.Margin.Right, margins.Right);
        EXPECT_DOUBLE_EQ(read.Page.Margin.Bottom, margins.Bottom);
    }
}
