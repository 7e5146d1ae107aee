/*
 * Tests reading and writing layouts in the report engine's XML form, the embedded picture
 * encoding, and bracketed text templates. ParseLayout turns XML into a TLayoutReport and reports
 * failures through TLayoutParseError with a reason and a line. SerializeLayout writes the report
 * back out. The tests check parsed values, that a second round trip changes nothing, that unknown
 * attributes and elements are preserved, and that out-of-range numbers and deep nesting are
 * refused. kLayout is a sample document shared by the first two tests.
 */
#include "layout_fixture.h"

#include "layout/layout_xml.h"
#include "layout/picture_data.h"
#include "layout/text_template.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

using namespace layout;

namespace {

// The attributes are chosen to exercise the parser: comma decimals in PaperHeight, Left and Zoom,
// and line breaks plus escaped angle brackets and quotes in Memo1's Text. It also has Cyrillic
// text, a negative line width, and TfrxFancyView with a nested child.
const char kLayout[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
    "<TfrxReport Version=\"6.9.15\" ScriptText.Text=\"begin&#13;&#10;end.\">\n"
    "  <Datasets><item DataSet=\"x\" DataSetName=\"Параметры\"/></Datasets>\n"
    "  <TfrxDataPage Name=\"Data\" Height=\"1000\" Left=\"0\" Top=\"0\" Width=\"1000\"/>\n"
    "  <TfrxReportPage Name=\"Page1\" PaperWidth=\"80\" PaperHeight=\"50,5\" PaperSize=\"256\" LeftMargin=\"0\""
    " RightMargin=\"0\" TopMargin=\"0\" BottomMargin=\"0\" ColumnWidth=\"0\" Frame.Typ=\"15\" MirrorMode=\"0\">\n"
    "    <TfrxMemoView Name=\"Memo1\" Left=\"3,77953\" Top=\"7.55906\" Width=\"200\" Height=\"20\" AllowVectorExport=\"True\""
    " Font.Charset=\"204\" Font.Color=\"-16777208\" Font.Height=\"-16\" Font.Name=\"Arial\" Font.Style=\"1\""
    " HAlign=\"haCenter\" ParentFont=\"False\" Fill.BackColor=\"15000804\" Text=\"Заказ: [ORDER]&#13;&#10;&#60;x&#62; &#34;q&#34;\">\n"
    "      <Formats><item/></Formats>\n"
    "    </TfrxMemoView>\n"
    "    <TfrxBarCodeView Name=\"BarCode1\" Left=\"0\" Top=\"40\" Width=\"79\" Height=\"41\" BarType=\"bcCodeEAN13\""
    " CalcCheckSum=\"True\" Expression=\"[Код]\" Rotation=\"90\" ShowText=\"False\" Text=\"12345678\" WideBarRatio=\"2\" Zoom=\"1,5\"/>\n"
    "    <TfrxBarcode2DView Name=\"Barcode2D1\" Left=\"0\" Top=\"0\" Width=\"84\" Height=\"84\" BarType=\"bcCodeQR\""
    " BarProperties.ErrorLevels=\"ecL\" HexData=\"3100320033001A04\"/>\n"
    "    <TfrxShapeView Name=\"Shape1\" Left=\"1\" Top=\"2\" Width=\"3\" Height=\"4\" Shape=\"skDiagonal1\" Curve=\"2\"/>\n"
    "    <TfrxLineView Name=\"Line1\" Left=\"0\" Top=\"5\" Width=\"-20\" Height=\"10\" Diagonal=\"True\" Frame.Width=\"0,5\"/>\n"
    "    <TfrxFancyView Name=\"Fancy1\" Left=\"1\" Magic=\"42\"><Inner A=\"b\"/></TfrxFancyView>\n"
    "  </TfrxReportPage>\n"
    "</TfrxReport>\n";

} // namespace

TEST(LayoutXml, ReadsTheEngineSerialization)
{
    TLayoutParseError error;
    auto report = ParseLayout(QByteArray(kLayout), &error);
    ASSERT_TRUE(report) << error.Reason.toStdString();
    TReportPage* page = report->FirstReportPage();
    ASSERT_TRUE(page);
    EXPECT_DOUBLE_EQ(page->PaperHeight, 50.5) << "a comma is a decimal separator";
    // Page sizes in millimetres are converted into layout units and rounded to a whole number.
    EXPECT_DOUBLE_EQ(page->Height, std::round(50.5 * kUnitsPerMm));
    EXPECT_EQ(page->Frame.Typ, 15);

    // The lower-case name still finds Memo1, so object lookup ignores case.
    auto* memo = static_cast<TMemoView*>(report->FindObject(QStringLiteral("memo1")));
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->Kind(), TObjectKind::Memo);
    // Object positions, unlike page sizes, are kept in units exactly as written, without rounding.
    EXPECT_DOUBLE_EQ(memo->Left, 3.77953);
    EXPECT_DOUBLE_EQ(memo->Top, 7.55906);
    EXPECT_EQ(memo->Text, QStringLiteral("Заказ: [ORDER]\r\n<x> \"q\""));
    EXPECT_EQ(memo->Font.Height, -16);
    EXPECT_EQ(memo->Font.Style, 1);
    EXPECT_FALSE(memo->ParentFont);
    EXPECT_EQ(memo->HAlign, QStringLiteral("haCenter"));
    EXPECT_EQ(memo->FillColor, 15000804);
    // 15000804 is hex E4E4E4. With all three bytes equal, the grey comes out the same whichever
    // byte order ToQColor reads.
    EXPECT_EQ(ToQColor(memo->FillColor), QColor(0xE4, 0xE4, 0xE4));

    auto* barcode = static_cast<TBarcodeView*>(report->FindObject(QStringLiteral("BarCode1")));
    EXPECT_EQ(barcode->BarType, QStringLiteral("bcCodeEAN13"));
    EXPECT_TRUE(barcode->CalcCheckSum);
    EXPECT_FALSE(barcode->ShowText);
    EXPECT_EQ(barcode->Rotation, 90);
    EXPECT_DOUBLE_EQ(barcode->Zoom, 1.5);
    auto* qr = static_cast<TBarcodeView*>(report->FindObject(QStringLiteral("Barcode2D1")));
    EXPECT_EQ(qr->Kind(), TObjectKind::Barcode2D);
    // The element has no Text attribute, so the expected text comes from its HexData.
    EXPECT_EQ(qr->Text, QStringLiteral("123К"));
    auto* line = static_cast<TLineView*>(report->FindObject(QStringLiteral("Line1")));
    EXPECT_TRUE(line->Diagonal);
    // A negative width is kept as read, not normalized.
    EXPECT_DOUBLE_EQ(line->Width, -20);
    EXPECT_DOUBLE_EQ(line->Frame.Width, 0.5);
    // An element type the parser does not model becomes a Raw object instead of failing the parse.
    EXPECT_EQ(report->FindObject(QStringLiteral("Fancy1"))->Kind(), TObjectKind::Raw);
}

TEST(LayoutXml, RoundTripKeepsWhatTheEngineDoesNotKnow)
{
    auto report = ParseLayout(QByteArray(kLayout));
    ASSERT_TRUE(report);
    // The first write may differ from the input text, but a second round must reproduce it byte
    // for byte.
    const QByteArray written = SerializeLayout(*report);
    auto again = ParseLayout(written);
    ASSERT_TRUE(again);
    EXPECT_EQ(SerializeLayout(*again), written) << "a second round changes nothing";

    const QString text = QString::fromUtf8(written);
    // Each string is only stored, never interpreted: script text, datasets, attributes the model
    // lacks, and the unknown element with its child. All must come out as they went in.
    for (const char* kept : {"ScriptText.Text=\"begin&#13;&#10;end.\"", "DataSetName=\"Параметры\"", "MirrorMode=\"0\"",
                             "AllowVectorExport=\"True\"", "BarProperties.ErrorLevels=\"ecL\"", "<Formats>",
                             "Magic=\"42\"", "<Inner A=\"b\"", "HexData=\"3100320033001A04\""})
        EXPECT_TRUE(text.contains(QString::fromUtf8(kept))) << kept;
    // "<" and ">" never stand raw inside a value: the engine's own reader
    // ends an element at the first ">".
    EXPECT_TRUE(text.contains(QStringLiteral("&lt;x&#62; &quot;q&quot;")));
    // Escaping on write must be undone on read, giving back the CR LF and the angle bracket and
    // quote characters.
    auto* memo = static_cast<TMemoView*>(again->FindObject(QStringLiteral("Memo1")));
    EXPECT_EQ(memo->Text, QStringLiteral("Заказ: [ORDER]\r\n<x> \"q\""));
}

TEST(LayoutXml, UnreadableLayoutGivesTheReasonAndPosition)
{
    TLayoutParseError error;
    EXPECT_FALSE(ParseLayout(QByteArray("<TfrxReport>\n<TfrxReportPage Name=\"P\">\n</TfrxReport>"), &error));
    EXPECT_FALSE(error.Reason.isEmpty());
    EXPECT_EQ(error.Line, 3);
    // A well-formed document whose root is not TfrxReport is refused, and the reason names the
    // expected root.
    EXPECT_FALSE(ParseLayout(QByteArray("<Other/>"), &error));
    EXPECT_TRUE(error.Reason.contains(QStringLiteral("TfrxReport")));
}

TEST(LayoutXml, NumbersBeyondTheDocumentLimitsRefuseTheLayout)
{
    struct Case { const char* Element; const char* Attribute; const char* Value; bool Accepted; };
    // Height 37795 units is given as 10 m, and 37800 already fails, so the accepted height limit
    // lies between the two. Values that overflow to infinity, NaN and extreme integers are refused
    // like any out-of-range number.
    const Case cases[] = {
        {"TfrxMemoView", "Left", "-0,5", true},
        {"TfrxMemoView", "Left", "1e300", false},
        {"TfrxMemoView", "Top", "1e400", false},  // overflows to infinity
        {"TfrxMemoView", "Width", "NaN", false},
        {"TfrxMemoView", "Height", "inf", false},
        {"TfrxMemoView", "Height", "37795", true},   // 10 m
        {"TfrxMemoView", "Height", "37800", false},
        {"TfrxMemoView", "Font.Height", "-2147483648", false},
        {"TfrxMemoView", "GapX", "-1e12", false},
        {"TfrxBarCodeView", "Zoom", "100", true},
        {"TfrxBarCodeView", "Zoom", "1000", false},
        {"TfrxReportPage", "PaperWidth", "20000", false},
        {"TfrxReportPage", "LeftMargin", "9999", true},
        {"TfrxMemoView", "Left", "abc", true},       // not a number: the default stays
    };
    // Each case builds a minimal document. For the page itself, the attribute goes onto
    // TfrxReportPage in place of the paper size; otherwise, it goes onto one child element of the
    // given type.
    for (const Case& c : cases) {
        QByteArray text = "<TfrxReport><TfrxReportPage Name=\"P\" PaperWidth=\"80\" PaperHeight=\"50\">";
        const QByteArray attribute = QByteArray(c.Attribute) + "=\"" + c.Value + "\"";
        if (QByteArray(c.Element) == "TfrxReportPage")
            text = "<TfrxReport><TfrxReportPage Name=\"P\" " + attribute + ">";
        else
            text += "<" + QByteArray(c.Element) + " Name=\"X\" " + attribute + "/>";
        text += "</TfrxReportPage></TfrxReport>";
        TLayoutParseError error;
        auto layout = ParseLayout(text, &error);
        // A well-formed number past its range refuses the whole layout, while text that is not a
        // number is accepted and leaves the field at its default.
        EXPECT_EQ(layout != nullptr, c.Accepted) << c.Attribute << "=" << c.Value;
        if (!c.Accepted) {
            // A refusal must name both the attribute and the offending value, so the user can find
            // it in the file.
            EXPECT_TRUE(error.Reason.contains(QString::fromLatin1(c.Value)) && error.Reason.contains(QString::fromLatin1(c.Attribute)))
                << error.Reason.toStdString();
        }
    }
}

TEST(LayoutXml, DeeplyNestedElementsAreRefusedNotFollowed)
{
    // 50,000 levels used to exhaust the stack while the objects were read.
    QByteArray text = "<TfrxReport><TfrxReportPage Name=\"P\">";
    // 50,000 open tags under the page are deep enough that parsing must refuse by depth rather
    // than follow every level.
    for (int i = 0; i < 50000; ++i)
        text += "<TfrxMemoView>";
    for (int i = 0; i < 50000; ++i)
        text += "</TfrxMemoView>";
    text += "</TfrxReportPage></TfrxReport>";
    TLayoutParseError error;
    EXPECT_FALSE(ParseLayout(text, &error));
    EXPECT_TRUE(error.Reason.contains(QStringLiteral("nested"))) << error.Reason.toStdString();

    // A band holding a memo is ordinary two-level nesting and must still parse.
    QByteArray shallow = "<TfrxReport><TfrxReportPage Name=\"P\"><TfrxPageHeader><TfrxMemoView Name=\"M\"/>"
                         "</TfrxPageHeader></TfrxReportPage></TfrxReport>";
    EXPECT_TRUE(ParseLayout(shallow));
}

TEST(LayoutXml, VisibilityFontsAndAutoSizeSurviveARoundTrip)
{
    const QByteArray text =
        "<TfrxReport><TfrxReportPage Name=\"P\" PaperWidth=\"80\" PaperHeight=\"50\" Font.Height=\"-21\" Font.Name=\"Tahoma\">"
        "<TfrxPageHeader Name=\"H\" Font.Height=\"-9\" ParentFont=\"False\"><TfrxMemoView Name=\"InHeader\" Text=\"h\"/></TfrxPageHeader>"
        "<TfrxMemoView Name=\"Hidden\" Visible=\"False\" Text=\"a\"/>"
        "<TfrxMemoView Name=\"NoPrint\" Printable=\"False\" Text=\"b\"/>"
        "<TfrxBarCodeView Name=\"B\" BarType=\"bcCode128\" AutoSize=\"False\"/>"
        "</TfrxReportPage></TfrxReport>";
    auto layout = ParseLayout(text);
    ASSERT_TRUE(layout);
    // Values are checked on the reparsed copy, so they must survive serialization, not only
    // parsing.
    auto again = ParseLayout(SerializeLayout(*layout));
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->FindObject(QStringLiteral("Hidden"))->Visible);
    // Visible=False leaves Printable at its default of true, so the two flags are independent.
    EXPECT_TRUE(again->FindObject(QStringLiteral("Hidden"))->Printable);
    EXPECT_FALSE(again->FindObject(QStringLiteral("NoPrint"))->Printable);
    EXPECT_FALSE(static_cast<TBarcodeView*>(again->FindObject(QStringLiteral("B")))->AutoSize);
    // A memo with ParentFont takes the nearest band's or page's font.
    const auto* inHeader = static_cast<TMemoView*>(again->FindObject(QStringLiteral("InHeader")));
    // InHeader sets no font, so it takes the header band's height of -9. Hidden sits directly on
    // the page and takes the page's -21 and Tahoma.
    EXPECT_EQ(EffectiveFont(*inHeader).Height, -9);
    const auto* onPage = static_cast<TMemoView*>(again->FindObject(QStringLiteral("Hidden")));
    EXPECT_EQ(EffectiveFont(*onPage).Height, -21);
    EXPECT_EQ(EffectiveFont(*onPage).Name, QStringLiteral("Tahoma"));
    TMemoView alone;
    // A memo with no band or page above it falls back to a default-constructed TFontSpec.
    EXPECT_EQ(EffectiveFont(alone), TFontSpec()) << "Arial 10 when nobody has a font";
}

TEST(LayoutXml, EmbeddedPicturesKeepTheirBytes)
{
    const QByteArray png = QByteArray::fromHex("89504E470D0A1A0A0000000D49484452");
    const QByteArray jpeg = QByteArray::fromHex("FFD8FFE000104A46494600");
    for (const QByteArray& bytes : {png, jpeg}) {
        // An empty class name is passed, and the expected class names show that the decoded class
        // is chosen from the picture bytes.
        const QString hex = EncodePicturePropData(QString(), bytes);
        const TPictureData data = DecodePicturePropData(hex);
        ASSERT_TRUE(data.Valid);
        EXPECT_EQ(data.Bytes, bytes);
        EXPECT_EQ(data.ClassName, bytes == png ? QStringLiteral("TPngImage") : QStringLiteral("TJPEGImage"));
    }
    // A truncated stream, or a stored length past the end of the data, yields Valid false instead
    // of a picture.
    EXPECT_FALSE(DecodePicturePropData(QStringLiteral("0444617461")).Valid) << "cut short";
    EXPECT_FALSE(DecodePicturePropData(QStringLiteral("04446174610AFFFFFF7F00")).Valid) << "length past the end";
}

TEST(TextTemplate, VariablesExpandOrVanish)
{
    // The resolver knows only A and TV:A, so a name with a colon reaches it whole. Returning false
    // marks the variable as unknown.
    const TVariableResolver resolve = [](const QString& name, QString& value) {
        if (name == QLatin1String("A") || name == QLatin1String("TV:A")) {
            value = name == QLatin1String("A") ? QStringLiteral("Щит") : QStringLiteral("SCHit");
            return true;
        }
        return false;
    };
    struct Case { const char* Text; const char* Result; };
    // A name wrapped in angle brackets or spaces still resolves, and an unknown name expands to
    // nothing. A quoted name is taken as a literal, and an unmatched [ or ] stays as plain text.
    const Case cases[] = {
        {"[A]", "Щит"}, {"x[A]y[TV:A]", "xЩитySCHit"}, {"[<A>]", "Щит"}, {"[ A ]", "Щит"}, {"[B]", ""},
        {"['lit']", "lit"}, {"no vars", "no vars"}, {"[open", "[open"}, {"a]b", "a]b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TTextTemplate(QString::fromUtf8(c.Text)).Expand(resolve), QString::fromUtf8(c.Result)) << c.Text;
    // EvaluateExpression takes the inner text without square brackets and applies the same
    // angle-bracket stripping.
    EXPECT_EQ(EvaluateExpression(QStringLiteral("A"), resolve), QStringLiteral("Щит"));
    EXPECT_EQ(EvaluateExpression(QStringLiteral("<A>"), resolve), QStringLiteral("Щит"));
}
