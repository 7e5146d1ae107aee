/*
 * Checks how TTavkaWorkspace reads and writes its settings XML: round trips of parameters and
 * program options, recovery from a damaged file, which settings folder is chosen, printer
 * calibrations, and label printer setups saved at once. The SettingsTest fixture points the
 * program and per-user paths into a fresh temporary folder before each test, so a test starts with
 * no settings file unless it writes one. Each workspace runs over a TScriptedUserInterface whose
 * recorded messages show what the person would be told. Several tests open a second workspace on
 * the same file to prove what the first one wrote.
 */
#include "domain/common/atomic_file.h"
#include "domain/common/system_locale.h"
#include "domain/files/code_pages.h"
#include "domain/files/localization.h"
#include "domain/files/program_options.h"
#include "domain/files/program_paths.h"
#include "domain/params/calc_param.h"
#include "domain/params/complex_param.h"
#include "domain/params/param_list.h"
#include "domain/table/data_table.h"
#include "domain/table/param_panel.h"
#include "layout/layout_objects.h"
#include "layout/report_output.h"
#include "support/qt_print.h"
#include "support/scripted_user_interface.h"
#include "support/test_environment.h"
#include "workspace/tavka_workspace.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Each test gets its own program and per-user folders.
class SettingsTest : public testing::Test
{
protected:
    // Only the program folder is made here, so settings go to the per-user folder unless a test
    // makes a Settings folder beside the program.
    void SetUp() override
    {
        const QString root = TTestEnvironment::TempFolder();
        TProgramPaths::SetExePath(root + QStringLiteral("/program"));
        TProgramPaths::SetAppDataPath(root + QStringLiteral("/appdata"));
        QDir().mkpath(root + QStringLiteral("/program"));
    }

    // Joins each panel entry's name and tag as "Name:Tag", so one list comparison checks names,
    // tags and their order together.
    QStringList PanelNames(const TTavkaWorkspace& w) const
    {
        QStringList names;
        for (const auto& entry : w.Table().Panel().Entries())
            names.append(entry.Name + u':' + QString::number(entry.Tag));
        return names;
    }
};

// Fills constants, a complex parameter built from two of them, and a calculated parameter whose
// condition reads the constant Цех=2, so its true value applies.
void FillParameters(TTavkaWorkspace& w)
{
    w.Params().SetConstantParamAsText(QStringLiteral("Кромка=ПВХ 2мм\r\nЦех=2\r\n"));
    auto* code = w.Params().Add<TComplexParam>(QStringLiteral("Код"));
    code->ParamList() = QStringList{QStringLiteral("Цех=3"), QStringLiteral("Кромка=4")};
    code->AddChar = u' ';
    code->ReplaceChar = u'_';
    auto* calc = w.Params().Add<TCalcParam>(QStringLiteral("Картинка"));
    calc->SetCondition(QStringLiteral("([Цех] = 2)"));
    calc->SetTrueValue(QStringLiteral("цех2.png"));
}

} // namespace

TEST_F(SettingsTest, RoundTripOfParametersAndOptions)
{
    TScriptedUserInterface ui;
    {
        // The inner scope destroys the first workspace before the file is read back, so only what
        // was written to disk can satisfy the checks below.
        TTavkaWorkspace first(ui);
        first.LoadParamTavka();
        FillParameters(first);
        TOprionProgram& options = first.OptionProgram();
        options.FEmbeddedMode = true;
        options.FActiveTabWindow = 1;
        options.FCurrentLanguage = QStringLiteral("en");
        options.FPrintDataDefaultFolder = QStringLiteral("/srv/Данные");
        options.FExportSettingCSV = QStringLiteral("csv;1");
        options.FScaleIndex = 4;
        options.FWindowWidth = 1280;
        options.FWindowState = 2;
        ASSERT_TRUE(first.SaveParamTavka(options.GetTavkaFileSettings()));
    }
    const QString written = QString::fromUtf8(ReadTestFile(TProgramPaths::AppDataPath() + QStringLiteral("TavkaSettings.xml")));
    const QStringList order = {"<ConstantParams>", "<ComplexParams>", "<CalcParams>", "<DesignParam>", "<ScaleIndex>",
                               "<GridStepIndex>", "<Width>", "<Height>", "<WindowState>", "<ExportCSVSetting>",
                               "<EmbeddedMode>Y", "<ActiveTabOnStop>", "<Language>", "<PrintDataDefaultFolder>"};
    // Each element is searched from where the previous one was found; a missing or earlier element
    // gives -1 or a smaller index and fails EXPECT_GE, so this checks both presence and order.
    qsizetype at = 0;
    for (const QString& element : order) {
        const qsizetype next = written.indexOf(element, at);
        EXPECT_GE(next, at) << element.toStdString() << " in order";
        at = next;
    }

    TTavkaWorkspace second(ui);
    second.LoadParamTavka();
    // The same interface served the first workspace too, so this also shows that neither saving
    // nor loading raised any message.
    EXPECT_TRUE(ui.Messages.isEmpty());
    const TOprionProgram& options = second.OptionProgram();
    EXPECT_TRUE(options.FEmbeddedMode);
    EXPECT_EQ(options.FActiveTabWindow, 1);
    EXPECT_EQ(options.FCurrentLanguage, QStringLiteral("en"));
    EXPECT_EQ(options.FPrintDataDefaultFolder, QStringLiteral("/srv/Данные"));
    EXPECT_EQ(options.FExportSettingCSV, QStringLiteral("csv;1"));
    EXPECT_EQ(options.FScaleIndex, 4);
    // FGridStepIndex was never assigned above, so this checks that the value the first workspace
    // already held survives the round trip.
    EXPECT_EQ(options.FGridStepIndex, 2);
    EXPECT_EQ(options.FWindowWidth, 1280);
    EXPECT_EQ(options.FWindowState, 2);

    TParamList& params = second.Params();
    QStringList names;
    for (int i = 0; i < params.Count(); ++i)
        names.append(params.Item(i)->Name());
    // "№" is present even with no settings file, as the damaged-file test also shows; the
    // constants follow in text order, then the complex and calculated parameters in the order they
    // were added.
    EXPECT_EQ(names, QStringList({"№", "Кромка", "Цех", "Код", "Картинка"})) << "list filled in the stated order";
    EXPECT_EQ(params.ParamByName(QStringLiteral("Код"))->GetValue(), QStringLiteral("__2ПВХ_"));
    // The condition ([Цех] = 2) holds because the constant Цех reads back as 2, so the calculated
    // parameter yields its true value.
    EXPECT_EQ(params.ParamByName(QStringLiteral("Картинка"))->GetValue(), QStringLiteral("цех2.png"));

    // After the leading print-date entry, each parameter has a panel entry in list order.
    EXPECT_EQ(PanelNames(second), QStringList({"Дата печати:-4", "№:-4", "Кромка:-2", "Цех:-2", "Код:-3", "Картинка:-5"}));
    const TDataColumn* constant = second.Table().FindColumnByName(QStringLiteral("Кромка"));
    // Constant columns come back hidden but can still be switched on by the person.
    EXPECT_FALSE(constant->Visible) << "constant columns read with the settings start hidden";
    EXPECT_TRUE(constant->Customizable);
    EXPECT_EQ(second.Table().FindColumnByName(QStringLiteral("Код"))->Width, 6 * 7);
    // The column is linked to the very parameter object in the list, compared as pointers.
    EXPECT_EQ(second.Table().FindColumnByName(QStringLiteral("Картинка"))->LinkedParam,
              params.ParamByName(QStringLiteral("Картинка")));
}

TEST_F(SettingsTest, DamagedFileIsSetAsideAndDefaultsApply)
{
    const QString file = TProgramPaths::AppDataPath() + QStringLiteral("TavkaSettings.xml");
    // The XML is cut off mid-tag, so it cannot be parsed.
    const QByteArray damaged = "<Documents><ConstantParams>Кромка=ПВХ</Const";
    WriteTestFile(file, damaged);

    TScriptedUserInterface ui;
    TTavkaWorkspace w(ui);
    w.LoadParamTavka();

    // Exactly one error is reported, and it names both the original path and the file the damaged
    // contents were moved to.
    ASSERT_EQ(ui.Texts(TScriptedUserInterface::TMessage::Error).size(), 1);
    const QString message = ui.Texts(TScriptedUserInterface::TMessage::Error).front();
    EXPECT_TRUE(message.contains(file));
    // The damaged file is gone from its place, and one copy matching TavkaSettings.damaged-*.xml
    // holds its bytes unchanged.
    EXPECT_FALSE(QFile::exists(file));
    const QStringList aside = QDir(TProgramPaths::AppDataPath()).entryList({QStringLiteral("TavkaSettings.damaged-*.xml")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(message.contains(aside.front())) << "the message says where the copy is";
    EXPECT_EQ(ReadTestFile(TProgramPaths::AppDataPath() + aside.front()), damaged) << "nothing of the old file is lost";

    // With the file set aside, defaults apply: language "ru", "№" as the only parameter, and four
    // table columns.
    EXPECT_EQ(w.OptionProgram().FCurrentLanguage, QStringLiteral("ru"));
    EXPECT_NE(w.Params().ParamByName(QStringLiteral("№")), nullptr);
    EXPECT_EQ(w.Params().Count(), 1);
    EXPECT_EQ(w.Table().ColumnCount(), 4);
}

TEST_F(SettingsTest, SettingsFolderBesideTheProgramWins)
{
    TScriptedUserInterface ui;
    TTavkaWorkspace w(ui);
    // The path is worked out on each call: the same workspace answers differently once the
    // Settings folder exists, with no reload.
    EXPECT_TRUE(w.OptionProgram().GetTavkaFileSettings().startsWith(TProgramPaths::AppDataPath()));
    QDir().mkpath(TProgramPaths::ExePath() + QStringLiteral("Settings"));
    EXPECT_EQ(w.OptionProgram().GetTavkaFileSettings(), TProgramPaths::ExePath() + QStringLiteral("Settings/TavkaSettings.xml"));
    EXPECT_EQ(w.OptionProgram().GetFormFileSettings(), TProgramPaths::ExePath() + QStringLiteral("Settings/TavkaFormSettings.xml"));
    // The log file follows the same choice of folder as the two settings files.
    EXPECT_EQ(TProgramPaths::LogFilePath(), TProgramPaths::ExePath() + QStringLiteral("Settings/BarcodeParamsLog.txt"));
}

TEST_F(SettingsTest, MissingDesignParamKeepsTheOptions)
{
    WriteTestFile(TProgramPaths::AppDataPath() + QStringLiteral("TavkaSettings.xml"),
                  "<Documents><ConstantParams>A=1\r\n</ConstantParams></Documents>");
    TScriptedUserInterface ui;
    TTavkaWorkspace w(ui);
    w.OptionProgram().FWindowWidth = 999;
    w.OptionProgram().FEmbeddedMode = true;
    w.LoadParamTavka();
    EXPECT_EQ(w.OptionProgram().FWindowWidth, 999);
    EXPECT_TRUE(w.OptionProgram().FEmbeddedMode);
    EXPECT_EQ(w.Params().ParamByName(QStringLiteral("A"))->GetValue(), QStringLiteral("1"));
}

TEST_F(SettingsTest, AValueThatCannotBeComputedAbandonsTheOperationWithAMessage)
{
    TScriptedUserInterface ui;
    TTavkaWorkspace w(ui);
    w.LoadParamTavka();
    auto* code = w.Params().Add<TComplexParam>(QStringLiteral("Код"));
    // "abc" is not an integer, so computing the value fails inside GetValue.
    code->ParamList() = QStringList{QStringLiteral("№=abc")};
    bool finished = false;
    // RunOperation stops the lambda at the failure, so finished stays false, and reports the
    // reason as a single error message.
    EXPECT_FALSE(w.RunOperation([&] {
        code->GetValue();
        finished = true;
    }));
    EXPECT_FALSE(finished);
    EXPECT_EQ(ui.Texts(TScriptedUserInterface::TMessage::Error), QStringList({"'abc' is not a valid integer value"}));
    // A failed operation leaves nothing stuck: the next one runs and reports success.
    EXPECT_TRUE(w.RunOperation([] {}));
}

TEST_F(SettingsTest, StartupTakesTheLanguageOfTheSettings)
{
    // The English catalog lies beside the program.
    QDir().mkpath(TProgramPaths::ExePath() + QStringLiteral("locale/en/LC_MESSAGES"));
    // The catalog is copied from the build's binary folder, named by TAVKA_BIN_DIR, into the
    // temporary program folder that Startup searches.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAVKA_BIN_DIR "/locale/en/LC_MESSAGES/default.mo"),
                            TProgramPaths::ExePath() + QStringLiteral("locale/en/LC_MESSAGES/default.mo")));
    WriteTestFile(TProgramPaths::AppDataPath() + QStringLiteral("TavkaSettings.xml"),
                  "<Documents><DesignParam><Language>en</Language></DesignParam></Documents>");
    TScriptedUserInterface ui;
    TTavkaWorkspace w(ui);
    w.Startup();
    // Startup reads the language from the settings before building the table, so fixed column
    // names, the copies caption and panel entries come out in English, while "№" stays as it is.
    EXPECT_NE(w.Table().FindColumnByName(QStringLiteral("Print date")), nullptr);
    EXPECT_EQ(w.Table().Copies()->Caption, QStringLiteral("Copies"));
    EXPECT_EQ(w.Table().Panel().Entry(0).Name, QStringLiteral("Print date"));
    EXPECT_NE(w.Params().ParamByName(QStringLiteral("№")), nullptr);
    EXPECT_EQ(w.Caption(), QStringLiteral("ТОРЕЛ-Тавка 10")) << "the caption was made before the switch";
    // Language, code pages and system locale are process-wide, so they are set back to Russian
    // here for the tests that follow.
    TLocalization::SetLanguage(QStringLiteral("ru"));
    TCodePages::SetFromLanguage(QStringLiteral("ru"));
    // The tests after this one in the same process count on Russian formats.
    TSystemLocale::SetLocale(QLocale(QLocale::Russian, QLocale::Russia));
}

TEST_F(SettingsTest, TheDefaultTemplateComesFromTheProgramFolder)
{
    TScriptedUserInterface ui;
    TTavkaWorkspace w(ui);
    w.LoadParamTavka();
    // With no template file in the program folder, OpenDefaultShablon starts a new template and
    // leaves the file name empty.
    w.OpenDefaultShablon();
    EXPECT_TRUE(w.ShablonFile().isEmpty()) << "none there: a new template";
    w.Shablon().FirstReportPage()->PaperWidth = 33;
    ASSERT_TRUE(w.SaveShablonToFile(TProgramPaths::ExePath() + QStringLiteral("TavkiShab.tvx")));
    w.NewShablon();
    // NewShablon discards the edited template first, so the width of 33 can only come back from
    // the file saved under the default name.
    w.OpenDefaultShablon();
    EXPECT_EQ(w.ShablonFile(), TProgramPaths::ExePath() + QStringLiteral("TavkiShab.tvx"));
    EXPECT_DOUBLE_EQ(w.Shablon().FirstReportPage()->PaperWidth, 33);
}

// Printer calibrations live in the settings only when there is one: a
// settings file of an earlier version reads and writes as it was.
TEST_F(SettingsTest, PrinterCalibrationsAreWrittenOnlyWhenThereIsOne)
{
    TScriptedUserInterface ui;
    const QString file = TProgramPaths::AppDataPath() + QStringLiteral("TavkaSettings.xml");
    {
        TTavkaWorkspace first(ui);
        first.LoadParamTavka();
        // A save with no calibrations writes no PrinterCalibration element, and saving the reread
        // settings again gives the same bytes.
        ASSERT_TRUE(first.SaveParamTavka(file));
    }
    const QByteArray earlier = ReadTestFile(file);
    EXPECT_FALSE(earlier.contains("PrinterCalibration"));
    {
        TTavkaWorkspace again(ui);
        again.LoadParamTavka();
        EXPECT_TRUE(again.OptionProgram().FPrinterCalibrations.empty());
        ASSERT_TRUE(again.SaveParamTavka(file));
        EXPECT_EQ(ReadTestFile(file), earlier) << "unchanged";
        again.OptionProgram().SetCalibration({QStringLiteral("Zebra ZD420"), -1.5, 2, 100.4, 99});
        // The two names differ only in case, so the second call replaces the first entry and the
        // name is stored as last given, which is why the file holds "zebra zd420" with OffsetY
        // 2.25.
        again.OptionProgram().SetCalibration({QStringLiteral("zebra zd420"), -1.5, 2.25, 100.4, 99});
        ASSERT_TRUE(again.SaveParamTavka(file));
    }
    // (The file is indented: compared without the space between elements.)
    const QString written = QString::fromUtf8(ReadTestFile(file)).replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
    EXPECT_TRUE(written.contains(QStringLiteral("<PrinterCalibration><Printer><Name>zebra zd420</Name><OffsetX>-1.5</OffsetX>"
                                                "<OffsetY>2.25</OffsetY><ScaleX>100.4</ScaleX><ScaleY>99</ScaleY></Printer>")))
        << written.toStdString();
    TTavkaWorkspace read(ui);
    read.LoadParamTavka();
    // Lookup ignores case, so the upper-case name finds the stored entry.
    const TPrinterCalibration* calibration = read.OptionProgram().CalibrationOf(QStringLiteral("ZEBRA ZD420"));
    ASSERT_NE(calibration, nullptr);
    EXPECT_EQ(calibration->OffsetY, 2.25);
    EXPECT_EQ(read.CalibrationFor(QStringLiteral("Zebra ZD420")).ScaleX, 100.4);
    // CalibrationFor gives a value rather than a pointer; for a printer with no entry that value
    // reports IsNone.
    EXPECT_TRUE(read.CalibrationFor(QStringLiteral("PDF")).IsNone());

    // Values beyond the limits are refused, in words.
    struct TCase
    {
        double OffsetX, OffsetY, ScaleX, ScaleY;
        bool Refused;
    };
    // The accepted case sits exactly on offsets ±20 and scales 90 and 110; each refused case steps
    // just past one of those limits. CalibrationRefusal returns an empty text when it accepts.
    for (const TCase& c : {TCase{20, -20, 90, 110, false}, TCase{20.5, 0, 100, 100, true}, TCase{0, -21, 100, 100, true},
                           TCase{0, 0, 89.9, 100, true}, TCase{0, 0, 100, 110.1, true}}) {
        EXPECT_EQ(!CalibrationRefusal(c.OffsetX, c.OffsetY, c.ScaleX, c.ScaleY).isEmpty(), c.Refused)
            << c.OffsetX << " " << c.OffsetY << " " << c.ScaleX << " " << c.ScaleY;
    }
}

// A calibration edited by hand into a value that is no number or beyond
// its limits is not taken, and the person is told which and why; the
// others are taken.
TEST_F(SettingsTest, CalibrationValuesThatAreNoneOrBeyondTheLimitsAreRefusedInWords)
{
    struct Case { const char* Element; const char* Text; };
    // Each case spoils one element of the Bad printer with text that is no number, is not finite,
    // is empty, uses hex, or is beyond the limits, while the Good printer stays valid.
    const Case cases[] = {
        {"OffsetX", "nan"}, {"OffsetY", "1e999"}, {"ScaleX", "abc"}, {"ScaleY", ""},
        {"OffsetX", "25"},  {"ScaleY", "1e20"},   {"ScaleX", "-inf"}, {"OffsetY", "0x10"},
    };
    const QString file = TProgramPaths::AppDataPath() + QStringLiteral("TavkaSettings.xml");
    for (const Case& c : cases) {
        QString printer = QStringLiteral("<Printer><Name>Bad</Name><OffsetX>1</OffsetX><OffsetY>-1</OffsetY>"
                                         "<ScaleX>101</ScaleX><ScaleY>99,5</ScaleY></Printer>");
        // Replaces only the content of the chosen element, keeping the other values of the Bad
        // printer.
        printer.replace(QRegularExpression(QStringLiteral("<%1>[^<]*</%1>").arg(QString::fromLatin1(c.Element))),
                        QStringLiteral("<%1>%2</%1>").arg(QString::fromLatin1(c.Element), QString::fromUtf8(c.Text)));
        // "0,5" and "99,5" use a comma as the decimal sign; the Good printer's "0,5" reads as 0.5
        // below.
        WriteTestFile(file, ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Documents><DesignParam><PrinterCalibration>"
                             "<Printer><Name>Good</Name><OffsetX>0,5</OffsetX><ScaleY>99</ScaleY></Printer>" +
                             printer + "</PrinterCalibration></DesignParam></Documents>")
                                .toUtf8());
        TScriptedUserInterface ui;
        TTavkaWorkspace w(ui);
        w.LoadParamTavka();
        // One bad value rejects the whole Bad entry, while the Good entry in the same element is
        // still taken.
        EXPECT_EQ(w.OptionProgram().CalibrationOf(QStringLiteral("Bad")), nullptr) << c.Element << " " << c.Text;
        const TPrinterCalibration* good = w.OptionProgram().CalibrationOf(QStringLiteral("Good"));
        ASSERT_NE(good, nullptr) << c.Element << " " << c.Text;
        EXPECT_EQ(good->OffsetX, 0.5);
        // Good has no ScaleX element, so its scale falls back to 100.
        EXPECT_EQ(good->ScaleX, 100) << "a missing value is the default";
        const QStringList said = ui.Texts(TScriptedUserInterface::TMessage::Error);
        ASSERT_EQ(said.size(), 1) << c.Element << " " << c.Text;
        // The single error names the printer and quotes the element with the exact text, so an
        // empty value shows as «».
        EXPECT_TRUE(said[0].contains(QStringLiteral("Bad")) &&
                    said[0].contains(QStringLiteral("%1: «%2»").arg(QString::fromLatin1(c.Element), QString::fromUtf8(c.Text))))
            << said[0].toStdString();
    }
}

// A label printer's set-up or a calibration the person confirms is in the
// settings file at once, for a host's batch run and after a crash: only that printer's entry
// changes there, so what another process wrote into the file meanwhile
// stays, and so do this process's other options, which wait for its end.
TEST_F(SettingsTest, AConfirmedLabelPrinterSetupIsWrittenAtOnceBesideWhatTheFileHolds)
{
    TScriptedUserInterface ui;
    const QString file = TProgramPaths::AppDataPath() + QStringLiteral("TavkaSettings.xml");
    // One running workspace serves both cases; the file is removed and reloaded each time, so
    // every case starts from defaults.
    TTavkaWorkspace running(ui);
    struct TCase
    {
        const char* Name;
        bool FileThere;
    };
    for (const TCase& c : {TCase{"no file yet", false}, TCase{"a file another process wrote", true}}) {
        QFile::remove(file);
        running.LoadParamTavka();
        running.OptionProgram().FScaleIndex = 5; // changed here, kept for the end
        if (c.FileThere) {
            // Another process is stood in for by a second workspace that writes constants, an
            // Office calibration and two label printer setups before the running one saves.
            TTavkaWorkspace other(ui);
            other.LoadParamTavka();
            other.Params().SetConstantParamAsText(QStringLiteral("Цех=2\r\n"));
            other.OptionProgram().SetCalibration({QStringLiteral("Office"), 1, 1, 100, 100});
            layout::TLabelPrinterSetup tsc;
            tsc.Language = layout::TPrinterLanguage::Tspl;
            other.SetLabelPrinterSetup(QStringLiteral("TSC"), tsc);
            layout::TLabelPrinterSetup old;
            old.Language = layout::TPrinterLanguage::Tspl;
            other.SetLabelPrinterSetup(QStringLiteral("label-raw"), old);
            ASSERT_TRUE(other.SaveParamTavka(file));
        }
        layout::TLabelPrinterSetup zebra;
        zebra.Language = layout::TPrinterLanguage::Zpl;
        zebra.Dpi = 300;
        zebra.Media = layout::TLabelMedia::BlackMark;
        zebra.After = layout::TAfterLabel::Cut;
        zebra.CutEvery = 5;
        // "Label-Raw" matches the other workspace's "label-raw" entry regardless of case, so it is
        // replaced: with a file there the result is TSC plus Label-Raw, two entries rather than
        // three.
        ASSERT_TRUE(running.SaveLabelPrinterSetup(QStringLiteral("Label-Raw"), zebra)) << c.Name;
        // A calibration the person confirms goes the same way.
        ASSERT_TRUE(running.SavePrinterCalibration({QStringLiteral("Label-Raw"), 0.5, 0, 100, 100})) << c.Name;
        // The second calibration replaces the first under a differently cased name, so OffsetX
        // reads back as 1.5 and ScaleY as 99.
        ASSERT_TRUE(running.SavePrinterCalibration({QStringLiteral("LABEL-RAW"), 1.5, -1, 100, 99})) << c.Name;

        TTavkaWorkspace fresh(ui);
        fresh.LoadParamTavka();
        EXPECT_TRUE(fresh.LabelPrinterSetup(QStringLiteral("Label-Raw")) == zebra) << c.Name;
        EXPECT_EQ(fresh.OptionProgram().FLabelPrinters.size(), c.FileThere ? 2u : 1u) << c.Name;
        EXPECT_EQ(fresh.LabelPrinterSetup(QStringLiteral("TSC")).SpeaksLanguage(), c.FileThere) << c.Name;
        EXPECT_EQ(fresh.OptionProgram().CalibrationOf(QStringLiteral("Office")) != nullptr, c.FileThere) << c.Name;
        EXPECT_EQ(fresh.OptionProgram().FPrinterCalibrations.size(), c.FileThere ? 2u : 1u) << c.Name;
        const TPrinterCalibration* calibrated = fresh.OptionProgram().CalibrationOf(QStringLiteral("Label-Raw"));
        ASSERT_NE(calibrated, nullptr) << c.Name;
        EXPECT_EQ(calibrated->OffsetX, 1.5) << c.Name;
        EXPECT_EQ(calibrated->ScaleY, 99) << c.Name;
        // Constants written by the other workspace survive, because only the printer's entry was
        // changed in the file.
        EXPECT_EQ(fresh.Params().GetConstantParamAsText().contains(QStringLiteral("Цех=2")), c.FileThere) << c.Name;
        // FScaleIndex stays 5 in memory; the immediate saves write only the printer entries, and
        // the other options wait for the normal save.
        EXPECT_EQ(running.OptionProgram().FScaleIndex, 5) << c.Name;
    }
    // Back at the system driver: the entry goes from the file.
    ASSERT_TRUE(running.SaveLabelPrinterSetup(QStringLiteral("LABEL-RAW"), {}));
    TTavkaWorkspace fresh(ui);
    fresh.LoadParamTavka();
    EXPECT_FALSE(fresh.LabelPrinterSetup(QStringLiteral("Label-Raw")).SpeaksLanguage());
    EXPECT_TRUE(fresh.LabelPrinterSetup(QStringLiteral("TSC")).SpeaksLanguage());
    EXPECT_TRUE(ui.Texts(TScriptedUserInterface::TMessage::Error).isEmpty());
}
