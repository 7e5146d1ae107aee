/*
 * Exercises CSV export of a data table. The fixture builds three records whose values hold a
 * delimiter, quotes and an embedded CR LF. Each test exports chosen columns and records and reads
 * the file back through the ANSI code page. The tests cover quoting, the header, transliteration,
 * record order, computed columns and reading by Python's csv module. They also cover characters
 * the code page cannot hold, a failing path, and the XML settings file with its fallbacks and load
 * results.
 */
#include "table_fixture.h"

#include "support/test_environment.h"
#include "support/tools.h"
#include "domain/common/system_locale.h"
#include "domain/files/code_pages.h"
#include "domain/files/csv_export_settings.h"
#include "domain/table/csv_export.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

struct TCsvFixture : TTableFixture
{
    TCsvFixture()
    {
        AddColumns({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Материал")});
        AddRecord({QStringLiteral("1"), QStringLiteral("x;y"), QStringLiteral("Щит")});
        AddRecord({QStringLiteral("2"), QStringLiteral("он сказал \"да\""), QStringLiteral("ДСП")});
        AddRecord({QStringLiteral("3"), QStringLiteral("две\r\nстроки"), QStringLiteral("МДФ")});
        // Copies are set for records 0 and 2 only, so record 1 exports an empty copies field.
        Table.SetCellText(0, Table.Copies(), QStringLiteral("3"));
        Table.SetCellText(2, Table.Copies(), QStringLiteral("4"));
    }

    // The lines of a written file, decoded from the ANSI code page.
    QStringList Export(TCsvExportRequest request, TCsvExportResult* result = nullptr)
    {
        // Every export writes the same temporary file, so each call replaces the previous output.
        request.Path = File;
        const TCsvExportResult written = ExportCsv(Table, Params, request);
        EXPECT_TRUE(written.Ok) << written.Error.toStdString();
        if (result)
            *result = written;
        // The raw bytes are kept for tests that inspect the file itself, such as the byte-order
        // check.
        Bytes = ReadTestFile(request.Path);
        // Splitting on CR LF would also split a value holding CR LF, so the tests that compare
        // lines leave out the third record's B value.
        QStringList lines = TCodePages::DecodeAnsi(Bytes).split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.last(), QString()) << "every line ends with CR LF";
        // The empty piece after the final CR LF is dropped, so callers get only real lines.
        lines.removeLast();
        return lines;
    }

    QByteArray Bytes;
    const QString File = TTestEnvironment::TempFolder() + QStringLiteral("/out.csv");
};

} // namespace

TEST(CsvExport, ValuesHeaderTransliterationAndRecordOrder)
{
    TCsvFixture f;
    struct TCase
    {
        const char* What;
        QChar Delimiter;
        bool Header;
        bool Transliterate;
        QStringList Captions;
        std::vector<int> Records;
        QStringList Lines;
    };
    // Each case sets one request, and Lines holds the decoded lines without their CR LF. With no
    // captions, the header and both records still give one line each. An empty caption writes an
    // empty field, and records come out in the order listed: 2, 0, 1.
    const std::vector<TCase> cases{
        {"a delimiter inside a value is quoted", u';', true, false, {QStringLiteral("A"), QStringLiteral("B")}, {0},
         {QStringLiteral("A;B"), QStringLiteral("1;\"x;y\"")}},
        {"another delimiter leaves it plain", u',', false, false, {QStringLiteral("A"), QStringLiteral("B")}, {0},
         {QStringLiteral("1,x;y")}},
        {"quotes are doubled", u';', false, false, {QStringLiteral("B")}, {1},
         {QStringLiteral("\"он сказал \"\"да\"\"\"")}},
        {"no column: empty lines", u';', true, false, {}, {0, 1}, {QString(), QString(), QString()}},
        {"copies and a missing parameter", u';', false, false, {QStringLiteral("Копий"), QString(), QStringLiteral("A")},
         {2, 0, 1}, {QStringLiteral("4;;3"), QStringLiteral("3;;1"), QStringLiteral(";;2")}},
        {"transliterated captions and values, copies as they are", u';', true, true,
         {QStringLiteral("Материал"), QStringLiteral("Копий")}, {0},
         {QStringLiteral("Material;Kopij"), QStringLiteral("SCHit;3")}},
    };
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.What);
        TCsvExportRequest request;
        request.Delimiter = item.Delimiter;
        request.Header = item.Header;
        // Transliteration touches captions and text values, while the copies number 3 passes
        // through unchanged.
        request.Transliterate = item.Transliterate;
        request.Captions = item.Captions;
        request.Records = item.Records;
        EXPECT_EQ(f.Export(request), item.Lines);
    }
    // The default request writes one line here, so it has no header line, and the print-date
    // column holds the current date in the system's short format.
    TCsvExportRequest dated;
    dated.Captions = {QStringLiteral("Дата печати")};
    dated.Records = {0};
    EXPECT_EQ(f.Export(dated), QStringList{TSystemLocale::ShortDate(QDate::currentDate())});
}

TEST(CsvExport, ASpreadsheetReaderReadsTheColumnsBack)
{
    TCsvFixture f;
    TCsvExportRequest request;
    request.Header = true;
    request.Captions = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Материал")};
    request.Records = {0, 1, 2};
    f.Export(request);
    // The script gets the path and the same code page name the exporter encodes with, so it
    // decodes the file exactly.
    const QString path = f.File;
    // Python's csv module as other programs read the file: rows of fields.
    const QString rows = RunTool(QStringLiteral("python3"),
                                 {QStringLiteral("-c"),
                                  QStringLiteral("import csv,sys,json\n"
                                                 "with open(sys.argv[1], newline='', encoding=sys.argv[2]) as f:\n"
                                                 "    print(json.dumps(list(csv.reader(f, delimiter=';')), ensure_ascii=False))"),
                                  path, QString::fromLatin1(TCodePages::AnsiName())});
    // The JSON shows the doubled quotes read back as single ones and the CR LF kept inside the
    // third record's field, so the quoting round-trips.
    EXPECT_EQ(rows.trimmed(),
              QStringLiteral("[[\"A\", \"B\", \"Материал\"], [\"1\", \"x;y\", \"Щит\"], [\"2\", \"он сказал \\\"да\\\"\", \"ДСП\"], "
                             "[\"3\", \"две\\r\\nстроки\", \"МДФ\"]]"));
}

TEST(CsvExport, CharactersTheCodePageLacksAreCountedAndWrittenAsQuestionMarks)
{
    TCsvFixture f;
    // Data column 1 is B; record 0 gets a character the code page lacks, and record 1 a Greek
    // letter.
    f.Table.SetCellText(0, f.DataColumn(1), QStringLiteral("中ДСП"));
    f.Table.SetCellText(1, f.DataColumn(1), QStringLiteral("Ω"));
    TCsvExportRequest request;
    request.Captions = {QStringLiteral("B"), QStringLiteral("Материал")};
    request.Records = {0, 1, 2};
    TCsvExportResult result;
    const QStringList lines = f.Export(request, &result);
    // Each of the two altered values holds one character the code page lacks, which gives a count
    // of 2.
    EXPECT_EQ(result.AlteredValues, 2);
    // The missing character becomes ? and the rest encodes normally; with no header, the first
    // line is record 0.
    EXPECT_EQ(lines.first(), QStringLiteral("?ДСП;Щит"));
    EXPECT_FALSE(f.Bytes.startsWith("\xEF\xBB\xBF")) << "no byte-order mark";
}

TEST(CsvExport, AFileThatCannotBeWrittenSaysWhy)
{
    TCsvFixture f;
    TCsvExportRequest request;
    // The folder does not exist, so opening fails and the result carries a message instead of a
    // file.
    request.Path = TTestEnvironment::TempFolder() + QStringLiteral("/no/folder/out.csv");
    request.Records = {0};
    const TCsvExportResult result = ExportCsv(f.Table, f.Params, request);
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(result.Error.isEmpty());
}

TEST(CsvExportSettings, RoundTripAndTheRulesOfReading)
{
    const QString folder = TTestEnvironment::TempFolder();
    TCsvExportSettings saved;
    saved.Delimiter = QStringLiteral("|");
    saved.ExportFile = QStringLiteral("/tmp/детали.csv");
    // Each field holds a name, a visibility and a place; B is hidden to show that false survives
    // the round trip.
    saved.Fields = {{QStringLiteral("C"), true, 0}, {QStringLiteral("A"), true, 1}, {QStringLiteral("B"), false, 2}};
    ASSERT_TRUE(SaveCsvExportSettings(folder + QStringLiteral("/s.xml"), saved));
    TCsvExportSettings read;
    ASSERT_EQ(LoadCsvExportSettings(folder + QStringLiteral("/s.xml"), read), csrRead);
    EXPECT_EQ(read.Delimiter, saved.Delimiter);
    EXPECT_EQ(read.ExportFile, saved.ExportFile);
    ASSERT_EQ(read.Fields.size(), 3u);
    EXPECT_EQ(read.Fields[0].Name, QStringLiteral("C"));
    EXPECT_EQ(read.Fields[2].Visible, false);
    EXPECT_EQ(read.Fields[2].Index, 2);

    // Missing elements: "," for the delimiter, the current file and the
    // columns' own visibility and place.
    WriteTestFile(folder + QStringLiteral("/short.xml"),
                  "<Document><FileFormat>CSV Export Settings</FileFormat><FiledSettings>"
                  "<Field><Name>A</Name><Visible>yes</Visible></Field><Field><Name>B</Name><Visible>?</Visible><Index>x</Index></Field>"
                  "</FiledSettings></Document>");
    ASSERT_EQ(LoadCsvExportSettings(folder + QStringLiteral("/short.xml"), read), csrRead);
    EXPECT_EQ(read.Delimiter, QStringLiteral(","));
    EXPECT_FALSE(read.ExportFile.has_value());
    // The text yes reads as visible, while the unreadable ? and x leave Visible and Index empty
    // instead of failing the load.
    EXPECT_EQ(read.Fields[0].Visible, true);
    EXPECT_FALSE(read.Fields[0].Index.has_value());
    EXPECT_FALSE(read.Fields[1].Visible.has_value());
    EXPECT_FALSE(read.Fields[1].Index.has_value());

    WriteTestFile(folder + QStringLiteral("/other.xml"), "<Document><FileFormat>Something else</FileFormat></Document>");
    // A well-formed document with another FileFormat is reported as not settings, and malformed
    // XML as unreadable.
    EXPECT_EQ(LoadCsvExportSettings(folder + QStringLiteral("/other.xml"), read), csrNotSettings);
    WriteTestFile(folder + QStringLiteral("/broken.xml"), "<Document>");
    EXPECT_EQ(LoadCsvExportSettings(folder + QStringLiteral("/broken.xml"), read), csrUnreadable);
}
