/*
 * Checks that TWorkbook reads .xlsx and .ods workbooks, built on the spot by WriteXlsx and
 * WriteOds, into the texts a spreadsheet would show. It also checks that CSV bytes are detected
 * and read into label data. Label data comes from TSheetDataWriter as UTF-8 lines joined by CR LF
 * after three leading bytes, with fields separated by tabs; CsvLines and WrittenLines cut it back
 * into lines. Expected texts use the system locale's short date, a decimal comma and a
 * non-breaking-space group separator. The code-page tests change process-wide names in TCodePages
 * and put them back afterwards.
 */
#include "domain/common/system_locale.h"
#include "domain/files/code_pages.h"
#include "domain/files/csv_reader.h"
#include "domain/files/number_format.h"
#include "domain/files/sheet_data.h"
#include "domain/files/workbook_reader.h"
#include "support/spreadsheet_builder.h"
#include "support/test_environment.h"

#include <QDate>
#include <QFileInfo>
#include <QStringEncoder>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Collects the rows ForEachRow gives, empty ones included, so a test can index rows by their place
// in the sheet.
std::vector<QStringList> Rows(const TWorkbook& workbook, int sheet)
{
    std::vector<QStringList> rows;
    workbook.ForEachRow(sheet, [&rows](const QStringList& row) { rows.push_back(row); });
    return rows;
}

// The label data a CSV file becomes, its lines without the line ends.
QStringList CsvLines(const QByteArray& bytes, char* delimiter = nullptr, QByteArray* codePage = nullptr)
{
    // Detection picks the delimiter and the code page. The optional out parameters report them so
    // a test can check what was found.
    const TCsvFormat format = DetectCsvFormat(bytes);
    if (delimiter)
        *delimiter = format.Delimiter;
    if (codePage)
        *codePage = format.CodePage;
    TSheetDataWriter writer;
    QString error;
    EXPECT_TRUE(ReadCsv(bytes, format, writer, &error)) << error.toStdString();
    // The first three bytes of the writer's output come before the text and are dropped. Only the
    // trailing empty piece left by the last CR LF is removed, so empty lines inside the data would
    // still show.
    QString text = QString::fromUtf8(writer.Take().mid(3));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TEST(Spreadsheets, AnXlsxSheetGivesTheTextsItShows)
{
    const QString path = TTestEnvironment::TempFolder() + QStringLiteral("/parts.xlsx");
    // Cell formats: 0 General, 1 "#,##0.00", 2 a date (built-in 14), 3 a
    // custom date code, 4 "0%", 5 "0.0".
    WriteXlsx(path,
              {{"Детали",
                "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>1</v></c><c r=\"D1\" t=\"s\"><v>2</v></c>"
                "<c r=\"E1\" t=\"inlineStr\"><is><t>Доля</t></is></c><c r=\"F1\" t=\"s\"><v>3</v></c><c r=\"G1\" t=\"s\"><v>4</v></c></row>"
                "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>5</v></c><c r=\"B3\"><v>600</v></c><c r=\"C3\" s=\"1\"><v>1234.5</v></c>"
                "<c r=\"D3\" s=\"2\"><v>45000</v></c><c r=\"E3\" s=\"4\"><v>0.125</v></c><c r=\"F3\"><f>B3*2</f><v>1200</v></c>"
                "<c r=\"G3\" s=\"5\"><v>0.30000000000000004</v></c></row>"
                "<row r=\"4\"><c r=\"A4\" t=\"s\"><v>6</v></c><c r=\"B4\"><v>0.5</v></c><c r=\"D4\" s=\"3\"><v>45001.75</v></c>"
                "<c r=\"F4\" t=\"str\"><f>A4&amp;\"x\"</f><v>Полкаx</v></c><c r=\"G4\" t=\"b\"><v>1</v></c></row>"
                "<row r=\"6\"><c r=\"A6\"/></row>",
                "<mergeCells count=\"1\"><mergeCell ref=\"A1:B1\"/></mergeCells>"}},
              {QStringLiteral("Размер"), QStringLiteral("Цена"), QStringLiteral("Дата"), QStringLiteral("Удвоено"),
               QStringLiteral("Толщина"), QStringLiteral("007"), QStringLiteral("Полка")},
              "<numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\\ hh:mm\"/><numFmt numFmtId=\"165\" formatCode=\"0.0\"/>",
              "<xf numFmtId=\"0\"/><xf numFmtId=\"4\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"9\"/><xf numFmtId=\"165\"/>");
    TWorkbook workbook;
    QString error;
    ASSERT_TRUE(workbook.Read(path, &error)) << error.toStdString();
    ASSERT_EQ(workbook.SheetCount(), 1);
    EXPECT_EQ(workbook.SheetName(0), QStringLiteral("Детали"));
    // Rows 1, 3 and 4 hold values. Row 2 is absent and row 6 has only a cell without a value, so
    // neither of them counts.
    EXPECT_EQ(workbook.FilledRows(0), 3);
    const auto rows = Rows(workbook, 0);
    ASSERT_GE(rows.size(), 4u);
    // A merged header names one parameter, in its first cell.
    EXPECT_EQ(rows[0], (QStringList{"Размер", "", "Цена", "Дата", "Доля", "Удвоено", "Толщина"}));
    EXPECT_TRUE(rows[1].isEmpty()) << "an empty row";
    const QString date = TSystemLocale::ShortDate(QDate(2023, 3, 15));
    // 45000 shows as 15 March 2023 in the short date. 1234.5 under "#,##0.00" gets grouped
    // thousands and two decimals. 0.125 under "0%" is 12.5 and shows as 13. The formula cell shows
    // its stored result, 1200. 0.30000000000000004 under "0.0" shows as 0,3.
    EXPECT_EQ(rows[2], (QStringList{"007", "600", QStringLiteral("1\u00A0234,50"), date, "13%", "1200", "0,3"}));
    // The .75 of day 45001 shows as 18:00 under the custom date-and-time code. The string formula
    // gives its stored text, and the boolean 1 shows as ИСТИНА.
    EXPECT_EQ(rows[3], (QStringList{"Полка", "0,5", "", TSystemLocale::ShortDate(QDate(2023, 3, 16)) + QStringLiteral(" 18:00"),
                                    "", "Полкаx", "ИСТИНА"}));
}

TEST(Spreadsheets, WorkbooksWithSeveralSheetsAndDamagedOnes)
{
    const QString folder = TTestEnvironment::TempFolder();
    const QString two = folder + QStringLiteral("/two.xlsx");
    WriteXlsx(two,
              {{"Заказ 1", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>A</t></is></c></row><row r=\"2\"><c r=\"A2\"><v>1</v></c></row>", {}},
               {"Заказ 2", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>B</t></is></c></row>"
                           "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row><row r=\"3\"><c r=\"A3\"><v>3</v></c></row>", {}}});
    TWorkbook workbook;
    QString error;
    ASSERT_TRUE(workbook.Read(two, &error)) << error.toStdString();
    ASSERT_EQ(workbook.SheetCount(), 2);
    EXPECT_EQ(workbook.SheetName(1), QStringLiteral("Заказ 2"));
    // The counts include the header row of each sheet.
    EXPECT_EQ(workbook.FilledRows(0), 2);
    EXPECT_EQ(workbook.FilledRows(1), 3);
    // The last row of the second sheet is its row 3.
    EXPECT_EQ(Rows(workbook, 1).back(), QStringList{"3"});

    // Not a workbook, cut short, encrypted (an OLE container), too long.
    WriteTestFile(folder + QStringLiteral("/text.xlsx"), "Деталь;Размер\r\n");
    QByteArray cut = ReadTestFile(two);
    // Half of a valid package, so the archive breaks off partway.
    cut.truncate(cut.size() / 2);
    WriteTestFile(folder + QStringLiteral("/cut.xlsx"), cut);
    WriteTestFile(folder + QStringLiteral("/locked.xlsx"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") + QByteArray(512, '\0'));
    const QString tall = folder + QStringLiteral("/tall.xlsx");
    // One row past the 1000000-row limit; the number in the message is checked again below.
    WriteXlsx(tall, {{"Лист", "<row r=\"1000001\"><c r=\"A1000001\"><v>1</v></c></row>", {}}});
    // missing.ods is never written, so a file that does not exist must fail with a reason as well.
    for (const QString& name : {QStringLiteral("text.xlsx"), QStringLiteral("cut.xlsx"), QStringLiteral("locked.xlsx"),
                                QStringLiteral("tall.xlsx"), QStringLiteral("missing.ods")}) {
        TWorkbook bad;
        QString why;
        EXPECT_FALSE(bad.Read(folder + u'/' + name, &why)) << name.toStdString();
        EXPECT_FALSE(why.isEmpty()) << name.toStdString();
    }
    TWorkbook tooLong;
    QString why;
    EXPECT_FALSE(tooLong.Read(tall, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("1000000"))) << why.toStdString();

    // More than the memory there is to read it: refused before the import.
    TWorkbook tooBig;
    // The small limit refuses even this two-sheet file and leaves no sheets behind. Raising the
    // limit on the same object lets the next read succeed, so a refusal does not stick to the
    // object.
    tooBig.SetMemoryLimit(100);
    EXPECT_FALSE(tooBig.Read(two, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("МБ памяти"))) << why.toStdString();
    EXPECT_EQ(tooBig.SheetCount(), 0);
    tooBig.SetMemoryLimit(1024 * 1024);
    EXPECT_TRUE(tooBig.Read(two, &why)) << why.toStdString();
}

TEST(Spreadsheets, AnOdsSheetGivesTheTextsItShows)
{
    const QString path = TTestEnvironment::TempFolder() + QStringLiteral("/parts.ods");
    WriteOds(path,
             "<number:number-style style:name=\"N2\"><number:number number:decimal-places=\"2\" number:min-integer-digits=\"1\"/></number:number-style>"
             "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N2\"/>",
             "<table:table table:name=\"Детали\">"
             "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Деталь</text:p></table:table-cell>"
             "<table:table-cell office:value-type=\"string\"><text:p>Длина</text:p></table:table-cell>"
             "<table:table-cell office:value-type=\"string\"><text:p>Дата</text:p></table:table-cell></table:table-row>"
             "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell/></table:table-row>"
             "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>007</text:p></table:table-cell>"
             "<table:table-cell office:value-type=\"float\" office:value=\"600\"><text:p>600</text:p></table:table-cell>"
             "<table:table-cell office:value-type=\"date\" office:date-value=\"2023-03-15\"><text:p>15.03.23</text:p></table:table-cell>"
             "</table:table-row></table:table>");
    TWorkbook workbook;
    QString error;
    ASSERT_TRUE(workbook.Read(path, &error)) << error.toStdString();
    ASSERT_EQ(workbook.SheetCount(), 1);
    // Only the header and the 007 row hold values; the two repeated empty rows between them do not
    // count.
    EXPECT_EQ(workbook.FilledRows(0), 2);
    const auto rows = Rows(workbook, 0);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), (QStringList{"Деталь", "Длина", "Дата"}));
    // The date cell shows its office:date-value in the short date, not the 15.03.23 text stored in
    // it.
    EXPECT_EQ(rows.back(), (QStringList{"007", "600", TSystemLocale::ShortDate(QDate(2023, 3, 15))}));
}

// The column letters of a zero-based column ("A", "XFD").
QByteArray ColumnLetters(qint64 column)
{
    QByteArray name;
    // Bijective base 26. For column 16383, c = 16384 gives D (16383 % 26 = 3), then c = 630 gives
    // F, then c = 24 gives X, so the result is "XFD". Column 26 gives "AA".
    for (qint64 c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(static_cast<char>('A' + (c - 1) % 26));
    return name;
}

// Returns an empty list when WriteRows fails, and passes its reason to error if asked. Unlike
// CsvLines, it removes every empty line, not only the last one.
QStringList WrittenLines(const TWorkbook& workbook, int sheet, QString* error = nullptr)
{
    TSheetDataWriter writer;
    QString why;
    const bool written = workbook.WriteRows(sheet, writer, &why);
    if (error)
        *error = why;
    if (!written)
        return {};
    QStringList lines = QString::fromUtf8(writer.Take().mid(3)).split(QStringLiteral("\r\n"));
    lines.removeAll(QString());
    return lines;
}

TEST(Spreadsheets, PartsAreFoundHoweverTheRelationshipsNameThem)
{
    // openpyxl and pandas name parts from the package root, others relative
    // to the workbook's folder, some through ".." or in other letter case.
    for (const QByteArray& base : {QByteArray(), QByteArray("/xl/"), QByteArray("../xl/"), QByteArray("./../XL/"),
                                  QByteArray("/XL/Worksheets/../"), QByteArray("/xl/%77orksheets/../")}) {
        SCOPED_TRACE(base.constData());
        const QString path = TTestEnvironment::TempFolder() + QStringLiteral("/names.xlsx");
        // Characters XML cannot hold are written "_xHHHH_" ("_x005F_" the
        // underscore itself).
        WriteXlsx(path,
                  {{"Детали", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>3</v></c></row>"
                              "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\" s=\"1\"><v>564</v></c><c r=\"C2\" t=\"s\"><v>4</v></c></row>", {}}},
                  {QStringLiteral("Деталь"), QStringLiteral("Длина"), QStringLiteral("Полка"), QStringLiteral("Заметка"),
                   QStringLiteral("а_x000D__x000A_б_x005F_x0041_")},
                  {}, "<xf numFmtId=\"0\"/><xf numFmtId=\"2\"/>", base);
        TWorkbook workbook;
        QString error;
        ASSERT_TRUE(workbook.Read(path, &error)) << error.toStdString();
        // Shared strings 0, 1 and 3 name the columns, and 2 and 4 fill row 2. Built-in format 2
        // shows 564 as 564,00. Each escaped line-break character becomes a space, and the escaped
        // underscore leaves "_x0041_" as plain text.
        EXPECT_EQ(WrittenLines(workbook, 0), (QStringList{"Деталь\tДлина\tЗаметка", "Полка\t564,00\tа  б_x0041_"}));
    }
}

TEST(Spreadsheets, RepeatedOdsRowsAndCellsAreEachThere)
{
    const QString path = TTestEnvironment::TempFolder() + QStringLiteral("/repeated.ods");
    const QByteArray cell = "<table:table-cell office:value-type=\"string\"><text:p>%1</text:p></table:table-cell>";
    // Builds one string cell by replacing %1 in a copy of the template, so the template stays
    // intact for the next call.
    auto text = [&cell](const char* value) { return QByteArray(cell).replace("%1", value); };
    WriteOds(path, {},
             "<table:table table:name=\"Детали\">"
             "<table:table-column table:number-columns-repeated=\"16384\"/>"
             "<table:table-row>" + text("Деталь") + text("Код") + text("Код 2") + "</table:table-row>"
             "<table:table-row table:number-rows-repeated=\"3\">" + text("Полка") +
             "<table:table-cell table:number-columns-repeated=\"2\" office:value-type=\"float\" office:value=\"7\"><text:p>7</text:p></table:table-cell>"
             "<table:table-cell table:number-columns-repeated=\"16381\"/></table:table-row>"
             "<table:table-row>" + text("Дверь") + "<table:covered-table-cell table:number-columns-repeated=\"2\"><text:p>скрыто</text:p></table:covered-table-cell>"
             "</table:table-row>"
             "<table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell table:number-columns-repeated=\"16384\"/></table:table-row>"
             "</table:table>");
    TWorkbook workbook;
    QString error;
    ASSERT_TRUE(workbook.Read(path, &error)) << error.toStdString();
    // The header, the three repeated Полка rows and the Дверь row count. The 1048570 empty rows at
    // the end do not.
    EXPECT_EQ(workbook.FilledRows(0), 5);
    // A merged range's hidden cells show nothing; the repeats at the end
    // cost nothing.
    EXPECT_EQ(WrittenLines(workbook, 0),
              QStringList{"Деталь\tКод\tКод 2"} << "Полка\t7\t7" << "Полка\t7\t7" << "Полка\t7\t7" << "Дверь");

    const QString fits = TTestEnvironment::TempFolder() + QStringLiteral("/fits.ods");
    WriteOds(fits, {},
             "<table:table table:name=\"Детали\">"
             "<table:table-row>" + text("Деталь") + "</table:table-row>"
             "<table:table-row table:number-rows-repeated=\"5\">" + text("Полка") + "</table:table-row>"
             "<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell table:number-columns-repeated=\"20000000\"/></table:table-row>"
             "</table:table>");
    ASSERT_TRUE(workbook.Read(fits, &error)) << error.toStdString();
    // 1048000 rows of empty cells repeated 20000000 times are accepted. In SmallFilesStaySmall, a
    // value repeated that wide is refused.
    EXPECT_EQ(WrittenLines(workbook, 0).size(), 6);
}

TEST(Spreadsheets, SmallFilesStaySmall)
{
    const QString folder = TTestEnvironment::TempFolder();
    const QByteArray stringCell = "<table:table-cell office:value-type=\"string\"><text:p>x</text:p></table:table-cell>";
    // One cell far to the right in each of 2,000 rows, under a narrow
    // header: the far cells are not the table's.
    QByteArray farRows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Деталь</t></is></c></row>";
    for (int row = 2; row <= 2001; ++row) {
        const QByteArray r = QByteArray::number(row);
        // Each row has its number in column A and a 1 in column XFD.
        farRows += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + r + "</v></c><c r=\"XFD" + r + "\"><v>1</v></c></row>";
    }
    WriteXlsx(folder + QStringLiteral("/far.xlsx"), {{"Лист", farRows, {}}});
    TWorkbook far;
    far.SetMemoryLimit(16 << 20);
    QString error;
    ASSERT_TRUE(far.Read(folder + QStringLiteral("/far.xlsx"), &error)) << error.toStdString();
    const QStringList lines = WrittenLines(far, 0, &error);
    // The header plus 2000 rows. Each row keeps only its column A value, because the header is one
    // column wide.
    ASSERT_EQ(lines.size(), 2001) << error.toStdString();
    EXPECT_EQ(lines.back(), QStringLiteral("2001"));

    // The same far column in the header makes a table 16,384 columns wide:
    // refused when that does not fit.
    WriteXlsx(folder + QStringLiteral("/wide.xlsx"),
              {{"Лист", farRows.replace("<c r=\"A1\" t=\"inlineStr\"><is><t>Деталь</t></is></c>",
                                        "<c r=\"A1\" t=\"inlineStr\"><is><t>Деталь</t></is></c><c r=\"XFD1\" t=\"inlineStr\"><is><t>Край</t></is></c>"),
                {}}});
    TWorkbook wide;
    wide.SetMemoryLimit(16 << 20);
    ASSERT_TRUE(wide.Read(folder + QStringLiteral("/wide.xlsx"), &error)) << error.toStdString();
    // Reading succeeds; the refusal comes when the rows are written, which then gives no lines and
    // an error about memory.
    EXPECT_TRUE(WrittenLines(wide, 0, &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("МБ памяти"))) << error.toStdString();

    // Refused at once, naming the sizes.
    struct TCase
    {
        const char* File;
        std::function<void(const QString&)> Write;
        const char* Named;
    };
    // Zero-based 4999999 is the 5000000th column, the number the refusal must name.
    const QByteArray farColumn = ColumnLetters(4999999);
    const std::vector<TCase> refused{
        {"column.xlsx",
         [&](const QString& path) {
             WriteXlsx(path, {{"Лист", "<row r=\"1\"><c r=\"" + farColumn + "1\"><v>1</v></c></row>", {}}});
         },
         "5000000"},
        {"columns.ods",
         [&](const QString& path) {
             // 20000000 cells holding a value go past the 16384-column limit.
             WriteOds(path, {},
                      "<table:table table:name=\"Лист\"><table:table-row>"
                      "<table:table-cell table:number-columns-repeated=\"20000000\" office:value-type=\"float\" office:value=\"1\"/>"
                      "</table:table-row></table:table>");
         },
         "16384"},
        {"rows.ods",
         [&](const QString& path) {
             WriteOds(path, {}, "<table:table table:name=\"Лист\"><table:table-row table:number-rows-repeated=\"2000000\">" +
                                    stringCell + "</table:table-row></table:table>");
         },
         "1000000"},
        {"memory.ods",
         [&](const QString& path) {
             // 900000 rows fit within the row limit and 16384 columns fit within the column limit,
             // so only the amount of cells they make together is too much.
             WriteOds(path, {},
                      "<table:table table:name=\"Лист\"><table:table-row table:number-rows-repeated=\"900000\">"
                      "<table:table-cell table:number-columns-repeated=\"16384\" office:value-type=\"float\" office:value=\"1\"/>"
                      "</table:table-row></table:table>");
         },
         "МБ памяти"},
    };
    // Each file stays under 4096 bytes yet describes far more cells. The read fails with a message
    // naming the limit that was passed and leaves no sheet behind.
    for (const TCase& c : refused) {
        SCOPED_TRACE(c.File);
        const QString path = folder + u'/' + QLatin1String(c.File);
        c.Write(path);
        EXPECT_LT(QFileInfo(path).size(), 4096);
        TWorkbook workbook;
        workbook.SetMemoryLimit(256 << 20);
        EXPECT_FALSE(workbook.Read(path, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.Named))) << error.toStdString();
        EXPECT_EQ(workbook.SheetCount(), 0);
    }
}

TEST(Spreadsheets, ManySheetsAndFormatsAndAVeryLongFormat)
{
    const QString folder = TTestEnvironment::TempFolder();
    std::vector<TXlsxSheet> sheets;
    // 10000 sheets, each with its own index as its only value, so the last sheet can be checked by
    // both name and content.
    for (int i = 0; i < 10000; ++i)
        sheets.push_back({"Лист " + QByteArray::number(i), "<row r=\"1\"><c r=\"A1\"><v>" + QByteArray::number(i) + "</v></c></row>", {}});
    WriteXlsx(folder + QStringLiteral("/sheets.xlsx"), sheets);
    TWorkbook workbook;
    QString error;
    ASSERT_TRUE(workbook.Read(folder + QStringLiteral("/sheets.xlsx"), &error)) << error.toStdString();
    ASSERT_EQ(workbook.SheetCount(), 10000);
    EXPECT_EQ(workbook.SheetName(9999), QStringLiteral("Лист 9999"));
    // WrittenLines reaches the last of the 10000 sheets by its index.
    EXPECT_EQ(WrittenLines(workbook, 9999), QStringList{"9999"});

    // 20,000 formats, each cell format naming its own; and one of a
    // million decimals, shown with the 30 a spreadsheet shows at most.
    QByteArray numFmts, cellXfs = "<xf numFmtId=\"0\"/>";
    for (int i = 0; i < 20000; ++i) {
        // Format 164 + i has i % 3 + 1 zeros after the point. Cell format i + 1 points at it, and
        // cell format 0 is General.
        numFmts += "<numFmt numFmtId=\"" + QByteArray::number(164 + i) + "\" formatCode=\"0." + QByteArray(i % 3 + 1, '0') + "\"/>";
        cellXfs += "<xf numFmtId=\"" + QByteArray::number(164 + i) + "\"/>";
    }
    numFmts += "<numFmt numFmtId=\"30000\" formatCode=\"0." + QByteArray(1000000, '0') + "\"/>";
    cellXfs += "<xf numFmtId=\"30000\"/>";
    // s=20000 is cell format 20000, which is format 164 + 19999 with 19999 % 3 + 1 = 2 zeros, so
    // 1.5 shows as 1,50. s=20001 uses the million-zero format, cut to 30 decimals: 1,5 followed by
    // 29 zeros.
    WriteXlsx(folder + QStringLiteral("/formats.xlsx"),
              {{"Лист", "<row r=\"1\"><c r=\"A1\" s=\"20000\"><v>1.5</v></c><c r=\"B1\" s=\"20001\"><v>1.5</v></c></row>", {}}}, {},
              numFmts, cellXfs);
    ASSERT_TRUE(workbook.Read(folder + QStringLiteral("/formats.xlsx"), &error)) << error.toStdString();
    EXPECT_EQ(WrittenLines(workbook, 0), QStringList{QStringLiteral("1,50\t1,") + QStringLiteral("5") + QString(29, u'0')});
}

TEST(Spreadsheets, NumberFormats)
{
    // Decimal comma and non-breaking-space grouping, as the expected texts use them.
    const TNumberSymbols symbols{u',', QChar(0x00A0)};
    struct TCase
    {
        int Id;
        const char* Code;
        double Value;
        const char* Shown;
    };
    // Id 1 is built-in "0", so 2.5 shows as 3. "#.00" writes no integer digit. "0" shows -0.2 as 0
    // with no minus sign. The padding and fill codes in "_-* #,##0_-" add nothing, and "@" shows
    // the number as it is.
    for (const TCase& c : {TCase{0, "", 600, "600"}, TCase{0, "", 1e20, "1E+20"}, TCase{0, "", -0.25, "-0,25"},
                           TCase{1, "", 2.5, "3"}, TCase{-1, "0.000", 2.5, "2,500"}, TCase{-1, "#,##0", 1234567, "1\u00A0234\u00A0567"},
                           TCase{-1, "0.00%", 0.1234, "12,34%"}, TCase{-1, "0.00;[Red]-0.00", -1.5, "-1,50"},
                           TCase{-1, "\"мм \"0", 16, "мм 16"}, TCase{-1, "000000", 37, "000037"},
                           TCase{-1, "0.0#", 2, "2,0"}, TCase{-1, "0.0#", 2.345, "2,35"}, TCase{-1, "#.00", -0.5, "-,50"},
                           TCase{-1, "0.00 [$₽-419]", 3, "3,00 ₽"}, TCase{-1, "_-* #,##0_-", 5, "5"}, TCase{-1, "@", 7, "7"}, TCase{-1, "0", -0.2, "0"}}) {
        EXPECT_EQ(FormatNumber(c.Value, NumberFormatOf(c.Id, QString::fromUtf8(c.Code)), symbols), QString::fromUtf8(c.Shown))
            << c.Id << " " << c.Code;
    }
    // The kind is found from the code itself: a bracketed locale prefix before a date code still
    // gives Date, and "h:mm" gives Time. Built-in format 20 shows 0.75 of a day as 18:00.
    EXPECT_EQ(NumberFormatOf(-1, QStringLiteral("[$-419]dd.mm.yyyy")).Kind, TNumberFormat::Date);
    EXPECT_EQ(NumberFormatOf(-1, QStringLiteral("h:mm")).Kind, TNumberFormat::Time);
    EXPECT_EQ(FormatNumber(0.75, NumberFormatOf(20, QString()), symbols), QStringLiteral("18:00"));
}

TEST(Spreadsheets, CsvDelimitersQuotesAndEncodings)
{
    struct TCase
    {
        QByteArray Bytes;
        char Delimiter;
    };
    // The comma in 2,5 stays in the value when the delimiter is ';', and stays inside quotes when
    // the delimiter is ','. The last case has no final line end.
    for (const TCase& c : {TCase{"A;B\r\n1;2,5\r\n", ';'}, TCase{"A,B\n1,\"2,5\"\n", ','}, TCase{"A\tB\r\n1\t2,5\r\n", '\t'},
                           TCase{"A|B\r\n1|2,5", '|'}}) {
        char delimiter = 0;
        EXPECT_EQ(CsvLines(c.Bytes, &delimiter), (QStringList{"A\tB", "1\t2,5"})) << c.Bytes.constData();
        EXPECT_EQ(delimiter, c.Delimiter);
    }
    // Quotes: a delimiter, a doubled quote and a line break inside; an
    // empty last field; empty lines skipped.
    EXPECT_EQ(CsvLines("\"Деталь\";\"Примечание\";Пусто\r\n\"Бок; левый\";\"сказал \"\"да\"\"\r\nдважды\";\r\n;;\r\n\r\n007;x;\r\n"),
              (QStringList{"Деталь\tПримечание\tПусто", "Бок; левый\tсказал \"да\"  дважды\t", "007\tx\t"}));

    // UTF-8 with and without a byte-order mark, UTF-16 by its mark;
    // windows-1251 by its bytes.
    const QString text = QStringLiteral("Деталь;Материал\r\nБок;ЛДСП Белый\r\n");
    // Each encoding holds the same two lines; codePage reports the code page the bytes were read
    // in.
    QByteArray codePage;
    EXPECT_EQ(CsvLines("\xEF\xBB\xBF" + text.toUtf8(), nullptr, &codePage), (QStringList{"Деталь\tМатериал", "Бок\tЛДСП Белый"}));
    EXPECT_EQ(codePage, "UTF-8");
    EXPECT_EQ(CsvLines(text.toUtf8(), nullptr, &codePage), (QStringList{"Деталь\tМатериал", "Бок\tЛДСП Белый"}));
    EXPECT_EQ(codePage, "UTF-8");
    EXPECT_EQ(CsvLines(TCodePages::Encode(text, teUtf16LE), nullptr, &codePage), (QStringList{"Деталь\tМатериал", "Бок\tЛДСП Белый"}));
    EXPECT_EQ(codePage, "UTF-16LE");
    EXPECT_EQ(CsvLines(TCodePages::EncodeAnsi(text), nullptr, &codePage), (QStringList{"Деталь\tМатериал", "Бок\tЛДСП Белый"}));
    EXPECT_EQ(codePage, "windows-1251");

    TSheetDataWriter writer;
    QString error;
    // A quote that is opened and never closed before the end makes reading fail with a message.
    EXPECT_FALSE(ReadCsv("A;B\r\n\"never closed;2\r\n", DetectCsvFormat("A;B\r\n\"never closed;2\r\n"), writer, &error));
    EXPECT_FALSE(error.isEmpty());
}

// A file without a byte-order mark: UTF-8 by its form, windows-1251 by
// its Cyrillic words whatever the interface language, else the interface
// language's ANSI code page.
TEST(Spreadsheets, TheCodePageIsToldByTheBytesWhateverTheLanguage)
{
    // Encodes the text in a named code page, giving bytes without a byte-order mark.
    auto encode = [](const char* codePage, const char* text) {
        QStringEncoder encoder(codePage);
        return QByteArray(encoder.encode(QString::fromUtf8(text)));
    };
    struct TCase
    {
        const char* Language;
        QByteArray Bytes;
        const char* Expected;
    };
    const TCase cases[] = {
        {"en", encode("windows-1251", "Заказ;Деталь;Материал\r\nЗ-102;Бок левый;ЛДСП Белый\r\n"), "windows-1251"},
        {"lt", encode("windows-1251", "Заказ;Деталь\r\nЗ-102;Полка\r\n"), "windows-1251"},
        {"ru", encode("windows-1251", "Заказ;Деталь\r\nЗ-102;Полка\r\n"), "windows-1251"},
        {"en", encode("windows-1252", "Größe;Müller;Façade\r\nÄußere;Crème brûlée;x\r\n"), "windows-1252"},
        {"lt", encode("windows-1257", "Šiaulių;Vilniaus gatvė\r\nŽalia;Ąžuolas\r\n"), "windows-1257"},
        {"ro", encode("windows-1250", "Mărime;Lungime piesă\r\nUşă;Raft\r\n"), "windows-1250"},
        {"en", QStringLiteral("Заказ;Деталь\r\n").toUtf8(), "UTF-8"},
        {"en", "Order;Part\r\n600x400;Shelf\r\n", "UTF-8"},
        // A single letter between digits tells nothing: the interface's.
        {"en", encode("windows-1252", "Size\r\n600×400\r\n"), "windows-1252"},
    };
    // SetFromLanguage changes the process-wide ANSI and OEM names. They are saved here and put
    // back after the loop, and again after the last check.
    const QByteArray ansi = TCodePages::AnsiName();
    const QByteArray oem = TCodePages::OemName();
    for (const TCase& c : cases) {
        TCodePages::SetFromLanguage(QString::fromLatin1(c.Language));
        QByteArray found;
        // Only the detected code page is wanted here; the lines read are not checked.
        CsvLines(c.Bytes, nullptr, &found);
        EXPECT_EQ(found, c.Expected) << c.Language << " " << c.Bytes.toHex().constData();
    }
    TCodePages::SetAnsiName(ansi);
    TCodePages::SetOemName(oem);

    // Read under the English interface, the Cyrillic file stays Cyrillic.
    TCodePages::SetFromLanguage(QStringLiteral("en"));
    EXPECT_EQ(CsvLines(cases[0].Bytes), (QStringList{"Заказ\tДеталь\tМатериал", "З-102\tБок левый\tЛДСП Белый"}));
    TCodePages::SetAnsiName(ansi);
    TCodePages::SetOemName(oem);
}

// The format a person chose, and the label data file's own form read with
// the same reader: no quotes, a tab at a line's end closes its last field.
TEST(Spreadsheets, AChosenFormatAndItsPreview)
{
    const QByteArray semicolons = TCodePages::Encode(QStringLiteral("Деталь;Кол-во\r\nБок;2\r\nПолка;4\r\n\r\nДно;1\r\n"), teUtf8);
    const TCsvFormat found = DetectCsvFormat(semicolons);
    EXPECT_EQ(found.Delimiter, ';');
    EXPECT_EQ(found.CodePage, "UTF-8");
    // Reading starts at byte 3, past the three bytes that come before the first letter.
    EXPECT_EQ(found.Start, 3);
    // The count is of rows after the first: 2 gives the header row and two more, and 1 gives two
    // rows in all.
    EXPECT_EQ(CsvPreviewRows(semicolons, found, 2),
              (std::vector<QStringList>{{"Деталь", "Кол-во"}, {"Бок", "2"}, {"Полка", "4"}}));
    // Another delimiter: the rows are read anew, one field each.
    EXPECT_EQ(CsvPreviewRows(semicolons, CsvFormatOf(semicolons, "UTF-8", ',', true), 1),
              (std::vector<QStringList>{{"Деталь;Кол-во"}, {"Бок;2"}}));
    // Another code page: the same bytes read in it.
    EXPECT_EQ(CsvPreviewRows(semicolons, CsvFormatOf(semicolons, "windows-1251", ';', true), 0).front().front(),
              QString::fromUtf8("Р”РµС‚Р°Р»СЊ"));

    // Tab-separated text with a tab closing each line and quote marks that are never closed.
    const QByteArray tabs("Name\t\"Quote\tCount\t\r\nA\t\"x\t2\t\r\n");
    const TCsvFormat text = DetectCsvFormat(tabs, false);
    EXPECT_EQ(text.Delimiter, '\t');
    EXPECT_FALSE(text.Quoted);
    // With quotes off, the quote marks stay in the fields. Five rows are asked for and the two
    // that exist are given, with the closing tabs adding no empty field.
    EXPECT_EQ(CsvPreviewRows(tabs, text, 5), (std::vector<QStringList>{{"Name", "\"Quote", "Count"}, {"A", "\"x", "2"}}));
    EXPECT_EQ(DetectCsvFormat("Name\r\nA\r\n", false).Delimiter, '\t') << "no delimiter: the label data file's";
}
