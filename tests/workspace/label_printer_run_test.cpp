/*
 * Tests for printing labels to thermal-printer languages, ZPL and TSPL, and for the journal of
 * print runs. The fixture builds a 58 × 40 mm template with a text and a Code 128 barcode, and
 * opens four parts, the second with two copies, which makes five labels. Output goes to files
 * through command texts given to ReadParamExecuting, or to a TStandInPrinter listening on a local
 * port. Files and printer bytes are decoded with DecodeZpl and DecodeTspl and compared label by
 * label. Runs reads the journal, newest run first, to check each output's kind, target and
 * options.
 */
#include "domain/files/program_options.h"
#include "domain/files/program_paths.h"
#include "journal/print_journal.h"
#include "layout/layout_objects.h"
#include "layout/printer_service.h"
#include "layout/units.h"
#include "support/label_decoder.h"
#include "support/stand_in_printer.h"
#include "support/workspace_fixture.h"
#include "workspace/output_messages.h"
#include "workspace/tavka_workspace.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace layout;

namespace {

// A 58 x 40 mm roll label with a Cyrillic text and a Code 128 of the part,
// and four parts, the second printed twice.
class LabelPrinterRunTest : public TWorkspaceTest
{
protected:
    void SetUp() override
    {
        TWorkspaceTest::SetUp();
        Workspace->NewShablon();
        TReportPage* page = Workspace->Shablon().FirstReportPage();
        page->PaperWidth = 58;
        page->PaperHeight = 40;
        page->UpdateDimensions();
        auto memo = std::make_unique<TMemoView>();
        memo->Name = QStringLiteral("Memo1");
        memo->Left = MmToUnits(2);
        memo->Top = MmToUnits(2);
        memo->Width = MmToUnits(54);
        memo->Height = MmToUnits(8);
        memo->Text = QStringLiteral("Деталь [Деталь]");
        page->AddChild(std::move(memo));
        auto barcode = std::make_unique<TBarcodeView>();
        barcode->Name = QStringLiteral("BarCode1");
        barcode->Left = MmToUnits(2);
        barcode->Top = MmToUnits(12);
        barcode->Width = MmToUnits(54);
        barcode->Height = MmToUnits(20);
        barcode->BarType = QStringLiteral("bcCode128");
        barcode->Expression = QStringLiteral("[Номер]");
        barcode->AutoSize = false;
        page->AddChild(std::move(barcode));
        // The page settings and zero offsets keep the label at the top left.
        Workspace->ParamTavka.Page = {0, 256, 58, 40, {0, 0, 0, 0}};
        Workspace->ParamTavka.dx = 0;
        Workspace->ParamTavka.dy = 0;
        WriteTestFile(Path(QStringLiteral("data.tav")),
                      "\xEF\xBB\xBF" + QStringLiteral("Деталь\tНомер\tTAVCopies\r\nБок\tP-1\t1\r\nПолка\tP-2\t2\r\n"
                                                      "Дно\tP-3\t1\r\nДверь\tP-4\t1\r\n")
                                           .toUtf8());
        ASSERT_TRUE(Workspace->OpenDataFile(Path(QStringLiteral("data.tav"))));
        // Silent mode is set after the data is opened, so the printing runs below ask nothing of
        // the UI.
        Workspace->FSilentMode = true;
    }

    // Reads up to 100 runs. If the journal cannot be opened, the test fails here with the error,
    // and an empty list is returned so callers fail on sizes rather than crash.
    std::vector<TJournalRun> Runs()
    {
        std::vector<TJournalRun> runs;
        QString error;
        TPrintJournal* journal = Workspace->Journal(&error);
        EXPECT_TRUE(journal) << error.toStdString();
        if (journal)
            journal->Runs(100, runs, &error);
        return runs;
    }
};

} // namespace

TEST_F(LabelPrinterRunTest, CommandsWriteThePrintersLanguageIntoAFile)
{
    struct TCase
    {
        const char* Command;
        int Dpi;
        bool Zpl;
    };
    for (const TCase& c : {TCase{"/EX_ZPL=", 203, true}, TCase{"/EX_TSPL=", 300, false}}) {
        const QString file = Path(c.Zpl ? QStringLiteral("labels.zpl") : QStringLiteral("labels.tspl"));
        // Both export fields are cleared, so each case writes only the file its own command names.
        Workspace->FExportZplFile.clear();
        Workspace->FExportTsplFile.clear();
        const auto result = Workspace->ReadParamExecuting(QString::fromLatin1(c.Command) + file +
                                                          QStringLiteral(" /DPI=%1 /SILENT /PRINT_ALL").arg(c.Dpi));
        ASSERT_TRUE(result.Printed);
        EXPECT_EQ(result.PrintResult, TTavkaWorkspace::prPrinted);
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        const TDecodedJob job = c.Zpl ? DecodeZpl(bytes) : DecodeTspl(bytes, c.Dpi);
        ASSERT_TRUE(job.Error.isEmpty()) << job.Error.toStdString();
        // Four parts, the second's two copies one label with a quantity.
        ASSERT_EQ(job.Labels.size(), 4u);
        // The second part's two copies come out as one label with quantity 2, not as two labels.
        EXPECT_EQ(job.Labels[1].Quantity, 2);
        // The label width in dots is 58 mm at the given resolution: qRound(58 / 25.4 × 203) = 464
        // for ZPL, and qRound(58 / 25.4 × 300) = 685 for TSPL.
        EXPECT_EQ(job.Labels[0].Picture.width(), qRound(58 / 25.4 * c.Dpi));
    }
    const std::vector<TJournalRun> runs = Runs();
    ASSERT_GE(runs.size(), 2u);
    // The newest run comes first, so the TSPL case, printed second, is runs[0].
    EXPECT_EQ(runs[0].OutputKind, QStringLiteral("tspl"));
    EXPECT_EQ(runs[0].OutputOptions, QStringLiteral("300 dpi"));
    EXPECT_EQ(runs[1].OutputKind, QStringLiteral("zpl"));

    // A resolution no label printer has is a wrong call: nothing prints.
    const QString file = Path(QStringLiteral("wrong.zpl"));
    // 250 dpi is rejected as a bad argument before anything is written.
    const auto wrong = Workspace->ReadParamExecuting(QStringLiteral("/EX_ZPL=") + file + QStringLiteral(" /DPI=250 /PRINT_ALL"));
    EXPECT_TRUE(wrong.BadArgument);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(LabelPrinterRunTest, APrinterSetToZplGetsItsLanguageAndAFailedOneIsNotJournaled)
{
    TStandInPrinter printer;
    ASSERT_TRUE(printer.Listening());
    layout::TLabelPrinterSetup setup;
    setup.Language = TPrinterLanguage::Zpl;
    setup.Address = QStringLiteral("socket://127.0.0.1:%1").arg(printer.Port());
    Workspace->SetLabelPrinterSetup(QStringLiteral("Zebra"), setup);
    // The calibration is keyed by the printer name "Zebra", which is also the name given to the
    // setup and to FPrinterName.
    Workspace->OptionProgram().SetCalibration({QStringLiteral("Zebra"), 1, 0.5, 100, 100});
    Workspace->FPrinterName = QStringLiteral("Zebra");
    EXPECT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prPrinted);
    const TDecodedJob job = DecodeZpl(printer.Received());
    ASSERT_TRUE(job.Error.isEmpty()) << job.Error.toStdString();
    ASSERT_EQ(job.Labels.size(), 4u);
    // The calibration is the printer's label home, in dots.
    EXPECT_EQ(job.Labels[0].HomeX, 8);
    EXPECT_EQ(job.Labels[0].HomeY, 4);
    std::vector<TJournalRun> runs = Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].OutputKind, QStringLiteral("printer"));
    EXPECT_EQ(runs[0].OutputTarget, QStringLiteral("Zebra"));
    EXPECT_EQ(runs[0].OutputOptions, QStringLiteral("ZPL, 203 dpi"));

    // The printer gone: the run fails, says why, and is not journaled.
    unsigned short gone = 0;
    {
        TStandInPrinter closed;
        gone = closed.Port();
    }
    setup.Address = QStringLiteral("socket://127.0.0.1:%1").arg(gone);
    Workspace->SetLabelPrinterSetup(QStringLiteral("Zebra"), setup);
    EXPECT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prOutputFailed);
    // In the interface language, whatever translations of Qt there are.
    const QString log = QString::fromUtf8(ReadTestFile(TProgramPaths::LogFilePath()));
    EXPECT_TRUE(log.contains(QStringLiteral("принтер socket://127.0.0.1:%1 недоступен: соединение отклонено").arg(gone)))
        << log.toStdString();
    // The failed run adds nothing, so only the first run is still in the journal.
    EXPECT_EQ(Runs().size(), 1u);
}

// A printer's failure is said in our own words, in a batch run as in the
// window: the socket's reason by its kind (Qt's English words only for a
// kind we do not name), a stuck printer as one that took nothing, not as
// one that cannot be reached.
TEST_F(LabelPrinterRunTest, PrinterFailuresAreSaidInTheInterfaceLanguage)
{
    struct TCase
    {
        TOutputFailure Failure;
        TConnectionProblem Connection;
        double Waited;
        const char* Detail;
        const char* Said;
    };
    const TCase cases[] = {
        {TOutputFailure::PrinterUnreachable, TConnectionProblem::Refused, 0, "Connection refused",
         "принтер socket://zebra:9100 недоступен: соединение отклонено"},
        {TOutputFailure::PrinterUnreachable, TConnectionProblem::HostNotFound, 0, "Host not found",
         "принтер socket://zebra:9100 недоступен: адрес не найден"},
        {TOutputFailure::PrinterUnreachable, TConnectionProblem::NoAnswer, 5, "no answer within 5 s",
         "принтер socket://zebra:9100 недоступен: нет ответа за 5 с"},
        {TOutputFailure::PrinterUnreachable, TConnectionProblem::ClosedByPrinter, 0, "The remote host closed the connection",
         "принтер socket://zebra:9100 недоступен: принтер закрыл соединение"},
        {TOutputFailure::PrinterUnreachable, TConnectionProblem::Other, 0, "Proxy denied",
         "принтер socket://zebra:9100 недоступен: Proxy denied"},
        {TOutputFailure::PrinterStalled, TConnectionProblem::None, 20, "", "принтер socket://zebra:9100 ничего не принял за 20 с"},
        {TOutputFailure::AddressInvalid, TConnectionProblem::None, 0, "",
         "адрес принтера socket://zebra:9100 не вида socket://адрес:порт"},
    };
    // Each case builds a failed TOutputResult by hand and checks only the text OutputFailureText
    // makes from it. The Other kind passes Detail through unchanged.
    for (const TCase& c : cases) {
        TOutputResult result;
        result.Ok = false;
        result.Failure = c.Failure;
        result.Connection = c.Connection;
        result.WaitedSeconds = c.Waited;
        result.Target = QStringLiteral("socket://zebra:9100");
        result.Detail = QString::fromUtf8(c.Detail);
        EXPECT_EQ(OutputFailureText(result), QString::fromUtf8(c.Said)) << c.Said;
    }
}

TEST_F(LabelPrinterRunTest, SettingsKeepThePrintersLanguage)
{
    layout::TLabelPrinterSetup setup;
    setup.Language = TPrinterLanguage::Tspl;
    setup.Dpi = 300;
    setup.Darkness = 9;
    Workspace->SetLabelPrinterSetup(QStringLiteral("TSC TE300"), setup);
    ASSERT_TRUE(Workspace->SaveParamTavka(Workspace->OptionProgram().GetTavkaFileSettings()));
    TTavkaWorkspace again(UI);
    again.LoadParamTavka();
    // The setup is found again under a name in other letter case. A printer with no setup speaks
    // no language.
    EXPECT_TRUE(again.LabelPrinterSetup(QStringLiteral("tsc te300")) == setup);
    EXPECT_EQ(again.PrinterLanguageText(QStringLiteral("TSC TE300")), QStringLiteral("TSPL, 300 dpi"));
    EXPECT_FALSE(again.LabelPrinterSetup(QStringLiteral("Other")).SpeaksLanguage());
}

// Several outputs in one command text: each file asked for is written with
// all the labels and journaled as a run of its own; a printer named beside
// them is not printed on (the files are what was asked for, as images
// always were), and printing happens only when no file is asked for.
TEST_F(LabelPrinterRunTest, EveryOutputAskedForIsWritten)
{
    TStandInPrinter printer;
    ASSERT_TRUE(printer.Listening());
    layout::TLabelPrinterSetup setup;
    setup.Language = TPrinterLanguage::Zpl;
    setup.Address = QStringLiteral("socket://127.0.0.1:%1").arg(printer.Port());
    Workspace->SetLabelPrinterSetup(QStringLiteral("Zebra"), setup);
    struct TCase
    {
        const char* Commands;
        QStringList Kinds; // of the journal's new runs, newest first
    };
    const TCase cases[] = {
        {"/EX_ZPL=x.zpl /EX_TSPL=x.tspl", {"tspl", "zpl"}},
        {"/EX_TSPL=y.tspl /EX_PDF=y.pdf", {"tspl", "pdf"}},
        {"/EX_IMG=img /EX_ZPL=z.zpl", {"zpl", "images"}},
        {"/EX_PDF=w.pdf /EX_IMG=img2 /EX_ZPL=w.zpl /EX_TSPL=w.tspl", {"tspl", "zpl", "pdf", "images"}},
        {"/PRINTER=Zebra /EX_PDF=v.pdf", {"pdf"}},
        {"/PRINTER=Zebra", {"printer"}},
    };
    for (const TCase& c : cases) {
        Workspace->FExportToImageMode = false;
        Workspace->FExportImageDir.clear();
        Workspace->FExportPdfFile.clear();
        Workspace->FExportZplFile.clear();
        Workspace->FExportTsplFile.clear();
        Workspace->FPrinterName.clear();
        QString commands = QString::fromLatin1(c.Commands);
        // Each file keyword gets the test folder prepended through Path, so every output lands in
        // the fixture's folder.
        for (const char* keyword : {"/EX_ZPL=", "/EX_TSPL=", "/EX_PDF=", "/EX_IMG="})
            commands.replace(QLatin1String(keyword), QLatin1String(keyword) + Path(QString()));
        // Runs from earlier cases stay in the journal, so only the runs added by this case are
        // checked.
        const size_t before = Runs().size();
        const auto result = Workspace->ReadParamExecuting(commands + QStringLiteral(" /PRINT_ALL"));
        EXPECT_EQ(result.PrintResult, TTavkaWorkspace::prPrinted) << c.Commands;
        std::vector<TJournalRun> runs = Runs();
        ASSERT_EQ(runs.size(), before + static_cast<size_t>(c.Kinds.size())) << c.Commands;
        for (qsizetype i = 0; i < c.Kinds.size(); ++i) {
            const TJournalRun& run = runs[static_cast<size_t>(i)];
            EXPECT_EQ(run.OutputKind, c.Kinds[i]) << c.Commands;
            // Five labels in each run: 1 + 2 + 1 + 1 copies.
            EXPECT_EQ(run.LabelCount, 5) << c.Commands;
            if (run.OutputKind == QLatin1String("zpl") || run.OutputKind == QLatin1String("tspl")) {
                const QByteArray bytes = ReadTestFile(run.OutputTarget);
                // No /DPI is given here, so the TSPL file is decoded at 203 dpi.
                const TDecodedJob job = run.OutputKind == QLatin1String("zpl") ? DecodeZpl(bytes) : DecodeTspl(bytes, 203);
                EXPECT_TRUE(job.Error.isEmpty()) << c.Commands << " " << job.Error.toStdString();
                EXPECT_EQ(job.Labels.size(), 4u) << c.Commands;
            } else if (run.OutputKind == QLatin1String("printer")) {
                EXPECT_EQ(DecodeZpl(printer.Received()).Labels.size(), 4u) << c.Commands;
            } else if (run.OutputKind == QLatin1String("pdf")) {
                EXPECT_TRUE(QFile::exists(run.OutputTarget)) << c.Commands;
            } else {
                EXPECT_FALSE(QDir(run.OutputTarget).entryList(QDir::Files).isEmpty()) << c.Commands;
            }
        }
    }
}

// A reprint with no output named goes where its template prints, as the
// first print did: a thermal label on its label printer in its language,
// not on the process's default printer. A printer or file named wins.
TEST_F(LabelPrinterRunTest, AReprintGoesToItsTemplatesPrinter)
{
    const QStringList installed = TPrinterService::Printers();
    // The test needs both CUPS queues. It fails in CI and is skipped elsewhere.
    if (!installed.contains(QStringLiteral("PDF")) || !installed.contains(QStringLiteral("PDF-Refusing"))) {
        if (qgetenv("CI") == "true")
            FAIL() << "no CUPS queues \"PDF\" and \"PDF-Refusing\" in CI: scripts/cups.sh must start them";
        GTEST_SKIP() << "no CUPS queues \"PDF\" and \"PDF-Refusing\": scripts/cups.sh starts them";
    }
    // The current printer is saved here and set back at the end of the test.
    const QString current = TPrinterService::CurrentPrinter();
    TStandInPrinter printer;
    ASSERT_TRUE(printer.Listening());
    // The label printer: a queue of its own, spoken to in ZPL at its
    // address (the default queue "PDF" is the office printer).
    layout::TLabelPrinterSetup setup;
    setup.Language = TPrinterLanguage::Zpl;
    setup.Address = QStringLiteral("socket://127.0.0.1:%1").arg(printer.Port());
    Workspace->SetLabelPrinterSetup(QStringLiteral("PDF-Refusing"), setup);
    const QString shablon = Path(QStringLiteral("lbl58.tv"));
    Workspace->ParamTavka.PrinterName = QStringLiteral("PDF-Refusing");
    ASSERT_TRUE(Workspace->SaveShablonToFile(shablon));
    // The current printer is "PDF", yet the print with /PRINT_RANGE=1,1 must go to the template's
    // printer and make one label.
    ASSERT_TRUE(Workspace->SetPrinter(QStringLiteral("PDF")));
    Workspace->ReadParamExecuting(QStringLiteral("/SHABLONFILE=") + shablon + QStringLiteral(" /PRINT_RANGE=1,1"));
    std::vector<TJournalRun> runs = Runs();
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].OutputTarget, QStringLiteral("PDF-Refusing")) << "the template's printer";
    std::vector<TJournalLabel> labels;
    QString error;
    ASSERT_TRUE(Workspace->Journal()->LabelsOfRun(runs[0].Id, labels, &error)) << error.toStdString();
    ASSERT_EQ(labels.size(), 1u);

    // Another process (a host's "/REPRINT="): its current printer is the
    // system's default.
    ASSERT_TRUE(Workspace->SetPrinter(QStringLiteral("PDF")));
    // ReprintLabels is given only the journaled label id, and it must find its way back to
    // PDF-Refusing in ZPL.
    EXPECT_EQ(Workspace->ReprintLabels({labels[0].Id}), TTavkaWorkspace::prPrinted);
    runs = Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].OutputTarget, QStringLiteral("PDF-Refusing"));
    EXPECT_EQ(runs[0].OutputOptions, QStringLiteral("ZPL, 203 dpi"));
    const TDecodedJob job = DecodeZpl(printer.Received(2));
    ASSERT_TRUE(job.Error.isEmpty()) << job.Error.toStdString();
    EXPECT_EQ(job.Labels.size(), 2u) << "the first print and the reprint, both in ZPL";

    // Named, a printer or a file wins.
    struct TCase
    {
        const char* Commands;
        const char* Kind;
        QString Target;
    };
    for (const TCase& c : {TCase{"/PRINTER=Zebra", "printer", QStringLiteral("Zebra")},
                           TCase{"/EX_PDF=", "pdf", Path(QStringLiteral("again.pdf"))}}) {
        Workspace->SetLabelPrinterSetup(QStringLiteral("Zebra"), setup);
        QString commands = QString::fromLatin1(c.Commands);
        // Comparing with string_view compares the text, not the pointer. Only the pdf case needs
        // the file path appended after its keyword.
        if (c.Kind == std::string_view("pdf"))
            commands += c.Target;
        Workspace->ReadParamExecuting(commands + QStringLiteral(" /REPRINT=%1").arg(labels[0].Id));
        runs = Runs();
        EXPECT_EQ(runs[0].OutputKind, QLatin1String(c.Kind)) << c.Commands;
        EXPECT_EQ(runs[0].OutputTarget, c.Target) << c.Commands;
        // The named outputs are cleared so the next case, and later runs, start from no printer or
        // file named.
        Workspace->FPrinterName.clear();
        Workspace->FExportPdfFile.clear();
    }
    Workspace->SetPrinter(current);
}
