/*
 * Tests how label templates are saved and opened. The extended .tvx form carries the sheet
 * parameters, stored data parameters and embedded pictures beside the layout, while a .tv form
 * keeps the layout and gaps but no DataParams or pictures. Older binary .tsb files built by
 * BuildTsb are converted on open and are never written back. BuildTemplate fills the fixture's
 * workspace with a label, sheet settings and parameters, and most tests save it, alter the saved
 * text, reopen it and compare SerializeLayout output before and after. A failed open is expected
 * to leave layout, file name, sheet settings, pictures and parameters as they were, with one error
 * per failure, or a log entry in silent mode.
 */
#include "domain/files/program_options.h"
#include "domain/files/program_paths.h"
#include "domain/params/calc_param.h"
#include "domain/params/complex_param.h"
#include "domain/params/param_list.h"
#include "domain/table/data_table.h"
#include "domain/templates/embedded_images.h"
#include "layout/layout_objects.h"
#include "layout/layout_xml.h"
#include "layout/printer_service.h"
#include "layout/units.h"
#include "support/qt_print.h"
#include "support/workspace_fixture.h"
#include "support/scripted_user_interface.h"
#include "support/test_environment.h"
#include "support/tsb_builder.h"
#include "workspace/tavka_workspace.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <limits>

using namespace layout;

namespace {

// Fixture whose helper builds the template that most of the tests save and reopen.
class TemplatesTest : public TWorkspaceTest
{
protected:

    // A label with a text, a barcode and a picture object, a sheet, and
    // stored parameters whose calculated one names a picture file.
    void BuildTemplate()
    {
        // The first report page becomes a 58 x 40 label before objects are added to it.
        TReportPage* page = Workspace->Shablon().FirstReportPage();
        page->PaperWidth = 58;
        page->PaperHeight = 40;
        page->UpdateDimensions();
        auto memo = std::make_unique<TMemoView>();
        memo->Name = QStringLiteral("Memo1");
        // Geometry is in layout units; MmToUnits(2) is written as Left="7.55906", the text the
        // limits test searches for.
        memo->Left = MmToUnits(2);
        memo->Width = MmToUnits(50);
        memo->Height = MmToUnits(6);
        // Brackets, '>', '&' and quotes in one text make the save escape them and the reopen
        // restore them exactly.
        memo->Text = QStringLiteral("Деталь: [Деталь] > 0 & \"ok\"");
        page->AddChild(std::move(memo));
        auto barcode = std::make_unique<TBarcodeView>();
        barcode->Name = QStringLiteral("BarCode1");
        barcode->BarType = QStringLiteral("bcCodeEAN13");
        barcode->Expression = QStringLiteral("[Код]");
        barcode->CalcCheckSum = true;
        page->AddChild(std::move(barcode));
        auto picture = std::make_unique<TPictureView>();
        picture->Name = QStringLiteral("Picture1");
        picture->Expression = QStringLiteral("[Картинка]");
        page->AddChild(std::move(picture));

        // Gaps 2.5 and 3; page with orientation 1, size 256, 100 x 150, margins left 1, top 2,
        // right 3, bottom 4. The reopen test checks each of these values.
        Workspace->ParamTavka.dx = 2.5;
        Workspace->ParamTavka.dy = 3;
        Workspace->ParamTavka.Page = {1, 256, 100, 150, {1, 2, 3, 4}};

        // The file the calculated parameter names; its bytes come back later as the one embedded
        // image.
        WriteTestFile(Path(QStringLiteral("img/ok.PNG")), "PNGDATA");
        // The constant Кромка=ПВХ is set, and the table's constant list is then refreshed from
        // that same text.
        Workspace->Params().SetConstantParamAsText(QStringLiteral("Кромка=ПВХ\r\n"));
        Workspace->Table().RefreshConstatntParamList(Workspace->Params().GetConstantParamAsText(), false);
        // After reopening, Код is expected to evaluate to ПВХ.
        auto* code = Workspace->Params().Add<TComplexParam>(QStringLiteral("Код"));
        code->ParamList() = QStringList{QStringLiteral("Кромка=3")};
        code->AddChar = u'0';
        code->ReplaceChar = u'_';
        // When Кромка is ПВХ, Картинка gives the full path of ok.PNG; otherwise it gives the bare
        // ok.png. The two names differ only in case, and the save carries the picture once.
        auto* calc = Workspace->Params().Add<TCalcParam>(QStringLiteral("Картинка"));
        calc->SetCondition(QStringLiteral("([Кромка] = ПВХ)"));
        calc->SetTrueValue(Path(QStringLiteral("img/ok.PNG")));
        calc->SetFalseValue(QStringLiteral("ok.png"));
    }
};

} // namespace

TEST_F(TemplatesTest, SavedTemplatesReopenWithTheSameGeometryLayoutParametersAndPictures)
{
    BuildTemplate();
    const QString tvx = Path(QStringLiteral("label.TVX"));
    ASSERT_TRUE(Workspace->SaveShablonToFile(tvx));
    const QString text = QString::fromUtf8(ReadTestFile(tvx));
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml")));
    EXPECT_FALSE(text.contains(QStringLiteral("\n  <"))) << "written without indentation";
    // Fragments are matched verbatim, so the order inside TavkaParam and PageParam is fixed: DX,
    // then DY, then PageParam, with orientation, size and width in that order.
    for (const char* element : {"<TavkaDocumnet>", "<TavkaParam><DX>2.5</DX><DY>3</DY><PageParam>",
                                "<PrinterOrientation>1</PrinterOrientation><Size>256</Size><Width>100</Width>",
                                "<MarginLeft>1</MarginLeft><MarginTop>2</MarginTop>", "<DataParams>",
                                "<EmbededImage><Picture><Filename>ok.PNG</Filename>", "Name=\"Page1\""})
        EXPECT_TRUE(text.contains(QString::fromUtf8(element))) << element;
    EXPECT_EQ(text.count(QStringLiteral("<Picture>")), 1) << "ok.PNG and ok.png are carried once";
    // Sheet parameters precede DataParams, and pictures precede the report layout.
    EXPECT_LT(text.indexOf(QStringLiteral("<TavkaParam>")), text.indexOf(QStringLiteral("<DataParams>")));
    EXPECT_LT(text.indexOf(QStringLiteral("<EmbededImage>")), text.indexOf(QStringLiteral("<TfrxReport")));

    const QString tv = Path(QStringLiteral("label.tv"));
    ASSERT_TRUE(Workspace->SaveShablonToFile(tv));
    const QString plain = QString::fromUtf8(ReadTestFile(tv));
    // The .tv save carries neither stored parameters nor pictures.
    EXPECT_FALSE(plain.contains(QStringLiteral("<DataParams>")));
    EXPECT_FALSE(plain.contains(QStringLiteral("<EmbededImage>")));

    // A fresh program opens the extended template.
    TScriptedUserInterface ui;
    // A second workspace with its own scripted interface, so nothing of the fixture's state
    // carries over into this open.
    TTavkaWorkspace other(ui);
    other.LoadParamTavka();
    ASSERT_TRUE(other.OpenShablonFile(tvx, true, true));
    EXPECT_TRUE(ui.Messages.isEmpty());
    EXPECT_EQ(other.ShablonFile(), tvx);
    // The caption ends with the template's file name.
    EXPECT_EQ(other.Caption(), QStringLiteral("ТОРЕЛ-Тавка 10  Шаблон: label.TVX"));
    EXPECT_DOUBLE_EQ(other.ParamTavka.dx, 2.5);
    EXPECT_EQ(other.ParamTavka.Page.Orient, 1);
    EXPECT_EQ(other.ParamTavka.Page.Size, 256);
    EXPECT_EQ(other.ParamTavka.Page.Margin.Left, 1);
    EXPECT_EQ(other.ParamTavka.Page.Margin.Top, 2);
    EXPECT_EQ(other.ParamTavka.Page.Margin.Right, 3);
    EXPECT_EQ(other.ParamTavka.Page.Margin.Bottom, 4);
    EXPECT_EQ(other.ParamTavka.Page.Width, 100);
    EXPECT_EQ(other.ParamTavka.Page.Height, 150);
    TReportPage* page = other.Shablon().FirstReportPage();
    // The saved text names the page Page1, yet after opening, the first page is called Тавка.
    EXPECT_EQ(page->Name, QStringLiteral("Тавка"));
    EXPECT_DOUBLE_EQ(page->PaperWidth, 58);
    auto* memo = static_cast<TMemoView*>(other.Shablon().FindObject(QStringLiteral("Memo1")));
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->Text, QStringLiteral("Деталь: [Деталь] > 0 & \"ok\""));
    EXPECT_TRUE(static_cast<TBarcodeView*>(other.Shablon().FindObject(QStringLiteral("BarCode1")))->CalcCheckSum);
    EXPECT_EQ(other.Params().ParamByName(QStringLiteral("Кромка"))->GetValue(), QStringLiteral("ПВХ"));
    // Код evaluates to ПВХ after the reopen.
    EXPECT_EQ(other.Params().ParamByName(QStringLiteral("Код"))->GetValue(), QStringLiteral("ПВХ"));
    // Картинка gives the full path because Кромка is ПВХ, and it also exists as a table column.
    EXPECT_EQ(other.Params().ParamByName(QStringLiteral("Картинка"))->GetValue(), Path(QStringLiteral("img/ok.PNG")));
    EXPECT_NE(other.Table().FindColumnByName(QStringLiteral("Картинка")), nullptr);
    ASSERT_EQ(other.EmbededImageList().Count(), 1);
    // Only the file name is kept, and the bytes are the ones written to img/ok.PNG.
    EXPECT_EQ(other.EmbededImageList().Item(0).FFileName, QStringLiteral("ok.PNG"));
    EXPECT_EQ(other.EmbededImageList().Item(0).FStream, QByteArray("PNGDATA"));

    // The plain template reopens with the same layout; parameters and
    // pictures stay.
    const QByteArray fromTvx = SerializeLayout(other.Shablon());
    ASSERT_TRUE(other.OpenShablonFile(tv, true, true));
    // Opening the .tv gives a layout that serializes byte for byte like the one from the .tvx.
    EXPECT_EQ(SerializeLayout(other.Shablon()), fromTvx);
    EXPECT_EQ(other.EmbededImageList().Count(), 1);
    EXPECT_NE(other.Params().ParamByName(QStringLiteral("Код")), nullptr);
}

TEST_F(TemplatesTest, MissingElementsTakeTheirDefaults)
{
    // The workspace's layout without the XML declaration line SerializeLayout writes first, so it
    // can be nested inside a hand-written document.
    const QString layout = QString::fromUtf8(SerializeLayout(Workspace->Shablon()).mid(QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n").size()));
    // An old-style document whose sheet parameters hold only a page size and a printer that does
    // not exist.
    WriteTestFile(Path(QStringLiteral("old.tv")),
                  ("<?xml version=\"1.0\"?><TavkaDocumnet><TavkaParam><PageParam><Size>281</Size>"
                   "<Printer>Нет такого принтера</Printer></PageParam></TavkaParam>" + layout + "</TavkaDocumnet>").toUtf8());
    ASSERT_TRUE(Workspace->OpenShablonFile(Path(QStringLiteral("old.tv")), true, true));
    // Each missing value takes its default: gaps 1, page width 210, left margin 1, and the current
    // printer in place of the unknown one.
    EXPECT_DOUBLE_EQ(Workspace->ParamTavka.dx, 1.0);
    EXPECT_DOUBLE_EQ(Workspace->ParamTavka.dy, 1.0);
    EXPECT_EQ(Workspace->ParamTavka.Page.Size, 256) << "281 reads as 256";
    EXPECT_EQ(Workspace->ParamTavka.Page.Width, 210);
    EXPECT_EQ(Workspace->ParamTavka.Page.Margin.Left, 1);
    EXPECT_EQ(Workspace->ParamTavka.PrinterName, TPrinterService::CurrentPrinter());
}

TEST_F(TemplatesTest, WithoutPageReloadOnlyTheGapsAreTaken)
{
    BuildTemplate();
    ASSERT_TRUE(Workspace->SaveShablonToFile(Path(QStringLiteral("a.tv"))));
    // NewShablon resets the state: gaps 0, a caption without a file name, no template file and an
    // 80-wide label.
    Workspace->NewShablon();
    EXPECT_DOUBLE_EQ(Workspace->ParamTavka.dx, 0) << "a new template has no gaps";
    EXPECT_EQ(Workspace->Caption(), QStringLiteral("ТОРЕЛ-Тавка 10"));
    EXPECT_TRUE(Workspace->ShablonFile().isEmpty());
    EXPECT_DOUBLE_EQ(Workspace->Shablon().FirstReportPage()->PaperWidth, 80);
    // With both flags false, only the gaps dx and dy come from the file; orientation 0 and left
    // margin 5 stay as NewShablon left them.
    ASSERT_TRUE(Workspace->OpenShablonFile(Path(QStringLiteral("a.tv")), false, false));
    EXPECT_DOUBLE_EQ(Workspace->ParamTavka.dx, 2.5);
    EXPECT_DOUBLE_EQ(Workspace->ParamTavka.dy, 3);
    EXPECT_EQ(Workspace->ParamTavka.Page.Orient, 0) << "page setup kept";
    EXPECT_EQ(Workspace->ParamTavka.Page.Margin.Left, 5);
}

TEST_F(TemplatesTest, AnExtendedTemplateWithoutParametersKeepsTheCurrentOnes)
{
    BuildTemplate();
    ASSERT_TRUE(Workspace->SaveShablonToFile(Path(QStringLiteral("full.tvx"))));
    ASSERT_TRUE(Workspace->OpenShablonFile(Path(QStringLiteral("full.tvx")), true, true));
    ASSERT_EQ(Workspace->EmbededImageList().Count(), 1);
    // The same document without DataParams.
    QString text = QString::fromUtf8(ReadTestFile(Path(QStringLiteral("full.tvx"))));
    // Cuts from <DataParams> through the end of </EmbededImage>; 15 is that closing tag's length,
    // so the cut ends just after it.
    text.remove(text.indexOf(QStringLiteral("<DataParams>")),
                text.indexOf(QStringLiteral("</EmbededImage>")) + 15 - text.indexOf(QStringLiteral("<DataParams>")));
    WriteTestFile(Path(QStringLiteral("bare.tvx")), text.toUtf8());
    // A constant set now must survive the open, since the file has no DataParams to replace it.
    Workspace->Params().SetConstantParamAsText(QStringLiteral("Новый=1\r\n"));
    ASSERT_TRUE(Workspace->OpenShablonFile(Path(QStringLiteral("bare.tvx")), true, true));
    EXPECT_NE(Workspace->Params().ParamByName(QStringLiteral("Новый")), nullptr);
    // The picture loaded from full.tvx stays as well.
    EXPECT_EQ(Workspace->EmbededImageList().Count(), 1);
}

TEST_F(TemplatesTest, AnUnreadableTemplateChangesNothing)
{
    BuildTemplate();
    ASSERT_TRUE(Workspace->SaveShablonToFile(Path(QStringLiteral("good.tvx"))));
    ASSERT_TRUE(Workspace->OpenShablonFile(Path(QStringLiteral("good.tvx")), true, true));
    const QByteArray before = SerializeLayout(Workspace->Shablon());

    // Three bad files: XML cut off inside the layout, a document with no layout, and a .tsb cut to
    // its first 500 bytes.
    WriteTestFile(Path(QStringLiteral("broken.tvx")), "<TavkaDocumnet><TavkaParam><DX>9</DX></TavkaParam><TfrxReport>");
    WriteTestFile(Path(QStringLiteral("nolayout.tv")), "<TavkaDocumnet><TavkaParam><DX>9</DX></TavkaParam></TavkaDocumnet>");
    WriteTestFile(Path(QStringLiteral("cut.tsb")), BuildTsb({TTsbItem{}, TTsbItem{}}, TTsbPage{}).left(500));
    for (const char* name : {"broken.tvx", "nolayout.tv", "cut.tsb"})
        EXPECT_FALSE(Workspace->OpenShablonFile(Path(QString::fromLatin1(name)), true, true)) << name;
    // A path that does not exist also fails to open.
    EXPECT_FALSE(Workspace->OpenShablonFile(Path(QStringLiteral("missing.tv")), true, true));

    const QStringList errors = UI.Texts(TScriptedUserInterface::TMessage::Error);
    ASSERT_EQ(errors.size(), 3) << "a missing file is not reported";
    // The XML error names the file and a line.
    EXPECT_TRUE(errors[0].contains(QStringLiteral("broken.tvx")) && errors[0].contains(QStringLiteral("line")));
    // After four failed opens, layout, file name, gaps, pictures and parameters are still those of
    // good.tvx.
    EXPECT_EQ(SerializeLayout(Workspace->Shablon()), before);
    EXPECT_EQ(Workspace->ShablonFile(), Path(QStringLiteral("good.tvx")));
    EXPECT_DOUBLE_EQ(Workspace->ParamTavka.dx, 2.5);
    EXPECT_EQ(Workspace->EmbededImageList().Count(), 1);
    EXPECT_NE(Workspace->Params().ParamByName(QStringLiteral("Код")), nullptr);
}

TEST_F(TemplatesTest, NumbersBeyondTheDocumentLimitsRefuseTheTemplate)
{
    BuildTemplate();
    ASSERT_TRUE(Workspace->SaveShablonToFile(Path(QStringLiteral("good.tvx"))));
    const QString good = QString::fromUtf8(ReadTestFile(Path(QStringLiteral("good.tvx"))));
    struct Case { const char* File; QString From, To; const char* Named; };
    // Each case replaces one saved value with one out of range: a left edge of 1e300, an infinite
    // gap, the largest int as a top margin, and a near-largest number inside a parameter list. The
    // text is written under each case's name whatever its extension.
    const Case cases[] = {
        {"left.tv", QStringLiteral("Name=\"Memo1\" Left=\"7.55906\""), QStringLiteral("Name=\"Memo1\" Left=\"1e300\""), "1e300"},
        {"dx.tvx", QStringLiteral("<DX>2.5</DX>"), QStringLiteral("<DX>inf</DX>"), "inf"},
        {"margin.tv", QStringLiteral("<MarginTop>2</MarginTop>"), QStringLiteral("<MarginTop>2147483647</MarginTop>"), "2147483647"},
        {"length.tvx", QStringLiteral("Кромка=3"), QStringLiteral("Кромка=2147483640"), "2147483640"},
    };
    const QByteArray before = SerializeLayout(Workspace->Shablon());
    for (const Case& c : cases) {
        QString text = good;
        // The From text must be found in the saved file, so a change in how the save writes these
        // values fails here instead of passing unnoticed.
        ASSERT_TRUE(text.contains(c.From)) << c.File;
        WriteTestFile(Path(QString::fromLatin1(c.File)), text.replace(c.From, c.To).toUtf8());
        UI.Messages.clear();
        EXPECT_FALSE(Workspace->OpenShablonFile(Path(QString::fromLatin1(c.File)), true, true)) << c.File;
        const QStringList errors = UI.Texts(TScriptedUserInterface::TMessage::Error);
        ASSERT_EQ(errors.size(), 1) << c.File;
        // The single error names both the file and the value that was refused.
        EXPECT_TRUE(errors[0].contains(QString::fromLatin1(c.File)) && errors[0].contains(QString::fromLatin1(c.Named)))
            << errors[0].toStdString();
        EXPECT_EQ(SerializeLayout(Workspace->Shablon()), before);
    }

    // The older format: a size that is not a number.
    TTsbItem item;
    // A NaN width in the older format; the error names the item, counted from 1, and the field.
    item.Width = std::numeric_limits<double>::quiet_NaN();
    WriteTestFile(Path(QStringLiteral("nan.tsb")), BuildTsb({item}, TTsbPage{}));
    UI.Messages.clear();
    EXPECT_FALSE(Workspace->OpenShablonFile(Path(QStringLiteral("nan.tsb")), true, true));
    ASSERT_EQ(UI.Texts(TScriptedUserInterface::TMessage::Error).size(), 1);
    EXPECT_TRUE(UI.Texts(TScriptedUserInterface::TMessage::Error)[0].contains(QStringLiteral("item 1 width")));
}

TEST_F(TemplatesTest, InSilentModeAnUnreadableTemplateIsLoggedNotShown)
{
    WriteTestFile(Path(QStringLiteral("broken.tv")), "<TavkaDocumnet><TfrxReport>");
    // In silent mode the failure goes to the log file instead of a message.
    Workspace->FSilentMode = true;
    EXPECT_FALSE(Workspace->OpenShablonFile(Path(QStringLiteral("broken.tv")), true, true));
    EXPECT_TRUE(UI.Messages.isEmpty()) << "a host's silent print never waits on a dialog";
    EXPECT_TRUE(QString::fromUtf8(ReadTestFile(TProgramPaths::LogFilePath())).contains(QStringLiteral("broken.tv")));
}

TEST_F(TemplatesTest, OlderFormatIsConverted)
{
    // Picture bytes: the BM signature followed by 60 filler bytes.
    const QByteArray bmp = QByteArray("BM") + QByteArray(60, '\x01');
    // Two line items over the same box (left -3, top 2, 20 x 10) that differ only in their
    // direction and left edge.
    TTsbItem line;
    line.Left = -3;
    line.Top = 2;
    line.Width = 20;
    line.Height = 10;
    line.Linia = true;
    line.LineDirection = 2;
    TTsbItem otherLine = line;
    otherLine.Left = 5;
    otherLine.LineDirection = 1;
    // An item marked both square and oval; it converts to an ellipse.
    TTsbItem both;
    both.Kvadrat = true;
    both.Oval = true;
    TTsbItem barcode;
    barcode.BarCode = true;
    barcode.Caption = "\xCA\xEE\xE4"; // "Код" in windows-1251
    barcode.DataCell = "\xCA\xEE\xE4";
    // Type 14 is expected to convert to bcCodeEAN13, CheckSum 1 to CalcCheckSum true, and ShowText
    // 0 to hidden text.
    barcode.BarType = 14;
    barcode.CheckSum = 1;
    barcode.ShowText = 0;
    TTsbItem caption;
    caption.Caption = "\xD2\xE5\xEA\xF1\xF2";
    // Border, border width and colour settings; the test expects a centred memo with a top frame
    // line in colour 255.
    caption.Border = 0x0102;
    caption.BorderWidth = 2;
    caption.BorderColor = 255;
    TTsbItem picture;
    picture.Picture = bmp;
    TTsbPage page;
    page.FrameLines = 1 | 8; // right and top
    page.FrameWidth = 1.5;
    // A landscape page, expected to become orientation 1 with size 256 and width 120.
    page.Portrait = false;
    page.Size = 256;
    page.Width = 120;
    page.Height = 90;
    const QString path = Path(QStringLiteral("old.TSB"));
    // Six items in order: two lines, the square-oval, the barcode, the caption and the picture.
    WriteTestFile(path, BuildTsb({line, otherLine, both, barcode, caption, picture}, page));

    const QString captionBefore = Workspace->Caption();
    ASSERT_TRUE(Workspace->OpenShablonFile(path, true, true));
    EXPECT_EQ(Workspace->ShablonFile(), path);
    EXPECT_EQ(Workspace->Caption(), captionBefore) << "a conversion leaves the caption";
    const TParamTavka& sheet = Workspace->ParamTavka;
    // The converted page is expected to give gaps 2 and 3 and margins top 1, left 2, bottom 3,
    // right 4.
    EXPECT_DOUBLE_EQ(sheet.dx, 2);
    EXPECT_DOUBLE_EQ(sheet.dy, 3);
    EXPECT_EQ(sheet.Page.Orient, 1);
    EXPECT_EQ(sheet.Page.Width, 120);
    EXPECT_EQ(sheet.Page.Margin.Top, 1);
    EXPECT_EQ(sheet.Page.Margin.Left, 2);
    EXPECT_EQ(sheet.Page.Margin.Bottom, 3);
    EXPECT_EQ(sheet.Page.Margin.Right, 4);

    TReportPage* label = Workspace->Shablon().FirstReportPage();
    EXPECT_EQ(label->Name, QStringLiteral("Тавка"));
    // The label is 80 wide, while the converted sheet width is 120.
    EXPECT_DOUBLE_EQ(label->PaperWidth, 80);
    // The frame bits differ between the formats: .tsb bits 1 and 8 become frame bits 2 and 4.
    EXPECT_EQ(label->Frame.Typ, 2 | 4) << "right and top";
    EXPECT_DOUBLE_EQ(label->Frame.Width, 1.5);
    const auto& objects = label->Children();
    ASSERT_EQ(objects.size(), 6u) << "barcode only for the captioned barcode item";
    EXPECT_EQ(objects[5]->Kind(), TObjectKind::Picture);
    auto shape = [&](int i) { return static_cast<const TShapeView*>(objects[static_cast<size_t>(i)].get()); };
    EXPECT_DOUBLE_EQ(objects[0]->Left, 0) << "a negative left edge is placed at 0";
    // Top 2 in millimetres converts to layout units.
    EXPECT_DOUBLE_EQ(objects[0]->Top, MmToUnits(2));
    // LineDirection 2 becomes skDiagonal2 and LineDirection 1 becomes skDiagonal1.
    EXPECT_EQ(shape(0)->Shape, QStringLiteral("skDiagonal2"));
    EXPECT_EQ(shape(1)->Shape, QStringLiteral("skDiagonal1"));
    EXPECT_EQ(shape(2)->Shape, QStringLiteral("skEllipse"));
    const auto* code = static_cast<const TBarcodeView*>(objects[3].get());
    EXPECT_EQ(code->Kind(), TObjectKind::Barcode);
    EXPECT_EQ(code->BarType, QStringLiteral("bcCodeEAN13"));
    // The barcode's expression is the bare caption text Код, without brackets.
    EXPECT_EQ(code->Expression, QStringLiteral("Код"));
    EXPECT_TRUE(code->CalcCheckSum);
    EXPECT_FALSE(code->ShowText);
    const auto* memo = static_cast<const TMemoView*>(objects[4].get());
    EXPECT_EQ(memo->Text, QStringLiteral("Текст"));
    EXPECT_EQ(memo->HAlign, QStringLiteral("haCenter"));
    EXPECT_EQ(memo->Frame.Typ, 4) << "code 2: the top line";
    EXPECT_EQ(memo->Frame.Color, 255);
    // The picture block follows its record.
    WriteTestFile(path, BuildTsb({picture, caption}, page));
    ASSERT_TRUE(Workspace->OpenShablonFile(path, true, true));
    const auto& converted = Workspace->Shablon().FirstReportPage()->Children();
    ASSERT_EQ(converted.size(), 2u);
    // The picture bytes are carried unchanged, and the caption after the picture still becomes a
    // memo.
    EXPECT_EQ(static_cast<const TPictureView*>(converted[0].get())->PictureData, bmp);
    EXPECT_EQ(converted[1]->Kind(), TObjectKind::Memo);

    // A count larger than the file holds is refused.
    WriteTestFile(path, BuildTsb({caption}, page, 100000));
    EXPECT_FALSE(Workspace->OpenShablonFile(path, true, true));
    // Overwrites the count at the start of the file with a negative value.
    QByteArray negative = BuildTsb({caption}, page);
    negative[0] = '\xFB';
    negative[1] = negative[2] = negative[3] = '\xFF'; // -5
    WriteTestFile(path, negative);
    EXPECT_FALSE(Workspace->OpenShablonFile(path, true, true));
    // Each of the two refusals reports one error.
    EXPECT_EQ(UI.Texts(TScriptedUserInterface::TMessage::Error).size(), 2);
}

TEST_F(TemplatesTest, AnOlderFormatFileIsNeverOverwritten)
{
    const QString path = Path(QStringLiteral("old.tsb"));
    const QByteArray original = BuildTsb({TTsbItem{}}, TTsbPage{});
    WriteTestFile(path, original);
    ASSERT_TRUE(Workspace->OpenShablonFile(path, true, true));

    // Batch: refused with a message.
    Workspace->SetInteractive(false);
    // A changed gap, so that applying the page setup has something to save.
    TParamTavka sheet = Workspace->ParamTavka;
    sheet.dx = 7;
    const TReportPage* label = Workspace->Shablon().FirstReportPage();
    Workspace->ApplyPageSetup(sheet, label->PaperWidth, label->PaperHeight);
    // In batch mode, old.tsb stays byte for byte unchanged and one error is reported.
    EXPECT_EQ(ReadTestFile(path), original);
    EXPECT_EQ(UI.Texts(TScriptedUserInterface::TMessage::Error).size(), 1);

    // Interactive: a new name is asked for.
    Workspace->SetInteractive(true);
    // In interactive mode, the queued name new.tv takes the save and the .tsb is untouched.
    UI.FileAnswers = {Path(QStringLiteral("new.tv"))};
    Workspace->ApplyPageSetup(sheet, label->PaperWidth, label->PaperHeight);
    EXPECT_EQ(ReadTestFile(path), original);
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("new.tv"))));
    // A direct save to the .tsb path is refused.
    EXPECT_FALSE(Workspace->SaveShablonToFile(path));
    EXPECT_EQ(ReadTestFile(path), original);
}

// "Сохранить шаблон" proposes the template's own file, so that it is saved
// in place without a question; another file that is there is replaced only
// on "Да", else the dialog comes back with that name.
TEST_F(TemplatesTest, SavingProposesTheTemplatesOwnFileAndAsksBeforeReplacingAnother)
{
    EXPECT_EQ(Workspace->ProposedShablonFile(), QString()) << "a new template has no file yet";
    QDir().mkpath(Path(QStringLiteral("shop")));
    // own is saved and opened so that it becomes the template's file, other holds unrelated bytes,
    // and dx 4 marks a change to look for after the save.
    const QString own = Path(QStringLiteral("shop/label.tv"));
    const QString other = Path(QStringLiteral("shop/other.tv"));
    ASSERT_TRUE(Workspace->SaveShablonToFile(own));
    ASSERT_TRUE(Workspace->OpenShablonFile(own, true, true));
    WriteTestFile(other, "the shop's other label");
    Workspace->ParamTavka.dx = 4;

    struct Step
    {
        const char* Name;
        QStringList Chosen;   // the names given to the dialogs, in order
        QList<bool> Replace;  // the answers to "replace it?"
        bool Saved;
        QStringList Proposed; // what each dialog proposed
        int Questions;
    };
    // In step two, other is chosen and replacing it is refused, so the dialog comes back proposing
    // other and is then cancelled.
    const Step steps[] = {
        {"in place", {own}, {}, true, {own}, 0},
        {"another file, not replaced: the dialog again, then cancelled", {other, QString()}, {false}, false, {own, other}, 1},
        {"another file, replaced", {other}, {true}, true, {own}, 1},
    };
    // Steps run in order on one workspace; step three saves over other, so other is the template's
    // file afterwards.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        UI.Messages.clear();
        UI.ProposedFiles.clear();
        UI.FileAnswers = step.Chosen;
        UI.YesNoAnswers = step.Replace;
        EXPECT_EQ(Workspace->ActionSaveShablonExecute(), step.Saved);
        EXPECT_EQ(UI.ProposedFiles, step.Proposed);
        const QStringList questions = UI.Texts(TScriptedUserInterface::TMessage::Question);
        EXPECT_EQ(questions.size(), step.Questions);
        for (const QString& question : questions)
            EXPECT_EQ(question, QStringLiteral("Файл %1 уже существует. Заменить его?").arg(other));
        // When nothing is saved, other keeps its original bytes.
        if (!step.Saved) {
            EXPECT_EQ(ReadTestFile(other), QByteArray("the shop's other label"));
        }
    }
    // After the replace, other is the template's file and holds the gap 4.
    EXPECT_EQ(Workspace->ShablonFile(), other);
    ASSERT_TRUE(Workspace->OpenShablonFile(other, true, true));
    EXPECT_DOUBLE_EQ(Workspace->ParamTavka.dx, 4);

    // An older-format file is never written: its name as a .tv beside it.
    const QString old = Path(QStringLiteral("shop/old.tsb"));
    WriteTestFile(old, BuildTsb({TTsbItem{}}, TTsbPage{}));
    ASSERT_TRUE(Workspace->OpenShablonFile(old, true, true));
    // The proposed name swaps the .tsb suffix for .tv in the same folder.
    EXPECT_EQ(Workspace->ProposedShablonFile(), Path(QStringLiteral("shop/old.tv")));
}

TEST_F(TemplatesTest, PicturesGoToThePicturesFolderOfTheDataFileWithoutOverwriting)
{
    BuildTemplate();
    ASSERT_TRUE(Workspace->SaveShablonToFile(Path(QStringLiteral("p.tvx"))));
    ASSERT_TRUE(Workspace->OpenShablonFile(Path(QStringLiteral("p.tvx")), true, true));
    // A file already there stays unchanged.
    WriteTestFile(Path(QStringLiteral("data/Pictures/other.png")), "x");
    Workspace->EmbededImageList().AddImage(QStringLiteral("other.png"), "new bytes");
    WriteTestFile(Path(QStringLiteral("data/orders.tav")), "\xEF\xBB\xBF" "A\r\n1\r\n");
    // Opening a data file in data/ writes the embedded pictures into data/Pictures beside it.
    ASSERT_TRUE(Workspace->OpenDataFile(Path(QStringLiteral("data/orders.tav"))));
    EXPECT_EQ(ReadTestFile(Path(QStringLiteral("data/Pictures/ok.PNG"))), QByteArray("PNGDATA"));
    EXPECT_EQ(ReadTestFile(Path(QStringLiteral("data/Pictures/other.png"))), QByteArray("x"));
    auto* picture = static_cast<TPictureView*>(Workspace->Shablon().FindObject(QStringLiteral("Picture1")));
    // The picture object is pointed at that folder's absolute path.
    EXPECT_EQ(picture->PictureFolder, QFileInfo(Path(QStringLiteral("data/Pictures"))).absoluteFilePath());
}

TEST_F(TemplatesTest, DocumentPictureNamesNeverLeaveThePicturesFolder)
{
    // Five entries: one with parent-folder parts, one that is just "..", a Windows absolute path,
    // one with no name and one with no data. Every entry except the last shares the same base64
    // data.
    const QString document = QStringLiteral(
        "<?xml version=\"1.0\"?><TavkaDocumnet><DataParams/><EmbededImage>"
        "<Picture><Filename>../../evil.png</Filename><Filedata>%1</Filedata></Picture>"
        "<Picture><Filename>..</Filename><Filedata>%1</Filedata></Picture>"
        "<Picture><Filename>C:\\Windows\\bad.bmp</Filename><Filedata>%1</Filedata></Picture>"
        "<Picture><Filename></Filename><Filedata>%1</Filedata></Picture>"
        "<Picture><Filename>empty.png</Filename><Filedata></Filedata></Picture>"
        "</EmbededImage>%2</TavkaDocumnet>")
        .arg(QString::fromLatin1(QByteArray("IMG").toBase64()),
             QString::fromUtf8(SerializeLayout(Workspace->Shablon()).mid(
                 QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n").size())));
    WriteTestFile(Path(QStringLiteral("evil.tvx")), document.toUtf8());
    ASSERT_TRUE(Workspace->OpenShablonFile(Path(QStringLiteral("evil.tvx")), true, true));
    // Only two entries remain, reduced to their last path part, while "..", the nameless entry and
    // the dataless one are dropped.
    ASSERT_EQ(Workspace->EmbededImageList().Count(), 2);
    EXPECT_EQ(Workspace->EmbededImageList().Item(0).FFileName, QStringLiteral("evil.png"));
    EXPECT_EQ(Workspace->EmbededImageList().Item(1).FFileName, QStringLiteral("bad.bmp"));

    WriteTestFile(Path(QStringLiteral("deep/in/data.tav")), "\xEF\xBB\xBF" "A\r\n1\r\n");
    ASSERT_TRUE(Workspace->OpenDataFile(Path(QStringLiteral("deep/in/data.tav"))));
    // The picture is written under deep/in/Pictures and in no folder above it.
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("deep/in/Pictures/evil.png"))));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("evil.png"))));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("deep/evil.png"))));
}

TEST(EmbeddedImages, OnlyPictureFilesAreCarried)
{
    struct Case { const char* Name; bool Picture; };
    // The match ignores case and any path, as in a.PNG and C:\x\y.Jpg. jpg, png, bmp and wmf count
    // as pictures here, while jpeg, gif and a bare "png" do not.
    const Case cases[] = {{"a.jpg", true}, {"a.PNG", true}, {"a.bmp", true}, {"a.wmf", true},
                          {"logo.jpeg", false}, {"png", false}, {"C:\\x\\y.Jpg", true}, {"a.gif", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsPictureFile(QString::fromLatin1(c.Name)), c.Picture) << c.Name;
}
