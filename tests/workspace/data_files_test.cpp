/*
 * Tests for opening, reading and saving label data files in the workspace: tab-separated files and
 * CSV files, byte-order marks and code pages, the copies column, blank lines, wide headers, a file
 * rewritten while it loads, dBase imports, and the standard cutting parameters. Each test writes
 * its input into the fixture's folder through File, opens it with the workspace, and checks the
 * outcome through DataNames, which lists the data parameters by name, and Records, which gives
 * each record's values joined by "|" followed by "#" and its copies. Error messages are read from
 * the scripted user interface, and log lines from the program's log file.
 */
#include "domain/common/system_locale.h"
#include "domain/files/code_pages.h"
#include "domain/files/program_options.h"
#include "domain/files/program_paths.h"
#include "domain/params/param_list.h"
#include "domain/table/data_table.h"
#include "domain/table/data_view.h"
#include "domain/table/param_panel.h"
#include "domain/table/standard_cutting_params.h"
#include "support/dbf_builder.h"
#include "support/qt_print.h"
#include "support/workspace_fixture.h"
#include "support/scripted_user_interface.h"
#include "support/test_environment.h"
#include "workspace/tavka_workspace.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

class DataFilesTest : public TWorkspaceTest
{
protected:
    QString File(const QString& name, const QByteArray& bytes)
    {
        // The file goes into the fixture's own folder, so tests that reuse a name such as "a.tav"
        // write over the earlier file at the same path.
        const QString path = Folder + u'/' + name;
        WriteTestFile(path, bytes);
        return path;
    }

    TDataTable& Table() { return Workspace->Table(); }

    // Names come in data-list order, which is also the column order that the Records strings use.
    QStringList DataNames() const
    {
        QStringList names;
        for (const TParamTag* p : Workspace->Params().DataList())
            names.append(p->Name());
        return names;
    }

    // Every record: data values joined by "|", then "#" and the copies.
    QStringList Records() const
    {
        QStringList rows;
        for (int r = 0; r < Workspace->Table().RecordCount(); ++r) {
            QStringList values;
            for (const TParamTag* p : Workspace->Params().DataList())
                values.append(p->GetValues(r));
            // CopiesText gives the copies as they are shown, so a copies cell holding text that is
            // not a count (for example "x") appears here unchanged.
            rows.append(values.join(u'|') + u'#' + Workspace->Table().CopiesText(r));
        }
        return rows;
    }

    // The whole log is read on each call, so tests count occurrences rather than look at the last
    // line.
    QString LogText() const { return QString::fromUtf8(ReadTestFile(TProgramPaths::LogFilePath())); }
};

// A host's way with its file: truncated and written again in pieces, over
// and over, until the object goes.
class TRewritingHost
{
public:
    // FStop is declared before FThread, so it is already false when the thread starts and reads
    // it. The lambda copies the path and the bytes and needs nothing else from the object.
    TRewritingHost(const QString& path, const QByteArray& bytes)
        : FThread([this, native = QFile::encodeName(path), bytes] {
            while (!FStop) {
                // There is no O_CREAT, so the thread never creates the file. If the file is
                // missing, the open fails and the loop tries again at once.
                const int fd = ::open(native.constData(), O_WRONLY | O_TRUNC);
                if (fd < 0)
                    continue;
                // The file is written in 64 KiB pieces, and FStop is checked between pieces, so
                // the destructor never has to wait for a whole rewrite.
                for (qsizetype at = 0; at < bytes.size() && !FStop; at += 64 * 1024) {
                    // The last piece is whatever is left. For 150000 bytes the pieces are 65536,
                    // 65536 and 18928.
                    const size_t piece = static_cast<size_t>(std::min<qsizetype>(64 * 1024, bytes.size() - at));
                    if (::write(fd, bytes.constData() + at, piece) < 0)
                        break;
                }
                ::close(fd);
                // Whole for a moment: a load finds it at its full length,
                // and the next truncation comes while it reads.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        })
    {
    }
    // The flag is set before the join. Without it, the loop never ends and join blocks forever.
    ~TRewritingHost()
    {
        FStop = true;
        FThread.join();
    }

private:
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

QByteArray Utf8Bom(const char* text)
{
    // The three bytes are the UTF-8 byte-order mark, placed before the text unchanged. Utf8Bom("")
    // gives a file that holds only the mark.
    return QByteArray("\xEF\xBB\xBF") + QByteArray(text);
}

} // namespace

TEST_F(DataFilesTest, HeaderAndRecordLines)
{
    // Cromka is a constant, so the header's "cromka" matches it regardless of ASCII case and gets
    // no column.
    Workspace->Params().SetConstantParamAsText(QStringLiteral("Cromka=ПВХ\r\n"));
    // The header holds Длина, Ширина, the copies column, "cromka", Длина again and two empty
    // names. The lines end in \n, \r\n and a lone \r, and the last line has no ending at all.
    const QString path = File(QStringLiteral("a.tav"), Utf8Bom(
        "Длина\tШирина\tTAVCopies\tcromka\tДлина\t\t\n"
        "100\t50\t\t\n"
        "200\t60\t3\tx\t999\tq\textra\textra\r\n"
        "\r\n"
        "  \t \t7\t\n"
        "300\r"
        "\t70\tx"));
    ASSERT_TRUE(Workspace->OpenDataFile(path));
    // Only the first empty name makes a column. The second empty name is a repeat, as is the
    // second Длина.
    EXPECT_EQ(DataNames(), QStringList({"Длина", "Ширина", ""})) << "existing and repeated names add no column";
    // Tracing the second line: 200 and 60 go to the first two columns and 3 is the copies. "x"
    // (cromka) and "999" (the repeated Длина) are dropped, "q" fills the empty-named column, and
    // fields beyond the header are ignored. The line "  \t \t7\t" has blank data fields, so it
    // gives no record even with a copies value. A copies text "x" stays as text.
    EXPECT_EQ(Records(), QStringList({"100|50|#1", "200|60|q#3", "300||#1", "|70|#x"})) << "no count is kept for the check to name";
    // TAVCopies is read as the copies, never as a parameter.
    EXPECT_FALSE(Workspace->Params().ParamByNameExists(QStringLiteral("TAVCopies")));
    EXPECT_EQ(Workspace->DataFile(), path);
    // Opening a file creates no Pictures folder.
    EXPECT_FALSE(QDir(Folder + QStringLiteral("/Pictures")).exists()) << "no folder before a picture goes into it";

    // Widths: 8 per caption character, or 6.6 per character of the longest value.
    EXPECT_EQ(Table().FindColumnByName(QStringLiteral("Длина"))->Width, 40);
    // The caption "Копий" has 5 characters, so 5 × 8 = 40.
    EXPECT_EQ(Table().FindColumnByName(QStringLiteral("Копий"))->Width, 40);
    EXPECT_EQ(Table().ErrorColumn()->Width, 0);
    // Data columns first, then computed and fixed ones.
    EXPECT_EQ(Table().Column(Table().ColumnCount() - 1)->Caption, QStringLiteral("№"));
}

// Blank lines (empty, blanks and TABs, fields only beyond the header) give
// no record and take no room: the columns hold what the records need.
TEST_F(DataFilesTest, BlankLinesTakeNoRoom)
{
    // The ten header names make every later line with more than nine tabs reach past the header.
    QByteArray bytes = Utf8Bom("A\tB\tC\tD\tE\tF\tG\tH\tI\tJ\r\n");
    const char* blanks[] = {"\r\n", "\n", "\r", " \t \t\r\n", "\t\t\t\t\t\t\t\t\t\t\tbeyond\n"};
    // 200000 blank lines in five kinds. Data lines are added at i = 0, 80000 and 160000, so there
    // are exactly three records, and the last field of each shows where it stood.
    for (int i = 0; i < 200000; ++i) {
        bytes += blanks[i % std::size(blanks)];
        if (i % 80000 == 0)
            bytes += "1\t2\t3\t4\t5\t6\t7\t8\t9\t" + QByteArray::number(i) + "\r\n";
    }
    ASSERT_TRUE(Workspace->OpenDataFile(File(QStringLiteral("blank.tav"), bytes)));
    EXPECT_EQ(Records(), QStringList({"1|2|3|4|5|6|7|8|9|0#1", "1|2|3|4|5|6|7|8|9|80000#1", "1|2|3|4|5|6|7|8|9|160000#1"}));
    for (int c = 0; c < Table().ColumnCount(); ++c) {
        const TDataColumn* column = Table().Column(c);
        // Only stored columns keep cells. The capacity bound shows the blank lines reserved no
        // room even though there were 200000 of them.
        if (column->IsStored()) {
            EXPECT_LE(column->Cells().Capacity(), 16u) << column->Caption.toStdString();
        }
    }
}

// A wide header: every name checked against the parameters there are
// (ASCII letters without regard to case), the repeated ones skipped, each
// column as wide as its caption.
TEST_F(DataFilesTest, AWideHeaderMakesAColumnPerNewName)
{
    // The constant "Const" makes the header's "const" match an existing parameter, so it adds no
    // column.
    Workspace->Params().SetConstantParamAsText(QStringLiteral("Const=1\r\n"));
    QStringList names;
    QStringList expected;
    for (int i = 0; i < 30000; ++i) {
        // Every third name reuses the previous name with its ASCII letters in upper case. For i =
        // 2, "Кол1COL1" repeats "Кол1col1" (i = 1) and is skipped.
        const QString name = i % 3 == 2 ? QStringLiteral("Кол%1COL%1").arg(i - 1) : QStringLiteral("Кол%1col%1").arg(i);
        names.append(name);
        if (i % 3 != 2)
            expected.append(name);
    }
    names.append(QStringLiteral("const"));
    names.append(QStringLiteral("кОЛ0col0"));
    // "кОЛ0col0" differs from "Кол0col0" only in Cyrillic letters, which are compared exactly, so
    // it gets a column of its own.
    expected.append(QStringLiteral("кОЛ0col0")); // Cyrillic letters compare exactly
    QByteArray bytes = "\xEF\xBB\xBF" + names.join(u'\t').toUtf8() + "\r\n";
    bytes += "x\r\n";
    ASSERT_TRUE(Workspace->OpenDataFile(File(QStringLiteral("wide.tav"), bytes)));
    EXPECT_EQ(DataNames(), expected);
    EXPECT_EQ(Table().RecordCount(), 1);
    // The lookup is exact for Cyrillic: "КОЛ3COL3" finds nothing. "Кол3COL3" finds "Кол3col3"
    // because only its ASCII letters differ in case.
    EXPECT_EQ(Workspace->Params().ParamByName(QStringLiteral("КОЛ3COL3")), nullptr);
    EXPECT_EQ(Workspace->Params().ParamByName(QStringLiteral("Кол3COL3"))->Name(), QStringLiteral("Кол3col3"));
    const TDataColumn* last = Table().FindColumnByName(expected.back());
    ASSERT_NE(last, nullptr);
    // A column with no values longer than its caption is 8 per caption character wide, here 8 × 8
    // = 64.
    EXPECT_EQ(last->Width, 8 * expected.back().size());
    EXPECT_EQ(Table().Column(Table().ColumnCount() - 1)->Caption, QStringLiteral("№"));
}

// A host rewrites its data file while it loads (truncates it and writes it
// again, over and over): a load gives the records there were or an error,
// never ends the program.
TEST_F(DataFilesTest, AFileRewrittenWhileItLoadsGivesWhatWasThere)
{
    // 60000 records make the file large enough to need many 64 KiB writes, so a load often
    // overlaps a truncation.
    constexpr int kRecords = 60000;
    struct Case { const char* Name; char Separator; };
    for (const Case& c : {Case{"rewritten.tav", '\t'}, Case{"rewritten.csv", ';'}}) {
        QByteArray whole = QByteArray("\xEF\xBB\xBFДеталь") + c.Separator + "Заказ\r\n";
        for (int i = 1; i <= kRecords; ++i)
            whole += "P" + QByteArray::number(i) + c.Separator + "З-" + QByteArray::number(i % 7) + "\r\n";
        const QString path = File(QString::fromLatin1(c.Name), whole);
        // The host starts rewriting as soon as it is built, and it stops when it goes out of scope
        // at the end of each case, before the next file is made.
        TRewritingHost host(path, whole);
        for (int round = 0; round < 40; ++round) {
            // A failed load is allowed. The test only checks that any load which succeeds holds
            // the right records.
            if (!Workspace->ReloadDataFile(path))
                continue;
            const TDataColumn* part = Table().FindColumnByName(QStringLiteral("Деталь"));
            if (!part)
                continue; // the header itself was cut short
            const int records = Table().RecordCount();
            // Each rewrite writes the same bytes, so a load can never see more records than were
            // written.
            ASSERT_LE(records, kRecords) << c.Name;
            // Every record but the last (which may be cut short) as written.
            for (int r = 0; r + 1 < records; ++r)
                ASSERT_EQ(Table().CellText(r, part), QStringLiteral("P%1").arg(r + 1)) << c.Name << " record " << r;
        }
    }
}

TEST_F(DataFilesTest, EncodingsByByteOrderMark)
{
    const QString text = QStringLiteral("Имя\tЗаказ\r\nИванов Пётр\tЗ-1\r\n");
    struct Case { TTextEncoding Encoding; };
    for (TTextEncoding encoding : {teAnsi, teUtf8, teUtf16LE, teUtf16BE}) {
        // TCodePages::Encode makes the same text in each encoding, with the byte-order mark each
        // one uses. Each encoding is written to its own file name.
        const QString path = File(QStringLiteral("enc%1.tav").arg(encoding), TCodePages::Encode(text, encoding));
        ASSERT_TRUE(Workspace->OpenDataFile(path));
        EXPECT_EQ(Records(), QStringList({"Иванов Пётр|З-1#1"})) << encoding;
    }
}

// A file without a byte-order mark in windows-1251 reads as Cyrillic
// whatever the interface language; one in the interface's own code page
// as that.
TEST_F(DataFilesTest, Windows1251IsToldByItsBytes)
{
    // SetFromLanguage below changes the process-wide code page names, so the test saves them here
    // and restores them at the end.
    const QByteArray ansi = TCodePages::AnsiName();
    const QByteArray oem = TCodePages::OemName();
    struct TCase
    {
        const char* Language;
        const char* CodePage;
        const char* Text;
    };
    const TCase cases[] = {
        {"en", "windows-1251", "Имя\tЗаказ\r\nИванов Пётр\tЗ-1\r\n"},
        {"lt", "windows-1251", "Имя\tЗаказ\r\nИванов Пётр\tЗ-1\r\n"},
        {"en", "windows-1252", "Name\tOrder\r\nMüller\tGröße 1\r\n"},
        {"en", "UTF-8", "Имя\tЗаказ\r\nИванов Пётр\tЗ-1\r\n"},
    };
    // The first two cases show that windows-1251 bytes read as Cyrillic under both interface
    // languages. The third case reads windows-1252 under English. The fourth shows that UTF-8
    // without a mark is still recognised.
    for (const TCase& c : cases) {
        TCodePages::SetFromLanguage(QString::fromLatin1(c.Language));
        const QString text = QString::fromUtf8(c.Text);
        const QString path = File(QStringLiteral("nobom-%1-%2.tav").arg(QString::fromLatin1(c.Language), QString::fromLatin1(c.CodePage)),
                                  QStringEncoder(c.CodePage).encode(text));
        ASSERT_TRUE(Workspace->OpenDataFile(path));
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        // The one record expected is the text's second line, with its tabs turned into "|" and one
        // copy.
        EXPECT_EQ(Records(), QStringList({QString(lines[1]).replace(u'\t', u'|') + QStringLiteral("#1")})) << c.Language << c.CodePage;
    }
    TCodePages::SetAnsiName(ansi);
    TCodePages::SetOemName(oem);
}

// The copies come from "TAVCopies", else from a column of a common name
// ("Кол-во", "Qty" ...; letter case ignored), else one each.
TEST_F(DataFilesTest, TheCopiesComeFromTheirColumn)
{
    struct TCase
    {
        const char* Data;
        const char* Column; // empty: the copies column's own cells
        const char* Copies; // of the two records
    };
    // In the third case "количество" is taken and "Копии" is not. In the fourth, TAVCopies wins
    // over "Кол-во", and its empty cell counts as 1. The names "Шт" and "Кол. тавок" are not
    // recognised, so each record counts 1.
    const TCase cases[] = {
        {"Деталь\tКол-во\r\nБок\t3\r\nДно\t\r\n", "Кол-во", "3,1"},
        {"Деталь\tQTY\r\nБок\t3\r\nДно\t5\r\n", "QTY", "3,5"},
        {"Деталь\tколичество\tКопии\r\nБок\t3\t7\r\nДно\t4\t8\r\n", "количество", "3,4"},
        {"Деталь\tКол-во\tTAVCopies\r\nБок\t3\t2\r\nДно\t4\t\r\n", "", "2,1"},
        {"Деталь\tШт\r\nБок\t3\r\nДно\t4\r\n", "", "1,1"},
        {"Деталь\tКол. тавок\r\nБок\t3\r\nДно\t4\r\n", "", "1,1"},
    };
    int file = 0;
    for (const TCase& c : cases) {
        ASSERT_TRUE(Workspace->OpenDataFile(File(QStringLiteral("copies%1.tav").arg(++file), Utf8Bom(c.Data))));
        EXPECT_EQ(Workspace->CopiesColumn(), QString::fromUtf8(c.Column)) << c.Data;
        QStringList copies;
        for (int record : {0, 1}) {
            // The starting value -1 makes it show if RecordCopies leaves count unset.
            int count = -1;
            EXPECT_TRUE(Table().RecordCopies(record, count)) << c.Data;
            copies.append(QString::number(count));
        }
        EXPECT_EQ(copies.join(u','), QString::fromUtf8(c.Copies)) << c.Data;
    }

    // Saved, the column gives them again and no "TAVCopies" takes its place.
    ASSERT_TRUE(Workspace->OpenDataFile(File(QStringLiteral("qty.tav"), Utf8Bom("Деталь\tQty\r\nБок\t3\r\n"))));
    const QString saved = Path(QStringLiteral("saved.tav"));
    ASSERT_TRUE(Workspace->SaveTavkaDataToFile(saved));
    // The chosen copies column is written back as an ordinary data column. Every line ends with a
    // tab.
    EXPECT_EQ(ReadTestFile(saved), Utf8Bom("Деталь\tQty\t\r\nБок\t3\t\r\n"));
}

// The person's choice (a column, or none) holds for data of the same set
// of columns, also after a restart; other data follow the rules.
TEST_F(DataFilesTest, ThePersonsCopiesColumnIsRememberedForItsColumns)
{
    const QString pieces = File(QStringLiteral("pieces.tav"), Utf8Bom("Деталь\tШт\tКол-во\r\nБок\t3\t5\r\n"));
    // This file has the same three columns as "pieces" in a different order. "other" adds a fourth
    // column, Цвет.
    const QString again = File(QStringLiteral("again.tav"), Utf8Bom("Кол-во\tДеталь\tШт\r\n9\tПолка\t2\r\n"));
    const QString other = File(QStringLiteral("other.tav"), Utf8Bom("Деталь\tШт\tКол-во\tЦвет\r\nБок\t3\t5\tБелый\r\n"));
    ASSERT_TRUE(Workspace->OpenDataFile(pieces));
    EXPECT_EQ(Workspace->CopiesColumn(), QStringLiteral("Кол-во"));
    // SetCopiesColumn refuses a name that is not a column, and also a column that is not a data
    // column. The choice stays unchanged in both cases.
    EXPECT_FALSE(Workspace->SetCopiesColumn(QStringLiteral("Нет такого"), true));
    EXPECT_FALSE(Workspace->SetCopiesColumn(QStringLiteral("Дата печати"), true)) << "a data column only";
    ASSERT_TRUE(Workspace->SetCopiesColumn(QStringLiteral("Шт"), true));
    EXPECT_EQ(Workspace->CopiesColumn(), QStringLiteral("Шт"));
    EXPECT_EQ(Table().CopiesText(0), QStringLiteral("3"));

    ASSERT_TRUE(Workspace->OpenDataFile(again));
    EXPECT_EQ(Workspace->CopiesColumn(), QStringLiteral("Шт")) << "the same columns in another order";
    EXPECT_EQ(Table().CopiesText(0), QStringLiteral("2"));
    ASSERT_TRUE(Workspace->OpenDataFile(other));
    EXPECT_EQ(Workspace->CopiesColumn(), QStringLiteral("Кол-во")) << "another set of columns";
    // An empty name means no copies column, so each record counts 1.
    ASSERT_TRUE(Workspace->SetCopiesColumn(QString(), true));
    EXPECT_EQ(Table().CopiesText(0), QStringLiteral("1"));

    // After a restart.
    ASSERT_TRUE(Workspace->SaveParamTavka(Workspace->OptionProgram().GetTavkaFileSettings()));
    Workspace = std::make_unique<TTavkaWorkspace>(UI);
    Workspace->LoadParamTavka();
    ASSERT_TRUE(Workspace->OpenDataFile(pieces));
    EXPECT_EQ(Workspace->CopiesColumn(), QStringLiteral("Шт"));
    ASSERT_TRUE(Workspace->OpenDataFile(other));
    // The choice of no column was saved for the set of columns in "other", so it holds there after
    // the restart. The rules would otherwise pick "Кол-во".
    EXPECT_EQ(Workspace->CopiesColumn(), QString()) << "none, as chosen";
}

TEST_F(DataFilesTest, SaveAndLoadKeepCyrillicTextAndCopies)
{
    const QString path = File(QStringLiteral("in.tav"), Utf8Bom("Имя\tTAVCopies\tЦвет\r\nИванов Пётр\t4\tБелый\r\nЩука\t\tВенге\r\n"));
    ASSERT_TRUE(Workspace->OpenDataFile(path));
    const QString saved = Folder + QStringLiteral("/out.tav");
    ASSERT_TRUE(Workspace->SaveTavkaDataToFile(saved));
    // On saving, the copies column moves after the data columns, a blank copies cell is written as
    // 1, and every line ends with a tab.
    EXPECT_EQ(ReadTestFile(saved), Utf8Bom("Имя\tЦвет\tTAVCopies\t\r\nИванов Пётр\tБелый\t4\t\r\nЩука\tВенге\t1\t\r\n"));

    Workspace->Table().ClearRecords();
    // saved is a different path from the one opened, so it is read. The records were cleared
    // first, so only the saved rows are there.
    ASSERT_TRUE(Workspace->OpenDataFile(saved));
    EXPECT_EQ(Records(), QStringList({"Иванов Пётр|Белый#4", "Щука|Венге#1"}));
}

TEST_F(DataFilesTest, SaveWritesOnlyTheRowsTheViewShowsInItsOrder)
{
    ASSERT_TRUE(Workspace->OpenDataFile(File(QStringLiteral("in.tav"), Utf8Bom("Имя\r\nВ\r\nА\r\nБ\r\n"))));
    // Records are В, А, Б in that order. The view is sorted by Имя, and the filter drops table
    // record 2 (Б). The filter works on record indexes, not on view rows.
    Table().View().sort(Table().IndexOfColumn(Table().FindColumnByName(QStringLiteral("Имя"))), Qt::AscendingOrder);
    Table().View().SetRecordFilter([](int record) { return record != 2; });
    const QString saved = Folder + QStringLiteral("/out.tav");
    ASSERT_TRUE(Workspace->SaveTavkaDataToFile(saved));
    EXPECT_EQ(ReadTestFile(saved), Utf8Bom("Имя\tTAVCopies\t\r\nА\t1\t\r\nВ\t1\t\r\n"));
}

TEST_F(DataFilesTest, UnreadableBytesGiveEqualTextsThatCountAsDuplicates)
{
    // Two different malformed UTF-8 bytes both read as the replacement
    // character: the records are equal.
    ASSERT_TRUE(Workspace->OpenDataFile(File(QStringLiteral("bad.tav"),
                                             Utf8Bom("A\tB\r\n\xFF\tx\r\n\xFE\tx\r\nok\tX\r\nOK\tx\r\n"))));
    // There are four records. The first two both read as replacement character|x. The last two
    // differ only in letter case, and the expected result shows they merge too. Each pair leaves
    // one record with 1 + 1 = 2 copies.
    Workspace->DeleteDuplicates();
    EXPECT_EQ(Records(), QStringList({QString(QChar::ReplacementCharacter) + QStringLiteral("|x#2"), "OK|x#2"}));
    // The loaded texts are found again when a cell is edited.
    Table().SetCellText(0, Table().FindColumnByName(QStringLiteral("A")), QStringLiteral("OK"));
    // The equal cell ids show that the edited text is matched to the one already loaded, so record
    // 0 and record 1 share a cell.
    EXPECT_EQ(Table().FindColumnByName(QStringLiteral("A"))->Cells().CellId(0),
              Table().FindColumnByName(QStringLiteral("A"))->Cells().CellId(1));
}

TEST_F(DataFilesTest, SamePathIsReadOnce)
{
    const QString path = File(QStringLiteral("a.tav"), Utf8Bom("A\r\n1\r\n"));
    ASSERT_TRUE(Workspace->OpenDataFile(path));
    // The added record is the only thing that would be lost if the second open read the file
    // again.
    Workspace->NewRecord();
    ASSERT_TRUE(Workspace->OpenDataFile(path));
    EXPECT_EQ(Table().RecordCount(), 2) << "not read again";
}

TEST_F(DataFilesTest, UnreadableOrEmptyFileChangesNothing)
{
    const QString good = File(QStringLiteral("good.tav"), Utf8Bom("A\r\n1\r\n2\r\n"));
    ASSERT_TRUE(Workspace->OpenDataFile(good));
    // A file holding only the byte-order mark has no header, so it fails.
    const QString empty = File(QStringLiteral("empty.tav"), Utf8Bom(""));
    EXPECT_FALSE(Workspace->OpenDataFile(empty));
    const QString folderPath = Folder + QStringLiteral("/folder.tav");
    QDir().mkpath(folderPath);
    EXPECT_FALSE(Workspace->OpenDataFile(folderPath));

    // The two failures each raise one error that names its path. The table and the current data
    // file stay those of good.tav.
    const QStringList errors = UI.Texts(TScriptedUserInterface::TMessage::Error);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].contains(empty));
    EXPECT_TRUE(errors[1].contains(folderPath));
    EXPECT_EQ(Records(), QStringList({"1#1", "2#1"}));
    EXPECT_EQ(Workspace->DataFile(), good);
}

TEST_F(DataFilesTest, MissingFileFallsBackToThePrintDataFolder)
{
    const QString defaultFolder = Folder + QStringLiteral("/labels");
    Workspace->OptionProgram().FPrintDataDefaultFolder = defaultFolder;
    WriteTestFile(defaultFolder + QStringLiteral("/Orders/Data.tav"), Utf8Bom("A\r\nfound\r\n"));

    // Not there at all: two log lines, nothing else.
    const QString absent = Folder + QStringLiteral("/nowhere/Data.tav");
    EXPECT_FALSE(Workspace->OpenDataFile(absent));
    // The path lies outside the program folder, so it is tried unchanged. It is logged twice and
    // nothing is shown to the user.
    EXPECT_EQ(LogText().count(QStringLiteral("Data file not found: ") + absent), 2) << "an absolute path stays the same";
    EXPECT_TRUE(UI.Messages.isEmpty());

    // A path inside the program folder is tried below the default folder.
    const QString inProgram = TProgramPaths::ExePath() + QStringLiteral("Orders/Data.tav");
    // The part of the path after the program folder ("Orders/Data.tav") is looked for below
    // FPrintDataDefaultFolder. The file found there becomes the data file.
    ASSERT_TRUE(Workspace->OpenDataFile(inProgram));
    EXPECT_EQ(Records(), QStringList({"found#1"}));
    EXPECT_EQ(Workspace->DataFile(), defaultFolder + QStringLiteral("/Orders/Data.tav"));
    EXPECT_EQ(LogText().count(QStringLiteral("Data file not found: ") + inProgram), 1);
}

TEST_F(DataFilesTest, TextImportAndDataFileActionsAskForFiles)
{
    const QString path = File(QStringLiteral("parts.txt"), QByteArray("Part\tQty\r\nShelf\t2\r\n"));
    // Answers are used in order. The load gets path, and the save gets the empty answer, which
    // cancels it.
    UI.FileAnswers = {path, QString()};
    Workspace->ActionLoadFromTXTExecute();
    Workspace->ActionSaveDataToFileExecute(); // cancelled: nothing written
    // The file has no byte-order mark and is reported as UTF-8 with tab separators. Qty gives 2
    // copies.
    EXPECT_EQ(Records(), QStringList({"Shelf|2#2"})) << "a column named Qty gives the copies";
    EXPECT_EQ(UI.Texts(TScriptedUserInterface::TMessage::OpenFile), QStringList({"Данные для тавок (.txt)|*.txt"}));
    EXPECT_EQ(UI.Texts(TScriptedUserInterface::TMessage::TextFormat), QStringList({"parts.txt: UTF-8, tab"}));
    EXPECT_EQ(UI.Texts(TScriptedUserInterface::TMessage::SaveFile), QStringList({"Данные для тавок (.tav)|*.tav"}));
}

TEST_F(DataFilesTest, DbaseImport)
{
    // The constant Qty makes the dBase field QTY match it regardless of case, so it gets no
    // column.
    Workspace->Params().SetConstantParamAsText(QStringLiteral("Qty=1\r\n"));
    const QString path = File(QStringLiteral("parts.dbf"),
                              BuildDbf({{"name", 'C', 10}, {"QTY", 'N', 5}, {"SIZE", 'N', 6}, {"OK", 'L', 1},
                                        {"MEMO", 'M', 10}},
                                       {{"\x8F\xAE\xAB\xAA\xA0", "1", "12.50", "T", "x"},
                                        {"", "", "", "", ""},
                                        {"gone", "3", "1", "F", ""}},
                                       {false, false, true}));
    ASSERT_TRUE(Workspace->OpenDataFileDBF(path));
    EXPECT_EQ(DataNames(), QStringList({"NAME", "SIZE", "OK", "MEMO"})) << "QTY is the name of a constant";
    // The record whose flag is true in BuildDbf's last argument is absent. The empty record stays
    // and reads 0 and False. Numbers read with a decimal comma ("12.50" gives "12,5"). No copies
    // column is recognised, so the copies text is empty.
    EXPECT_EQ(Records(), QStringList({"Полка|12,5|True|#", "|0|False|#"})) << "empty records stay; copies stay empty";
    // "NAME" has 4 characters, so 4 × 8 = 32.
    EXPECT_EQ(Table().FindColumnByName(QStringLiteral("NAME"))->Width, 32);
    EXPECT_EQ(Workspace->DataFile(), path);
    // Opening the current file again, or a missing one, returns false without a message.
    EXPECT_FALSE(Workspace->OpenDataFileDBF(path)) << "the current file is not imported again";
    EXPECT_FALSE(Workspace->OpenDataFileDBF(Folder + QStringLiteral("/none.dbf")));
    EXPECT_TRUE(UI.Messages.isEmpty());
}

TEST_F(DataFilesTest, DbaseImportStopsAtABadDateAndAtADamagedFile)
{
    const QString badDate = File(QStringLiteral("dates.dbf"),
                                 BuildDbf({{"NAME", 'C', 4}, {"DAY", 'D', 8}},
                                          {{"a", "20240131"}, {"b", "20240230"}, {"c", "20240301"}}));
    // The second record's date, 30 February, does not exist, so the import stops there. The record
    // before it is kept, with its date in the locale's short form.
    EXPECT_FALSE(Workspace->OpenDataFileDBF(badDate));
    EXPECT_EQ(Records(), QStringList({QStringLiteral("a|%1#").arg(TSystemLocale::ShortDate(QDate(2024, 1, 31)))}));
    ASSERT_EQ(UI.Texts(TScriptedUserInterface::TMessage::Error).size(), 1);
    const QString message = UI.Texts(TScriptedUserInterface::TMessage::Error).front();
    // The message names the file, the field and the record number (" 2:").
    EXPECT_TRUE(message.contains(badDate) && message.contains(QStringLiteral("DAY")) && message.contains(QStringLiteral(" 2:")))
        << message.toStdString();

    const QByteArray whole = BuildDbf({{"NAME", 'C', 4}}, {{"a"}, {"b"}});
    // The last 4 bytes are cut off. The import then keeps no records at all and reports the file.
    const QString truncated = File(QStringLiteral("cut.dbf"), whole.left(whole.size() - 4));
    EXPECT_FALSE(Workspace->OpenDataFileDBF(truncated));
    EXPECT_EQ(Table().RecordCount(), 0);
    EXPECT_TRUE(UI.Texts(TScriptedUserInterface::TMessage::Error).last().contains(truncated));
}

TEST_F(DataFilesTest, StandardCuttingParameters)
{
    ASSERT_TRUE(Workspace->OpenDataFile(File(QStringLiteral("a.tav"), Utf8Bom("A\r\n1\r\n"))));
    // The answers are used in order. The first question gets No, and the second gets Yes.
    UI.YesNoAnswers = {false, true};
    Workspace->AskStandartCuttingParam();
    EXPECT_EQ(Records(), QStringList({"1#1"})) << "No keeps the data";

    Workspace->AskStandartCuttingParam();
    // With records in the table, the question tells the user how many will be deleted.
    EXPECT_EQ(UI.Texts(TScriptedUserInterface::TMessage::Question).last(),
              QStringLiteral("Загрузить стандартные параметры модуля ТОРЕЛ-Раскрой?\nЗаписи таблицы (1) будут удалены."))
        << "the records that go are announced";
    EXPECT_EQ(Table().RecordCount(), 0);
    EXPECT_EQ(DataNames(), StandardCuttingParamNames());
    ASSERT_EQ(DataNames().size(), 74);

    // "№" twice in the panel; the name finds the fixed row number first.
    int numberEntries = 0;
    for (const auto& entry : Table().Panel().Entries())
        numberEntries += entry.Name == QStringLiteral("№");
    EXPECT_EQ(numberEntries, 2);
    // Two panel entries are named "№". ParamByName returns the fixed one, the row number.
    EXPECT_EQ(Workspace->Params().ParamByName(QStringLiteral("№"))->TypeParam(), tpFixed);

    // The emptied table takes the same data file again.
    ASSERT_TRUE(Workspace->OpenDataFile(File(QStringLiteral("a.tav"), Utf8Bom("A\r\n1\r\n"))));
    EXPECT_EQ(Table().RecordCount(), 1);
    UI.YesNoAnswers = {false};
    // After ClearData there are no records, so the question has no line about deletion, and No
    // leaves things as they are.
    Workspace->ClearData();
    Workspace->AskStandartCuttingParam();
    EXPECT_EQ(UI.Texts(TScriptedUserInterface::TMessage::Question).last(),
              QStringLiteral("Загрузить стандартные параметры модуля ТОРЕЛ-Раскрой?")) << "nothing to lose, nothing said";
}
