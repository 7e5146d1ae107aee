/*
 * Checks how a label template and a sheet setup become a print layout and then prepared pages.
 * TPrintLayout::Build takes a label made with MakeLabel and AddView, plus a TSheet, and gives a
 * layout whose column count, band and label size the tests read. TPreparedReport::AddItem then
 * places the rows of a TTableSource on pages, across then down. DoLoadReport, CountLabelColumns
 * and SheetPaperSize are also checked directly. The calibration test sheet is written to PDF and
 * read back with pdftotext. TSheet sizes are millimetres; layouts work in report units, converted
 * with kUnitsPerMm.
 */
#include "layout_fixture.h"

#include "layout/test_sheet.h"
#include "support/qt_print.h"
#include "support/test_environment.h"
#include "support/tools.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace layout;

TEST(PrintLayout, ColumnsThatFitSideBySide)
{
    // Paper, margins, label width and Dx are in millimetres. A Columns below 2 means the case
    // expects a single column, since the check below turns both 0 and 1 into 1.
    struct Case { int Paper; int MarginLeft, MarginRight; double Label; double Dx; int Columns; };
    // With 5 mm margins on 210 mm paper the usable width is 200 mm. Two 100 mm labels fill it with
    // no gap, but a 2 mm gap needs 202 mm and leaves one column. Three 60 mm labels with 5 mm gaps
    // take 190 mm, while a fourth would need 255 mm.
    const Case cases[] = {
        {210, 0, 0, 105, 0, 1},   // an exact fit does not add a column
        {210, 5, 5, 100, 0, 2},
        {210, 5, 5, 100, 2, 1},
        {210, 5, 5, 60, 5, 3},
        {210, 0, 0, 70, 0, 2},    // 794 units: 265 + 265 + 264 left, not more than 265
        {210, 0, 0, 250, 0, 0},
    };
    for (const Case& c : cases) {
        auto label = MakeLabel(c.Label, 40);
        TSheet sheet;
        sheet.Width = c.Paper;
        sheet.MarginLeft = c.MarginLeft;
        sheet.MarginRight = c.MarginRight;
        sheet.Dx = c.Dx;
        // Each case builds from a fresh label and sheet, so only width, margins and Dx differ
        // between the cases.
        auto layout = TPrintLayout::Build(*label, sheet);
        ASSERT_TRUE(layout);
        // A label wider than the paper, as in the 250 mm case, still gets one column, so an
        // expected 0 or 1 both become 1.
        const int expected = c.Columns >= 2 ? c.Columns : 1;
        EXPECT_EQ(layout->Columns(), expected) << c.Label << " mm labels, dx " << c.Dx;
        // Gap and column width are compared only when there are several columns. The gap is Dx
        // turned into report units, and the band's column width is the label's own width, without
        // the gap.
        if (c.Columns >= 2) {
            EXPECT_DOUBLE_EQ(layout->Band().ColumnGap, c.Dx * kUnitsPerMm);
            EXPECT_DOUBLE_EQ(layout->Band().ColumnWidth, layout->LabelWidth());
        }
    }
}

TEST(PrintLayout, DoLoadReportBuildsTheBandAndThePageFrame)
{
    auto label = MakeLabel(40, 40);
    TReportPage* page = label->FirstReportPage();
    // The page's frame and colour are set so the test can see them move onto the PageFrame object
    // inside the band.
    page->Frame.Typ = 15;
    page->Color = 0xE4E4E4;
    AddView<TMemoView>(*label, QStringLiteral("Memo1"), 2, 3, 30, 5);
    AddView<TBarcodeView>(*label, QStringLiteral("BarCode1"), 2, 10, 30, 10);
    // This is a kind of object that the loader leaves outside the band, so it must stay a child of
    // the page.
    page->AddChild(std::make_unique<TRawObject>(QStringLiteral("TfrxCrossView")))->Name = QStringLiteral("Cross1");

    TSheet sheet;
    sheet.Landscape = true;
    sheet.PaperSize = 9;
    sheet.Width = 297;
    sheet.Height = 210;
    sheet.MarginLeft = 5;
    sheet.MarginTop = 6;
    sheet.MarginRight = 7;
    sheet.MarginBottom = 8;
    sheet.Dy = 3;
    // DoLoadReport works on a copy of the template; the last check shows that the template page
    // still has its three children.
    auto report = DoLoadReport(*label, sheet);
    ASSERT_TRUE(report);
    const TReportPage* paper = report->FirstReportPage();
    EXPECT_TRUE(paper->Landscape);
    EXPECT_EQ(paper->PaperWidth, 297);
    EXPECT_EQ(paper->PaperSize, 9);
    EXPECT_EQ(paper->TopMargin, 6);
    EXPECT_TRUE(paper->PrintOnPreviousPage);
    EXPECT_EQ(paper->Frame.Typ, 0) << "the frame moves to the page frame object";
    // The page colour is cleared once it has become the frame's fill.
    EXPECT_EQ(paper->Color, clNone);

    auto* band = static_cast<TBand*>(report->FindObject(QStringLiteral("DataBand")));
    ASSERT_TRUE(band);
    EXPECT_EQ(band->Kind(), TObjectKind::DataBand);
    // The band's height is the label height, rounded to whole units, plus Dy. For example, 40 mm
    // is about 151.18 units, which rounds to 151, and 3 mm of row gap is added to that.
    EXPECT_NEAR(band->Height, std::round(40 * kUnitsPerMm) + 3 * kUnitsPerMm, 1e-9) << "label height plus dy";
    // There are exactly three children, in this order: the page frame first, then Memo1 and
    // BarCode1.
    ASSERT_EQ(band->Children().size(), 3u);
    const auto* frame = static_cast<const TMemoView*>(band->Children()[0].get());
    EXPECT_EQ(frame->Name, QStringLiteral("PageFrame"));
    EXPECT_EQ(frame->Frame.Typ, 15);
    EXPECT_EQ(frame->FillColor, 0xE4E4E4);
    EXPECT_EQ(band->Children()[1]->Name, QStringLiteral("Memo1"));
    // Memo1 was placed 2 mm from the page's left edge and keeps the same 2 mm, now measured from
    // the band.
    EXPECT_DOUBLE_EQ(band->Children()[1]->Left, MmToUnits(2)) << "positions now count from the band";
    EXPECT_EQ(report->FindObject(QStringLiteral("Cross1"))->Parent(), paper) << "other kinds stay on the page";
    EXPECT_EQ(label->FirstReportPage()->Children().size(), 3u) << "the template itself is unchanged";
}

TEST(PrintLayout, LabelsFlowAcrossThenDownThenOntoNewPages)
{
    // 60 x 40 mm labels, dy 3: 3 columns, rows of 43 mm, 6 rows on A4.
    auto label = MakeLabel(60, 40);
    // This gives three columns: 60 + 5 + 60 + 5 + 60 = 190 mm fits in the 200 mm between the 5 mm
    // margins, and a fourth column would need 255 mm.
    TSheet sheet;
    sheet.MarginLeft = sheet.MarginRight = 5;
    sheet.MarginTop = 10;
    sheet.Dx = 5;
    sheet.Dy = 3;
    auto layout = TPrintLayout::Build(*label, sheet);
    QList<QStringList> rows;
    for (int i = 0; i < 20; ++i)
        rows.append({QString::number(i)});
    auto source = std::make_shared<TTableSource>(QStringList{QStringLiteral("N")}, rows);

    TPreparedReport report;
    report.AddItem(layout, source);
    // The 20 rows fill sheets of 18 labels each, so the first page holds 18 labels and the second
    // holds 2.
    ASSERT_EQ(report.PageCount(), 2);
    ASSERT_EQ(report.Page(0).Labels.size(), 18u);
    const auto& labels = report.Page(0).Labels;
    // The first label sits exactly at the left and top margins, converted to units.
    EXPECT_DOUBLE_EQ(labels[0].Position.x(), 5 * kUnitsPerMm);
    EXPECT_DOUBLE_EQ(labels[0].Position.y(), 10 * kUnitsPerMm);
    EXPECT_DOUBLE_EQ(labels[1].Position.x(), 5 * kUnitsPerMm + layout->LabelWidth() + 5 * kUnitsPerMm);
    EXPECT_DOUBLE_EQ(labels[3].Position.y() - labels[0].Position.y(), layout->LabelHeight() + 3 * kUnitsPerMm)
        << "rows of 43 mm";
    EXPECT_EQ(report.Page(1).Labels.size(), 2u);
    // Place is 1-based. labels[4] is the second label of the second row, so its place is 3 + 2 =
    // 5.
    EXPECT_EQ(labels[4].Place, 5) << "places count across, then down";
    EXPECT_EQ(report.Page(1).Labels[1].Place, 2);

    // A partly used sheet: the first label at place 5, the second row's
    // second column.
    TPreparedReport partly;
    // Places 1 to 4 count as used. The first page therefore holds places 5 to 18, which is 14
    // labels, and the remaining 6 labels start again at place 1 on the next page.
    partly.SetStartPosition(5);
    partly.AddItem(layout, source);
    ASSERT_EQ(partly.PageCount(), 2);
    EXPECT_EQ(partly.Page(0).Labels.size(), 14u);
    EXPECT_EQ(partly.Page(0).Labels[0].Place, 5);
    // Place 5 lies in the second column, so its x matches the second label of a full sheet.
    EXPECT_DOUBLE_EQ(partly.Page(0).Labels[0].Position.x(), labels[1].Position.x());
    EXPECT_EQ(partly.Page(1).Labels[0].Place, 1);

    // A second item starts a new row on the same page.
    report.AddItem(layout, std::make_shared<TTableSource>(QStringList{QStringLiteral("N")}, QList<QStringList>{{"a"}}));
    // The second item adds its single label to page 2, which already holds places 1 and 2. Instead
    // of taking place 3, it starts a new row at place 4, so the page count stays at two.
    ASSERT_EQ(report.PageCount(), 2);
    EXPECT_EQ(report.Page(1).Labels.size(), 3u);
    // Item is the zero-based index of the AddItem call that the label came from.
    EXPECT_EQ(report.Page(1).Labels.back().Item, 1);
    EXPECT_EQ(report.Page(1).Labels.back().Place, 4) << "the first place of the new row";
    EXPECT_DOUBLE_EQ(report.Page(1).Labels.back().Position.x(), 5 * kUnitsPerMm);
    EXPECT_GT(report.Page(1).Labels.back().Position.y(), report.Page(1).Labels[0].Position.y());
    // LabelCount totals the labels of every page and item: 20 + 1.
    EXPECT_EQ(report.LabelCount(), 21);
}

TEST(PrintLayout, NoGapMakesTheColumnCountRunAway)
{
    // Usable width, label width and gap are given directly in report units. The step from one
    // column to the next is label + gap.
    struct Case { double Usable, Label, Gap; int Columns; };
    const Case cases[] = {
        {794, 302, -340, 1},      // a gap of -90 mm on an 80 mm label takes back more than the label
        {794, 302, -302, 1},      // label + gap = 0
        {794, 0.01, -0.00999, kMaxLabelColumns}, // a step of a hundred-thousandth of a unit
        {794, 302, 1e300, 1},
        {794, 0, 0, 0},
    };
    // A step of zero or less gives one column, and a huge gap leaves only the first label. A tiny
    // positive step stops at kMaxLabelColumns instead of counting on. A zero-width label with no
    // gap gives 0.
    for (const Case& c : cases)
        EXPECT_EQ(CountLabelColumns(c.Usable, c.Label, c.Gap), c.Columns) << c.Label << " / " << c.Gap;
}

TEST(PrintLayout, TheLabelBandIsTheOneMadeForItWhateverTheTemplateNames)
{
    // A memo and a page-header band called like the label band: neither
    // may be taken for it.
    auto label = MakeLabel(40, 30);
    AddView<TMemoView>(*label, QStringLiteral("databand"), 2, 2, 30, 8)->Text = QStringLiteral("[N]");
    auto header = std::make_unique<TBand>(QStringLiteral("TfrxPageHeader"));
    header->Name = QStringLiteral("DataBand");
    label->FirstReportPage()->AddChild(std::move(header));
    TSheet sheet;
    sheet.Width = 100;
    auto layout = TPrintLayout::Build(*label, sheet);
    ASSERT_TRUE(layout);
    // The layout's band is a master data band with a parent, so neither decoy was taken as the
    // band.
    EXPECT_EQ(layout->Band().Kind(), TObjectKind::DataBand);
    EXPECT_EQ(layout->Band().ClassName(), QStringLiteral("TfrxMasterData"));
    ASSERT_NE(layout->Band().Parent(), nullptr);
    bool memoInBand = false;
    // The memo named databand is moved into the band like any other view, which means it is
    // printed on every label.
    for (const auto& child : layout->Band().Children())
        memoInBand = memoInBand || child->Name == QStringLiteral("databand");
    EXPECT_TRUE(memoInBand) << "the memo became part of the label";
    // Two 40 mm labels fit across the 100 mm sheet, while three would need 120 mm.
    EXPECT_EQ(layout->Columns(), 2);
}

TEST(PrintLayout, AStandardPaperTakesItsSizeTurnedByTheOrientation)
{
    // Code 9 is A4, as the first case says, and 256 is the custom size. Paper holds the expected
    // width and height in millimetres.
    struct Case { int Code; bool Landscape; double Width, Height; QSizeF Paper; };
    const Case cases[] = {
        {9, true, 210, 297, {297, 210}},  // A4 landscape, whatever width and height say
        {9, false, 297, 210, {210, 297}},
        {256, true, 100, 50, {100, 50}},  // custom: as given
        {256, false, 50, 100, {50, 100}},
    };
    for (const Case& c : cases) {
        TSheet sheet;
        sheet.PaperSize = c.Code;
        sheet.Landscape = c.Landscape;
        sheet.Width = c.Width;
        sheet.Height = c.Height;
        // A standard code ignores Width and Height and turns its own size for landscape. The
        // custom code takes Width and Height as given, without swapping them.
        const QSizeF paper = SheetPaperSize(sheet);
        EXPECT_NEAR(paper.width(), c.Paper.width(), 0.5) << c.Code << " " << c.Landscape;
        EXPECT_NEAR(paper.height(), c.Paper.height(), 0.5) << c.Code << " " << c.Landscape;
    }
}

// The calibration test sheet: the label positions of the page setup, the
// printer's name, moved by the calibration as a print would be.
TEST(PrintLayout, TheTestSheetShowsThePositionsAndMovesWithTheCalibration)
{
    layout::TTestSheet sheet;
    sheet.Sheet.PaperSize = 9; // A4
    sheet.Sheet.MarginLeft = sheet.Sheet.MarginTop = 10;
    sheet.Sheet.MarginRight = sheet.Sheet.MarginBottom = 10;
    sheet.Sheet.Dx = 5;
    sheet.Sheet.Dy = 5;
    sheet.LabelWidth = 60;
    sheet.LabelHeight = 40;
    sheet.Printer = QStringLiteral("Zebra");
    sheet.Date = QDate(2026, 12, 13);
    // TestSheetLabels gives each label's rectangle in millimetres, row by row, so index 3 is the
    // second label of the second row.
    const std::vector<QRectF> labels = layout::TestSheetLabels(sheet);
    // Across, three 60 mm labels with 5 mm gaps exactly fill the 190 mm between the margins, yet
    // the print counts two, like the exact-fit case in ColumnsThatFitSideBySide. Down, 6 × 40 + 5
    // × 5 = 265 mm fits in 277 mm, and a seventh row would need 310 mm.
    ASSERT_EQ(labels.size(), 12u) << "2 across (the columns as the print counts them), 6 down on A4";
    // Row 2, column 2 starts 10 + 60 + 5 = 75 mm across and 10 + 40 + 5 = 55 mm down.
    EXPECT_EQ(labels[3], QRectF(75, 55, 60, 40)) << "row 2, column 2";

    const QString folder = TTestEnvironment::TempFolder();
    // The lambda finds the printer's name among the word boxes that pdftotext -bbox writes. It
    // returns the top-left corner of that box in points, or (-1, -1) when the name is absent.
    const auto origin = [](const QString& pdf) {
        const QString boxes = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>Zebra</word>"));
        const auto match = word.match(boxes);
        return match.hasMatch() ? QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QPointF(-1, -1);
    };
    ASSERT_TRUE(layout::WriteTestSheet(sheet, folder + QStringLiteral("/plain.pdf"), {}).Ok);
    // Only the calibration differs between the two sheets. Its first two values are the offsets in
    // millimetres that are checked below.
    ASSERT_TRUE(layout::WriteTestSheet(sheet, folder + QStringLiteral("/moved.pdf"), {-2, 3, 100, 100}).Ok);
    const QPointF plain = origin(folder + QStringLiteral("/plain.pdf"));
    const QPointF moved = origin(folder + QStringLiteral("/moved.pdf"));
    // A negative x means the name was not found, and then the differences below would compare
    // nothing.
    ASSERT_GE(plain.x(), 0) << "the printer's name on the sheet";
    // PDF coordinates are points, 72 to the inch, so -2 mm is about -5.67 pt and 3 mm about 8.50
    // pt. The 0.3 pt tolerance allows for rounding in the word boxes.
    const double pointsPerMm = 72.0 / 25.4;
    EXPECT_NEAR(moved.x() - plain.x(), -2 * pointsPerMm, 0.3);
    EXPECT_NEAR(moved.y() - plain.y(), 3 * pointsPerMm, 0.3);
    // The sheet's date is printed as day.month.year.
    EXPECT_TRUE(RunTool(QStringLiteral("pdftotext"), {folder + QStringLiteral("/plain.pdf"), QStringLiteral("-")}).contains(QStringLiteral("13.12.2026")));
}
