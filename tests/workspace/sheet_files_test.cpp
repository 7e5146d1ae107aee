/*
 * Tests how the workspace opens spreadsheet and delimited text data files. It covers xlsx sheets
 * built by WriteXlsx, CSV files whose code page and delimiter a person confirms through the
 * scripted interface, and files that fail to read. The fixture's Records helper turns chosen
 * columns of the current table into one "a|b|c" string per record, so each test compares whole
 * tables as string lists. Answers the person would give are queued on UI before the call that
 * asks. UI.Messages is cleared before a step so that counts of shown texts belong to that step
 * alone. Host commands go through ReadParamExecuting, and the tests expect them to read without
 * asking about a format or a sheet.
 */
#include "domain/params/param_list.h"
#include "domain/table/csv_export.h"
#include "domain/table/data_table.h"
#include "support/scripted_user_interface.h"
#include "support/spreadsheet_builder.h"
#include "support/workspace_fixture.h"

#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

// Test fixture whose helpers read the workspace's current table and write a two-sheet workbook to
// disk.
class SheetFilesTest : public TWorkspaceTest
{
protected:
    // Every record as "value|value|...", the data columns in table order.
    QStringList Records(const QStringList& captions) const
    {
        // One string per record, in the table's record order, so a comparison checks order as well
        // as content.
        QStringList records;
        TDataTable& table = Workspace->Table();
        for (int r = 0; r < table.RecordCount(); ++r) {
            QStringList values;
            for (const QString& caption : captions)
                values.append(table.CellText(r, table.FindColumnByName(caption)));
            // For example, captions {Деталь, Длина} on a record holding Бок and 600 give
            // "Бок|600".
            records.append(values.join(u'|'));
        }
        return records;
    }

    QString TwoSheets()
    {
        // The name is the same on every call, so a test that calls this twice overwrites the same
        // file.
        const QString path = Path(QStringLiteral("orders.xlsx"));
        // Cells with t="s" index the shared strings list given last: 0 Деталь, 1 Бок, 2 Полка, 3
        // TAVCopies. Sheet one has Деталь in A1 and Бок in A2. Sheet two starts at row 2 with
        // Деталь and TAVCopies, and row 3 holds Полка and the plain number 3, so each sheet has
        // one data row.
        WriteXlsx(path,
                  {{"Заказ 1", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row><row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c></row>", {}},
                   {"Заказ 2", "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c><c r=\"B2\" t=\"s\"><v>3</v></c></row>"
                               "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>2</v></c><c r=\"B3\"><v>3</v></c></row>", {}}},
                  {QStringLiteral("Деталь"), QStringLiteral("Бок"), QStringLiteral("Полка"), QStringLiteral("TAVCopies")});
        return path;
    }
};

} // namespace

TEST_F(SheetFilesTest, AnXlsxOpensLikeALabelDataFileAndSavesAsOne)
{
    const QString path = Path(QStringLiteral("parts.xlsx"));
    // Row 1 is absent, so row 2 is the header: Деталь, Длина, Код, TAVCopies. Row 3 holds Бок, the
    // number 600, the string 007 and the copies 2. Row 4 is empty. Row 5 holds Полка, 0.5 in style
    // 1 (the second xf, numFmtId 2) and the string 0042, and it has no copies cell.
    WriteXlsx(path,
              {{"Детали",
                "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c><c r=\"B2\" t=\"s\"><v>1</v></c><c r=\"C2\" t=\"s\"><v>2</v></c>"
                "<c r=\"D2\" t=\"s\"><v>3</v></c></row>"
                "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>4</v></c><c r=\"B3\"><v>600</v></c><c r=\"C3\" t=\"s\"><v>5</v></c><c r=\"D3\"><v>2</v></c></row>"
                "<row r=\"4\"/>"
                "<row r=\"5\"><c r=\"A5\" t=\"s\"><v>6</v></c><c r=\"B5\" s=\"1\"><v>0.5</v></c><c r=\"C5\" t=\"s\"><v>7</v></c></row>",
                {}}},
              {QStringLiteral("Деталь"), QStringLiteral("Длина"), QStringLiteral("Код"), QStringLiteral("TAVCopies"),
               QStringLiteral("Бок"), QStringLiteral("007"), QStringLiteral("Полка"), QStringLiteral("0042")},
              {}, "<xf numFmtId=\"0\"/><xf numFmtId=\"2\"/>");
    ASSERT_TRUE(Workspace->OpenDataFile(path));
    EXPECT_EQ(Workspace->DataFile(), path);
    // Codes kept as shared strings keep their leading zeros, 0.5 in the two-decimal style reads as
    // 0,50, and the empty row 4 gives no record.
    EXPECT_EQ(Records({QStringLiteral("Деталь"), QStringLiteral("Длина"), QStringLiteral("Код")}),
              (QStringList{"Бок|600|007", "Полка|0,50|0042"}));
    TDataTable& table = Workspace->Table();
    EXPECT_EQ(table.CellText(0, table.Copies()), QStringLiteral("2")) << "TAVCopies gives the copies";
    // Row 5 has no TAVCopies cell, and its copies come out as 1.
    EXPECT_EQ(table.CellText(1, table.Copies()), QStringLiteral("1"));
    // The TAVCopies column becomes the table's copies and is not added as a parameter.
    EXPECT_FALSE(Workspace->Params().ParamByNameExists(QStringLiteral("TAVCopies")));

    // Saved as a label data file, it reads back the same.
    const QString tav = Path(QStringLiteral("parts.tav"));
    ASSERT_TRUE(Workspace->SaveTavkaDataToFile(tav));
    ASSERT_TRUE(Workspace->OpenDataFile(tav));
    EXPECT_EQ(Records({QStringLiteral("Деталь"), QStringLiteral("Длина"), QStringLiteral("Код")}),
              (QStringList{"Бок|600|007", "Полка|0,50|0042"}));
}

// The trial's spreadsheet: 30 parts whose "Кол-во" adds up to 73 print 73
// labels, not 30.
TEST_F(SheetFilesTest, AnXlsxWithKolVoPrintsItsCopies)
{
    const QString path = Path(QStringLiteral("trial.xlsx"));
    QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>";
    int total = 0;
    for (int i = 0; i < 30; ++i) {
        // The first 13 parts get 3 copies and the other 17 get 2.
        const int copies = i < 13 ? 3 : 2; // 13 x 3 + 17 x 2 = 73
        total += copies;
        const QByteArray row = QByteArray::number(i + 2);
        // Column A holds the numbers 1000 to 1029 so every part differs; column B holds that
        // part's count.
        rows += "<row r=\"" + row + "\"><c r=\"A" + row + "\"><v>" + QByteArray::number(1000 + i) + "</v></c><c r=\"B" + row +
                "\"><v>" + QByteArray::number(copies) + "</v></c></row>";
    }
    ASSERT_EQ(total, 73);
    // Shared strings 0 and 1 are the header captions; the caption Кол-во on column B is what the
    // workspace must take as the copies column.
    WriteXlsx(path, {{"Лист1", rows, {}}}, {QStringLiteral("Деталь"), QStringLiteral("Кол-во")});
    ASSERT_TRUE(Workspace->OpenDataFile(path));
    EXPECT_EQ(Workspace->CopiesColumn(), QStringLiteral("Кол-во"));
    // Silent mode and a PDF target are set before the preview action, which the test then expects
    // to report prPrinted.
    Workspace->NewShablon();
    Workspace->FSilentMode = true;
    Workspace->FExportPdfFile = Path(QStringLiteral("trial.pdf"));
    ASSERT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prPrinted);
    ASSERT_TRUE(Workspace->LoadPrintQueue());
    // Labels are counted as the sum of RowCount over the print queue items, so the expected 73 is
    // the copies total and not the 30 records.
    int labels = 0;
    for (int i = 0; i < Workspace->FPrintQueue.Count(); ++i)
        labels += Workspace->FPrintQueue.Item(i)->RowCount();
    EXPECT_EQ(labels, 73);
}

// The person sees the code page and delimiter found in a CSV file and may
// change either: the table is read as they chose, or not at all when
// they cancel. A host's file is read as found, without a question.
TEST_F(SheetFilesTest, TheFormatThePersonChoosesIsTheOneRead)
{
    using TAnswer = TScriptedUserInterface::TFormatAnswer;
    const QString dos = Path(QStringLiteral("dos.csv"));
    // The text is encoded as IBM866, so the Cyrillic captions read right only when that code page
    // is the one used.
    WriteTestFile(dos, QStringEncoder("IBM866").encode(QStringLiteral("Деталь;Размер\r\nБок;600\r\n")));
    const QString commas = Path(QStringLiteral("commas.csv"));
    // Both ';' and ',' appear, so the delimiter decides the columns: ';' gives A and B,C, while
    // ',' gives A;B and C.
    WriteTestFile(commas, "A;B,C\r\n1;2,3\r\n");
    struct TCase
    {
        QString File;
        TAnswer Answer;
        bool Loaded;
        QStringList Columns;
        QStringList Records; // afterwards
    };
    // Each case holds the answer to the format question (cancelled, code page, delimiter), whether
    // the load succeeds, and the columns and records expected afterwards.
    const TCase cases[] = {
        {dos, {false, "IBM866", 0}, true, {"Деталь", "Размер"}, {"Бок|600"}},
        {commas, {false, {}, ','}, true, {"A;B", "C"}, {"1;2|3"}},
        // Cancelled: the table stays as it was.
        {commas, {true, {}, 0}, false, {"A;B", "C"}, {"1;2|3"}},
    };
    // Cases run in order on one workspace, so the cancelled third case is checked against the
    // table the second case loaded.
    for (const TCase& c : cases) {
        UI.Messages.clear();
        // A single queued answer per case; exactly one format question is expected even when the
        // answer cancels.
        UI.FormatAnswers = {c.Answer};
        EXPECT_EQ(Workspace->ReloadDataFile(c.File), c.Loaded) << c.File.toStdString();
        EXPECT_EQ(UI.Texts(TScriptedUserInterface::TMessage::TextFormat).size(), 1) << c.File.toStdString();
        EXPECT_TRUE(UI.Texts(TScriptedUserInterface::TMessage::Error).isEmpty()) << "a cancel is no failure";
        EXPECT_EQ(Records(c.Columns), c.Records) << c.File.toStdString();
    }

    // The host's read starts from an empty table, so the records seen afterwards come only from
    // it.
    Workspace->ClearData();
    UI.Messages.clear();
    Workspace->ReadParamExecuting(QStringLiteral("/DATAFILE=") + commas);
    EXPECT_TRUE(UI.Texts(TScriptedUserInterface::TMessage::TextFormat).isEmpty());
    // Read without a question, the file splits on semicolons, giving columns A and B,C.
    EXPECT_EQ(Records({QStringLiteral("A"), QStringLiteral("B,C")}), QStringList({"1|2,3"})) << "as found: semicolons";
}

TEST_F(SheetFilesTest, SeveralSheetsAreAskedAboutOrNamedByTheHost)
{
    const QString path = TwoSheets();
    // The window asks, with the sheets' names and rows; a cancel loads
    // nothing.
    UI.SheetAnswers = {-1, 1};
    EXPECT_FALSE(Workspace->OpenDataFile(path));
    // Each sheet is listed with its number of data rows under the header, one in each.
    ASSERT_EQ(UI.Texts(TScriptedUserInterface::TMessage::SheetChoice), QStringList{"orders.xlsx: Заказ 1 (1), Заказ 2 (1)"});
    EXPECT_TRUE(UI.Texts(TScriptedUserInterface::TMessage::Error).isEmpty());
    EXPECT_EQ(Workspace->Table().RecordCount(), 0);
    ASSERT_TRUE(Workspace->OpenDataFile(path));
    EXPECT_EQ(Records({QStringLiteral("Деталь")}), QStringList{"Полка"});
    // Sheet two's TAVCopies column gives the copies, 3 for Полка.
    EXPECT_EQ(Workspace->Table().CellText(0, Workspace->Table().Copies()), QStringLiteral("3"));

    // A host's commands take the first sheet, or the one named.
    UI.Messages.clear();
    Workspace->ClearData();
    // /DATAFILE alone takes the first sheet, whose only record is Бок.
    auto result = Workspace->ReadParamExecuting(QStringLiteral("/DATAFILE=") + path);
    EXPECT_FALSE(result.FileProblems);
    EXPECT_EQ(Records({QStringLiteral("Деталь")}), QStringList{"Бок"});
    EXPECT_TRUE(UI.Texts(TScriptedUserInterface::TMessage::SheetChoice).isEmpty()) << "nobody is asked";
    Workspace->ClearData();
    // The /SHEET name matches without regard to letter case: заказ 2 selects Заказ 2.
    result = Workspace->ReadParamExecuting(QStringLiteral("/DATAFILE=%1 /SHEET=заказ 2").arg(path));
    EXPECT_FALSE(result.FileProblems);
    EXPECT_EQ(Records({QStringLiteral("Деталь")}), QStringList{"Полка"});
    Workspace->ClearData();
    // The order of options does not matter; a sheet name not in the file sets FileProblems, and
    // the error quotes that name.
    result = Workspace->ReadParamExecuting(QStringLiteral("/SHEET=Заказ 9 /DATAFILE=") + path);
    EXPECT_TRUE(result.FileProblems);
    EXPECT_TRUE(UI.Texts(TScriptedUserInterface::TMessage::Error).join(u' ').contains(QStringLiteral("«Заказ 9»")));
}

TEST_F(SheetFilesTest, AFileThatCannotBeReadLeavesTheTableAsItWas)
{
    // The table loaded here is the baseline every failed open below is compared with.
    ASSERT_TRUE(Workspace->OpenDataFile(TwoSheets()));
    const QStringList before = Records({QStringLiteral("Деталь")});
    // Three failures: bytes that start like a zip archive but are none, an .ods file that is plain
    // text, and a CSV whose quote never closes.
    for (const auto& [name, bytes] : {std::pair{QStringLiteral("broken.xlsx"), QByteArray("PK\x03\x04 not really a zip")},
                                      std::pair{QStringLiteral("plain.ods"), QByteArray("Деталь\tДлина\r\n")},
                                      std::pair{QStringLiteral("quote.csv"), QByteArray("A;B\r\n\"never closed;1\r\n")}}) {
        UI.Messages.clear();
        WriteTestFile(Path(name), bytes);
        EXPECT_FALSE(Workspace->OpenDataFile(Path(name))) << name.toStdString();
        const QStringList errors = UI.Texts(TScriptedUserInterface::TMessage::Error);
        // Exactly one error for each file, and it names the file's path.
        ASSERT_EQ(errors.size(), 1) << name.toStdString();
        EXPECT_TRUE(errors.front().contains(Path(name))) << errors.front().toStdString();
        EXPECT_EQ(Records({QStringLiteral("Деталь")}), before);
    }
}

TEST_F(SheetFilesTest, OurOwnCsvExportReadsBackIntoTheSameTable)
{
    // A tab-separated label data file with a UTF-8 BOM. The part name holds a semicolon, the
    // material holds quotes and the note has leading zeros, so each delimiter's quoting and text
    // handling is exercised.
    WriteTestFile(Path(QStringLiteral("parts.tav")),
                  "\xEF\xBB\xBF" + QStringLiteral("Деталь\tМатериал\tПримечание\tTAVCopies\r\nБок; левый\tЛДСП \"Белый\"\t007\t3\r\n"
                                                  "Полка\tМДФ\t\t1\r\n")
                                       .toUtf8());
    ASSERT_TRUE(Workspace->OpenDataFile(Path(QStringLiteral("parts.tav"))));
    const QStringList captions = {QStringLiteral("Деталь"), QStringLiteral("Материал"), QStringLiteral("Примечание")};
    const QStringList before = Records(captions);
    // Parameter count before any export, so a reread that added a column twice would show up.
    const int parameters = Workspace->Params().Count();
    // Every delimiter overwrites the same parts.csv, which is then read back into a cleared table.
    for (QChar delimiter : {u';', u',', u'\t'}) {
        TCsvExportRequest request;
        request.Path = Path(QStringLiteral("parts.csv"));
        request.Delimiter = delimiter;
        request.Header = true;
        // The columns the program makes itself go too: the copies come
        // back as the copies, the print date and line number are not
        // taken as data.
        request.Captions = captions + QStringList{QStringLiteral("Копий"), QStringLiteral("Дата печати"), QStringLiteral("№")};
        // Record indices 0 and 1 export both records.
        request.Records = {0, 1};
        ASSERT_TRUE(ExportCsv(Workspace->Table(), Workspace->Params(), request).Ok);
        Workspace->ClearData();
        ASSERT_TRUE(Workspace->OpenDataFile(request.Path));
        EXPECT_EQ(Records(captions), before) << "delimiter " << delimiter.toLatin1();
        // The Копий column comes back as the copies, 3 for the first record, as in the TAVCopies
        // column read at first.
        EXPECT_EQ(Workspace->Table().CellText(0, Workspace->Table().Copies()), QStringLiteral("3"));
        EXPECT_EQ(Workspace->Params().Count(), parameters) << "no column twice";
    }
}

// A file the person opens again is read again (it may have changed); a
// host naming the file in the table with every print is not.
TEST_F(SheetFilesTest, AFileOpenedAgainByThePersonIsReadAgain)
{
    const QString path = Path(QStringLiteral("parts.csv"));
    WriteTestFile(path, "Деталь;Код\r\nБок;1\r\n");
    ASSERT_TRUE(Workspace->OpenDataFile(path));
    WriteTestFile(path, "Деталь;Код\r\nБок изменён;1\r\nПолка;2\r\n");
    // The same path opened again through OpenDataFile is not reread, so the table still holds the
    // single record Бок.
    ASSERT_TRUE(Workspace->OpenDataFile(path));
    EXPECT_EQ(Records({QStringLiteral("Деталь")}), QStringList{"Бок"}) << "a host's repeated name";
    // Through the load action, with the path queued as the dialog's answer, the changed file is
    // read and both of its records appear.
    UI.FileAnswers = {path};
    Workspace->ActionLoadFromCSVExecute();
    EXPECT_EQ(Records({QStringLiteral("Деталь")}), (QStringList{"Бок изменён", "Полка"}));
}
