/*
 * Tests the command texts a host sends to the workspace: how they are split, ordered and packed
 * into a copy-data body, and what ReadParamExecuting does with them. CommandsTest saves a template
 * whose one label shows the column Деталь, and a data file of seven records P1 to P7. Each test
 * then runs texts and checks the flags of the result, the workspace fields and the print queue.
 * PrintedParts reads the queue after a run, so tests that print several times clear the queue
 * between runs.
 */
#include "domain/files/program_options.h"
#include "domain/files/program_paths.h"
#include "domain/params/param_list.h"
#include "domain/table/data_table.h"
#include "layout/layout_objects.h"
#include "layout/units.h"
#include "support/qt_print.h"
#include "support/workspace_fixture.h"
#include "support/scripted_user_interface.h"
#include "support/test_environment.h"
#include "workspace/command_text.h"
#include "workspace/tavka_workspace.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <gtest/gtest.h>

using namespace layout;

namespace {

class CommandsTest : public TWorkspaceTest
{
protected:
    void SetUp() override
    {
        // The base SetUp must run first, since it creates the Workspace that the template is built
        // on.
        TWorkspaceTest::SetUp();
        // A label showing the part; 7 parts.
        TReportPage* page = Workspace->Shablon().FirstReportPage();
        auto memo = std::make_unique<TMemoView>();
        memo->Name = QStringLiteral("Memo1");
        memo->Width = MmToUnits(70);
        memo->Height = MmToUnits(10);
        // The bracketed name is filled from the data column Деталь, which is what lets
        // PrintedParts match labels to records.
        memo->Text = QStringLiteral("[Деталь]");
        page->AddChild(std::move(memo));
        Template = Path(QStringLiteral("s.tv"));
        EXPECT_TRUE(Workspace->SaveShablonToFile(Template));
        Data = Path(QStringLiteral("d.tav"));
        // The data file starts with the UTF-8 byte order mark, then a header row and seven
        // records, with CR LF after each line.
        WriteTestFile(Data, "\xEF\xBB\xBF" + QStringLiteral("Деталь\r\nP1\r\nP2\r\nP3\r\nP4\r\nP5\r\nP6\r\nP7\r\n").toUtf8());
    }


    // The parts of the labels of the last print run, in order.
    QStringList PrintedParts() const
    {
        QStringList parts;
        // Each queued item holds several rows, and each row is one label, so the list follows the
        // queue order and then the row order within each item.
        for (int i = 0; i < Workspace->FPrintQueue.Count(); ++i) {
            const auto& item = Workspace->FPrintQueue.Item(i);
            for (int row = 0; row < item->RowCount(); ++row)
                parts.append(item->GetCellByNameValue(QStringLiteral("Деталь"), row, false));
        }
        return parts;
    }

    // Both paths are set in SetUp and lie in the test folder. Template is the saved s.tv and Data
    // is d.tav.
    QString Template, Data;
};

} // namespace

TEST(CommandText, SplittingOrderingAndTheMessageBody)
{
    EXPECT_EQ(BuildCommandText({}), QString());
    // Each command gets a CR after it, including the last one.
    EXPECT_EQ(BuildCommandText({QStringLiteral("/SILENT"), QStringLiteral("/PD")}), QStringLiteral("/SILENT\r/PD\r"));
    // Spaces and CRs both split the text. Two CRs in a row leave an empty entry, but a final CR
    // adds none, as the next check shows.
    EXPECT_EQ(SplitCommandText(QStringLiteral("/A=1 /B\r/C\r\r/D")), QStringList({"/A=1", "/B", "/C", "", "/D"}));
    EXPECT_EQ(SplitCommandText(QStringLiteral("/A\r")), QStringList({"/A"}));
    // The join and data-file commands move to the front, then the range, then the rest.
    EXPECT_EQ(OrderCommands({"/PRINT_RANGE=1,1", "/J=x", "/SILENT", "/DATAFILE=y"}),
              QStringList({"/J=x", "/DATAFILE=y", "/PRINT_RANGE=1,1", "/SILENT"}));

    const QString text = QStringLiteral("/DATAFILE=Данные.tav\r");
    const QByteArray body = EncodeCopyDataBody(text);
    // The text has 21 characters, so the body is a 12-byte header plus 22 two-byte units including
    // the closing zero: 12 + 44 = 56 bytes.
    EXPECT_EQ(body.size(), 12 + (text.size() + 1) * 2);
    QString decoded, reason;
    qsizetype used = 0;
    ASSERT_EQ(DecodeCopyDataBody(body, decoded, reason, &used), TBodyState::Complete);
    EXPECT_EQ(decoded, text);
    EXPECT_EQ(used, body.size());
    EXPECT_EQ(DecodeCopyDataBody(body.left(body.size() - 1), decoded, reason), TBodyState::Incomplete);

    QByteArray noZero = body;
    // This overwrites the low byte of the closing zero unit, so the text no longer ends in a zero.
    noZero[noZero.size() - 2] = 'x';
    EXPECT_EQ(DecodeCopyDataBody(noZero, decoded, reason), TBodyState::Malformed);
    QByteArray early = body;
    // Bytes 12 and 13 hold the first character after the header. Zeroing them puts a terminator at
    // the start of the text.
    early[12] = early[13] = 0;
    EXPECT_EQ(DecodeCopyDataBody(early, decoded, reason), TBodyState::Malformed) << "a zero before the end";
    QByteArray odd = body;
    // Setting byte 8 to 7 alone is enough to make the body malformed.
    odd[8] = 7;
    EXPECT_EQ(DecodeCopyDataBody(odd, decoded, reason), TBodyState::Malformed);
    QByteArray huge = body;
    huge[10] = 0x20; // 2 MiB
    EXPECT_EQ(DecodeCopyDataBody(huge, decoded, reason), TBodyState::Malformed);
    // A refused body also fills the reason text.
    EXPECT_FALSE(reason.isEmpty());
}

TEST_F(CommandsTest, AnEmptyTextDoesNothing)
{
    const auto result = Workspace->ReadParamExecuting(QString());
    // An empty text prints nothing and is not even logged, unlike the text checked at the end of
    // the next test.
    EXPECT_FALSE(result.Printed);
    EXPECT_FALSE(QFile::exists(TProgramPaths::LogFilePath()));
}

TEST_F(CommandsTest, DataIsLoadedFirstAndTheRangePrintsSilently)
{
    // Setting the PDF file sends the run's output to that file, which is checked further down.
    Workspace->FExportPdfFile = Path(QStringLiteral("out.pdf"));
    const QString text = QStringLiteral("/PRINT_RANGE=3,2 /SHABLONFILE=%1 /DATAFILE=%2 /SILENT\r").arg(Template, Data);
    const auto result = Workspace->ReadParamExecuting(text);
    // The data file was written last in the text but runs first, as OrderCommands arranges.
    EXPECT_EQ(Workspace->RunParams().front(), QStringLiteral("/DATAFILE=") + Data);
    EXPECT_TRUE(result.Printed);
    EXPECT_EQ(result.PrintResult, TTavkaWorkspace::prPrinted);
    EXPECT_FALSE(result.FileProblems);
    // With the range 3,2, the third record comes out as two labels.
    EXPECT_EQ(PrintedParts(), QStringList({"P3", "P3"}));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("out.pdf"))));
    EXPECT_TRUE(UI.Messages.isEmpty()) << "silent: nothing is shown";
    EXPECT_TRUE(QString::fromUtf8(ReadTestFile(TProgramPaths::LogFilePath())).contains(text)) << "every text is logged";
}

// A host's next file that cannot be read prints nothing: the table still
// holds the records of the file before, and their labels would go out as
// if they were the new ones. The same for a template that cannot be read.
TEST_F(CommandsTest, AFileThatCannotBeReadPrintsNothingElse)
{
    const QString pdf = Path(QStringLiteral("out.pdf"));
    Workspace->FExportPdfFile = pdf;
    // A first run that does print, so the table already holds the records of d.tav when the
    // failing texts come.
    ASSERT_TRUE(Workspace->ReadParamExecuting(QStringLiteral("/SHABLONFILE=%1 /DATAFILE=%2 /PRINT_ALL /SILENT").arg(Template, Data)).Printed);
    // The first text names a data file that does not exist. The second names a template that does
    // not exist, along with data that can be read.
    for (const QString& text : {QStringLiteral("/DATAFILE=%1 /PRINT_ALL /SILENT").arg(Path(QStringLiteral("next.tav"))),
                                QStringLiteral("/SHABLONFILE=%1 /DATAFILE=%2 /PRINT_ALL /SILENT").arg(Path(QStringLiteral("next.tvx")), Data)}) {
        QFile::remove(pdf);
        // Clearing the queue makes PrintedParts see only this run, so an empty list means nothing
        // was printed.
        Workspace->FPrintQueue.Clear();
        const auto result = Workspace->ReadParamExecuting(text);
        EXPECT_TRUE(result.FileProblems) << text.toStdString();
        EXPECT_FALSE(result.Printed) << text.toStdString();
        EXPECT_FALSE(QFile::exists(pdf)) << text.toStdString();
        EXPECT_TRUE(PrintedParts().isEmpty()) << text.toStdString();
    }
}

TEST_F(CommandsTest, PreviewAndRangeRules)
{
    // This loads the data and the template without printing, so the later texts work on them.
    Workspace->ReadParamExecuting(QStringLiteral("/DATAFILE=%1 /SHABLONFILE=%2").arg(Data, Template));
    EXPECT_TRUE(Workspace->ReadParamExecuting(QStringLiteral("/PD")).Printed);
    EXPECT_EQ(UI.Texts(TScriptedUserInterface::TMessage::Preview), QStringList({"2 pages, 7 labels"}));

    // A range without a task cancels the earlier "/PD".
    EXPECT_FALSE(Workspace->ReadParamExecuting(QStringLiteral("/PD /PRINT_RANGE=99999,1")).Printed);
    // "/N=" alone ends the text: no print, even after "/PRINT_ALL".
    const auto stopped = Workspace->ReadParamExecuting(QStringLiteral("/PRINT_ALL\r/N=\r/SILENT\r"));
    // The text stops at "/N=", so the "/SILENT" after it is never applied and silent mode stays
    // off.
    EXPECT_TRUE(stopped.Stopped);
    EXPECT_FALSE(stopped.Printed);
    EXPECT_FALSE(Workspace->FSilentMode);

    // "/N=5,1" prints 5, then each "/PRINT_NEXT" the next one.
    Workspace->ReadParamExecuting(QStringLiteral("/N=5,1"));
    EXPECT_EQ(PrintedParts(), QStringList({"P5"}));
    // After "/N=5,1", the start is 5. The first "/PRINT_NEXT" in the loop prints P5 again, then P6
    // and P7.
    EXPECT_EQ(Workspace->FNumStart, 5);
    for (const char* part : {"P5", "P6", "P7"}) {
        Workspace->ReadParamExecuting(QStringLiteral("/PRINT_NEXT"));
        EXPECT_EQ(PrintedParts(), QStringList({QString::fromUtf8(part)}));
    }
    // In one text, "/N=5,1" followed by "/PRINT_NEXT" gives a single label P5 and leaves the start
    // at 6.
    Workspace->ReadParamExecuting(QStringLiteral("/N=5,1 /PRINT_NEXT"));
    EXPECT_EQ(PrintedParts(), QStringList({"P5"}));
    EXPECT_EQ(Workspace->FNumStart, 6);
}

TEST_F(CommandsTest, SmallCommands)
{
    // The leading comma is tolerated, and the quotes around the printer name are removed from the
    // stored value.
    Workspace->ReadParamExecuting(QStringLiteral(",/SILENT\r/PRINTER=\"Мой принтер\"\r/IMG_EXT=.png\r/NOMOVE_DATA"));
    EXPECT_TRUE(Workspace->FSilentMode);
    EXPECT_EQ(Workspace->FPrinterName, QStringLiteral("Мой принтер"));
    EXPECT_EQ(Workspace->FExportImageExt, QStringLiteral(".png"));
    EXPECT_FALSE(Workspace->MoveData());

    // The image folder does not exist beforehand; the command creates it.
    Workspace->ReadParamExecuting(QStringLiteral("/EX_IMG=%1").arg(Path(QStringLiteral("new/images"))));
    EXPECT_TRUE(Workspace->FExportToImageMode);
    EXPECT_TRUE(QDir(Path(QStringLiteral("new/images"))).exists());

    // A simulator path that does not exist leaves the simulator unset and turns off running it
    // with parameters.
    Workspace->ReadParamExecuting(QStringLiteral("/CS=%1").arg(Path(QStringLiteral("none"))));
    EXPECT_FALSE(Workspace->FRunCSWithParam);
    EXPECT_TRUE(Workspace->FCuttingSimulatorApp.isEmpty());

    // An unknown command prints nothing.
    EXPECT_FALSE(Workspace->ReadParamExecuting(QStringLiteral("/UNKNOWN=1")).Printed);
}

TEST_F(CommandsTest, JoinedDataFilesAndFilters)
{
    // A bare name lies in the program folder; a full path is taken as it is.
    WriteTestFile(TProgramPaths::ExePath() + QStringLiteral("local.tav"), "\xEF\xBB\xBF" "N\r\nx\r\n");
    // Joining a data file also turns on silent mode, as the check two lines down shows.
    Workspace->ReadParamExecuting(QStringLiteral("/J=local.tav"));
    EXPECT_EQ(Workspace->DataFile(), TProgramPaths::ExePath() + QStringLiteral("local.tav"));
    EXPECT_TRUE(Workspace->FSilentMode);
    Workspace->ReadParamExecuting(QStringLiteral("/J=") + Data);
    EXPECT_EQ(Workspace->DataFile(), Data);

    Workspace->ReadParamExecuting(QStringLiteral("/FILTER=Деталь=P2 OR Деталь=P4"));
    // Only P2 and P4 pass the OR filter, so two of the seven rows are shown.
    EXPECT_EQ(Workspace->Table().ShownRowCount(), 2);
}

TEST_F(CommandsTest, TheRowFilterOutlivesRebuiltColumns)
{
    // A filter on a template's constant: opening a template with stored
    // parameters rebuilds the constant columns (also during the print run);
    // a new data file rebuilds the data columns.
    Workspace->Params().SetConstantParamAsText(QStringLiteral("Цех=A\r\n"));
    // The constant Цех=A becomes a column of every row, which gives the following filter a
    // constant to test.
    Workspace->Table().RefreshConstatntParamList(Workspace->Params().GetConstantParamAsText(), false);
    const QString tvx = Path(QStringLiteral("with-params.tvx"));
    ASSERT_TRUE(Workspace->SaveShablonToFile(tvx));
    Workspace->ReadParamExecuting(QStringLiteral("/DATAFILE=%1").arg(Data));
    Workspace->ReadParamExecuting(QStringLiteral("/FILTER=Цех=A OR Деталь=P9"));
    // All seven rows pass on Цех=A. The branch on P9 matches nothing.
    ASSERT_EQ(Workspace->Table().ShownRowCount(), 7);
    Workspace->FExportPdfFile = Path(QStringLiteral("filtered.pdf"));
    Workspace->ReadParamExecuting(QStringLiteral("/SHABLONFILE=%1 /SILENT /PRINT_ALL").arg(tvx));
    // Opening the .tvx rebuilds the constant columns during the run, and the filter still lets
    // every row through.
    EXPECT_EQ(PrintedParts().size(), 7) << "every row the filter lets through prints";
    EXPECT_EQ(Workspace->Table().ShownRowCount(), 7);

    Workspace->ReadParamExecuting(QStringLiteral("/FILTER=Деталь=P2 OR Деталь=P4"));
    const QString other = Path(QStringLiteral("other.tav"));
    WriteTestFile(other, "\xEF\xBB\xBF" + QStringLiteral("Деталь\r\nP4\r\nP5\r\nP2\r\nP4\r\n").toUtf8());
    // The new file has rows P4, P5, P2, P4. The filter keeps their order and the repeated P4, and
    // drops P5.
    Workspace->ReadParamExecuting(QStringLiteral("/DATAFILE=%1 /PRINT_ALL").arg(other));
    EXPECT_EQ(PrintedParts(), QStringList({"P4", "P2", "P4"}));
}

TEST_F(CommandsTest, FoldersNamedLikeCommandsStayFolders)
{
    // The folder names PDF and START look like command words, but they must stay part of the path.
    const QString odd = Path(QStringLiteral("PDF/START/d.tav"));
    QDir().mkpath(QFileInfo(odd).absolutePath());
    QFile::copy(Data, odd);
    const auto result = Workspace->ReadParamExecuting(QStringLiteral("/DATAFILE=") + odd);
    EXPECT_EQ(Workspace->DataFile(), odd);
    EXPECT_FALSE(result.Printed);
    EXPECT_FALSE(result.FileProblems);
}

TEST_F(CommandsTest, EditShablonForAHost)
{
    // The value holds the template path, then the host's handle 1234, then an empty last field,
    // separated by semicolons.
    const auto result = Workspace->ReadParamExecuting(QStringLiteral("/EDIT_SHABLON=%1;1234;").arg(Template));
    EXPECT_EQ(Workspace->OptionProgram().FWorkMode, wmEditShablon);
    EXPECT_EQ(Workspace->OptionProgram().FEditedShablon, Template);
    EXPECT_EQ(Workspace->OptionProgram().FExtProgramHandle, 1234);
    EXPECT_EQ(Workspace->ShablonFile(), Template);
    EXPECT_FALSE(result.FileProblems);

    // Saving for the host rewrites the host's file and tells the host,
    // without a dialog.
    auto memo = std::make_unique<TMemoView>();
    memo->Name = QStringLiteral("AddedForTheHost");
    Workspace->Shablon().FirstReportPage()->AddChild(std::move(memo));
    ASSERT_FALSE(ReadTestFile(Template).contains("AddedForTheHost"));
    bool told = false;
    QObject::connect(Workspace.get(), &TTavkaWorkspace::HostTemplateSaved, [&told] { told = true; });
    // The save goes straight to the host's file and fires HostTemplateSaved. The last check shows
    // that no save-file dialog was asked for.
    EXPECT_TRUE(Workspace->ActionSaveShablonExecute());
    EXPECT_TRUE(told);
    EXPECT_TRUE(ReadTestFile(Template).contains("AddedForTheHost"));
    EXPECT_TRUE(UI.Texts(TScriptedUserInterface::TMessage::SaveFile).isEmpty());
}

TEST_F(CommandsTest, SilentPrintAllThenClose)
{
    Workspace->FExportPdfFile = Path(QStringLiteral("all.pdf"));
    Workspace->ReadParamExecuting(QStringLiteral("/DATAFILE=%1 /SHABLONFILE=%2").arg(Data, Template));
    // "/CLOSE" only sets CloseRequested in the result; the print in the same text still runs.
    const auto result = Workspace->ReadParamExecuting(QStringLiteral("/SILENT /PRINT_ALL /CLOSE"));
    EXPECT_TRUE(result.Printed);
    EXPECT_TRUE(result.CloseRequested);
    EXPECT_EQ(PrintedParts().size(), 7);
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("all.pdf"))));
}

// "/COPIES_COLUMN=" names the data column the copies come from for this
// run, empty for none, letter case aside; a column the data lack refuses
// the call and nothing prints. A host's choice is not remembered as the
// person's.
TEST_F(CommandsTest, CopiesColumnOfAHost)
{
    const QString data = Path(QStringLiteral("copies.tav"));
    // The columns are tab-separated. P1 has Шт 2 and Кол-во 3, and P2 has 1 and 1.
    WriteTestFile(data, "\xEF\xBB\xBF" + QStringLiteral("Деталь\tШт\tКол-во\r\nP1\t2\t3\r\nP2\t1\t1\r\n").toUtf8());
    struct TCase
    {
        const char* Command;
        const char* Column; // the copies column afterwards
        bool Refused;
        int Labels;
    };
    // Label counts are the sums of the copies column: Кол-во gives 3+1=4, Шт gives 2+1=3, no
    // column gives one label per row, 2, and a refusal gives 0.
    const TCase cases[] = {
        {"", "Кол-во", false, 4},
        {"/COPIES_COLUMN=Шт", "Шт", false, 3},
        {"/COPIES_COLUMN=\"Шт\"", "Шт", false, 3},
        {"/COPIES_COLUMN=кол-во", "Кол-во", false, 4}, // letter case as the common names
        {"/COPIES_COLUMN=", "", false, 2},
        {"/COPIES_COLUMN=Нет такого", "Кол-во", true, 0},
    };
    for (const TCase& c : cases) {
        const QString pdf = Path(QStringLiteral("copies.pdf"));
        QFile::remove(pdf);
        Workspace->FExportPdfFile = pdf;
        Workspace->FPrintQueue.Clear();
        const auto result = Workspace->ReadParamExecuting(
            QStringLiteral("/DATAFILE=%1 /SHABLONFILE=%2 %3 /PRINT_ALL /SILENT").arg(data, Template, QString::fromUtf8(c.Command)));
        // BadArgument is set only for the column the data lack.
        EXPECT_EQ(result.BadArgument, c.Refused) << c.Command;
        EXPECT_EQ(result.Printed, !c.Refused) << c.Command;
        EXPECT_EQ(Workspace->CopiesColumn(), QString::fromUtf8(c.Column)) << c.Command;
        EXPECT_EQ(PrintedParts().size(), c.Labels) << c.Command;
        EXPECT_EQ(QFile::exists(pdf), !c.Refused) << c.Command;
        // The next case loads the file afresh.
        Workspace->ClearData();
    }
    EXPECT_TRUE(Workspace->OptionProgram().FCopiesColumns.IsEmpty()) << "a host's choice is not the person's";
    // The log quotes the refused column name in guillemets.
    EXPECT_TRUE(QString::fromUtf8(ReadTestFile(TProgramPaths::LogFilePath())).contains(QStringLiteral("«Нет такого»")));
}

TEST_F(CommandsTest, HelpFileBytes)
{
    Workspace->ReadParamExecuting(QStringLiteral("/HELP"));
    // "/HELP" writes TavkaHelp.txt into the program folder.
    const QByteArray bytes = ReadTestFile(TProgramPaths::ExePath() + QStringLiteral("TavkaHelp.txt"));
    EXPECT_EQ(bytes, TTavkaWorkspace::HelpFileBytes());
    EXPECT_TRUE(bytes.startsWith("\t\xCA\xEE\xEC\xE0\xED\xE4\xFB ")) << "a TAB, then Команды in Windows-1251";
    EXPECT_TRUE(bytes.endsWith("\xCB\xEE\xE6\xFC\r\n\r\n\r\n")) << "Ложь, then CR LF CR LF after the last line";
    QStringDecoder decoder("windows-1251");
    const QString text = decoder.decode(bytes);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // The text ends in CR LF, so splitting on CR LF leaves empty entries at the end, and those
    // count toward the 34.
    EXPECT_EQ(lines.size(), 34);
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[20], QStringLiteral("A <= B \t (A меньше или равно B)"));
    EXPECT_TRUE(lines[26].endsWith(QStringLiteral("\"ДСП\" ), "))) << "the trailing blank of the substring line";
    // The pattern finds any LF that follows a character other than CR.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\\r]\\n")))) << "every line ends with CR LF";
}
