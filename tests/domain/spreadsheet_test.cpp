#include "domain/common/system_locale.h"
#include "domain/files/code_pages.h"
#include "domain/files/csv_reader.h"
#include "domain/files/number_format.h"
#include "domain/files/sheet_data.h"
#include "domain/files/workbook_reader.h"
#include "support/spreadsheet_builder.h"
#include "support/test_environment.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

std::vector<QStringList> Rows(const TWorkbook& workbook, int sheet)
{
    std::vector<QStringList> rows;
    workbook.ForEachRow(sheet, [&rows](const QStringList& row) { rows.push_back(row); });
    return rows;
}

// The label data a CSV file becomes, its lines without the line ends.
QStringList CsvLines(const QByteArray& bytes, char* delimiter = nullptr, bool* utf8 = nullptr)
{
    const TCsvFormat format = DetectCsvFormat(bytes);
    if (delimiter)
        *delimiter = format.Delimiter;
    if (utf8)
        *utf8 = format.Utf8;
    TSheetDataWriter writer;
    QString error;
    EXPECT_TRUE(ReadCsv(bytes, format, writer, &error)) << error.toStdString();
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
    EXPECT_EQ(workbook.FilledRows(0), 3);
    const auto rows = Rows(workbook, 0);
    ASSERT_GE(rows.size(), 4u);
    // A merged header names one parameter, in its first cell.
    EXPECT_EQ(rows[0], (QStringList{"Размер", "", "Цена", "Дата", "Доля", "Удвоено", "Толщина"}));
    EXPECT_TRUE(rows[1].isEmpty()) << "an empty row";
    const QString date = TSystemLocale::ShortDate(QDate(2023, 3, 15));
    EXPECT_EQ(rows[2], (QStringList{"007", "600", QStringLiteral("1\u00A0234,50"), date, "13%", "1200", "0,3"}));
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
    EXPECT_EQ(workbook.FilledRows(0), 2);
    EXPECT_EQ(workbook.FilledRows(1), 3);
    EXPECT_EQ(Rows(workbook, 1).back(), QStringList{"3"});

    // Not a workbook, cut short, encrypted (an OLE container), too long.
    WriteTestFile(folder + QStringLiteral("/text.xlsx"), "Деталь;Размер\r\n");
    QByteArray cut = ReadTestFile(two);
    cut.truncate(cut.size() / 2);
    WriteTestFile(folder + QStringLiteral("/cut.xlsx"), cut);
    WriteTestFile(folder + QStringLiteral("/locked.xlsx"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") + QByteArray(512, '\0'));
    const QString tall = folder + QStringLiteral("/tall.xlsx");
    WriteXlsx(tall, {{"Лист", "<row r=\"1000001\"><c r=\"A1000001\"><v>1</v></c></row>", {}}});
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
    EXPECT_EQ(workbook.FilledRows(0), 2);
    const auto rows = Rows(workbook, 0);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), (QStringList{"Деталь", "Длина", "Дата"}));
    EXPECT_EQ(rows.back(), (QStringList{"007", "600", TSystemLocale::ShortDate(QDate(2023, 3, 15))}));
}

TEST(Spreadsheets, NumberFormats)
{
    const TNumberSymbols symbols{u',', QChar(0x00A0)};
    struct TCase
    {
        int Id;
        const char* Code;
        double Value;
        const char* Shown;
    };
    for (const TCase& c : {TCase{0, "", 600, "600"}, TCase{0, "", 1e20, "1E+20"}, TCase{0, "", -0.25, "-0,25"},
                           TCase{1, "", 2.5, "3"}, TCase{-1, "0.000", 2.5, "2,500"}, TCase{-1, "#,##0", 1234567, "1\u00A0234\u00A0567"},
                           TCase{-1, "0.00%", 0.1234, "12,34%"}, TCase{-1, "0.00;[Red]-0.00", -1.5, "-1,50"},
                           TCase{-1, "\"мм \"0", 16, "16"}, TCase{-1, "@", 7, "7"}, TCase{-1, "0", -0.2, "0"}}) {
        EXPECT_EQ(FormatNumber(c.Value, NumberFormatOf(c.Id, QString::fromUtf8(c.Code)), symbols), QString::fromUtf8(c.Shown))
            << c.Id << " " << c.Code;
    }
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

    // UTF-8 with and without a byte-order mark; windows-1251 by its bytes.
    const QString text = QStringLiteral("Деталь;Материал\r\nБок;ЛДСП Белый\r\n");
    bool utf8 = false;
    EXPECT_EQ(CsvLines("\xEF\xBB\xBF" + text.toUtf8(), nullptr, &utf8), (QStringList{"Деталь\tМатериал", "Бок\tЛДСП Белый"}));
    EXPECT_TRUE(utf8);
    EXPECT_EQ(CsvLines(text.toUtf8(), nullptr, &utf8), (QStringList{"Деталь\tМатериал", "Бок\tЛДСП Белый"}));
    EXPECT_TRUE(utf8);
    EXPECT_EQ(CsvLines(TCodePages::EncodeAnsi(text), nullptr, &utf8), (QStringList{"Деталь\tМатериал", "Бок\tЛДСП Белый"}));
    EXPECT_FALSE(utf8);

    TSheetDataWriter writer;
    QString error;
    EXPECT_FALSE(ReadCsv("A;B\r\n\"never closed;2\r\n", DetectCsvFormat("A;B\r\n\"never closed;2\r\n"), writer, &error));
    EXPECT_FALSE(error.isEmpty());
}
