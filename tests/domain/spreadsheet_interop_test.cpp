// Spreadsheets written by the programs people use (openpyxl, XlsxWriter,
// pandas, LibreOffice Calc, Gnumeric) give the table they were written
// from. tests/support/real_spreadsheets.sh writes them on this machine; a
// program missing fails the test.

#include "domain/common/system_locale.h"
#include "domain/files/sheet_data.h"
#include "domain/files/sheet_file.h"
#include "domain/files/workbook_reader.h"
#include "support/test_environment.h"

#include <QDate>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

QStringList LabelDataLines(QByteArray bytes)
{
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList SheetLines(const TWorkbook& workbook, int sheet)
{
    TSheetDataWriter writer;
    workbook.WriteRows(sheet, writer);
    return LabelDataLines(writer.Take());
}

// The source table as a person sees it in a Russian spreadsheet: leading
// zeros kept, "0.0" with a decimal comma, the short date, the percentage;
// the empty row left out, the identical rows both there, the merged
// header's second column unnamed.
QStringList PartsTable()
{
    const QString date1 = TSystemLocale::ShortDate(QDate(2024, 3, 15));
    const QString date2 = TSystemLocale::ShortDate(QDate(2024, 3, 16));
    const QString date3 = TSystemLocale::ShortDate(QDate(2024, 12, 1));
    return {QStringLiteral("Деталь\tКод\tРазмер\t\tТолщина\tДата\tДоля\tКол-во"),
            QStringLiteral("Боковина\t007\t720\t560\t18,5\t%1\t25%\t2").arg(date1),
            QStringLiteral("Полка\t0042\t564\t300\t16,0\t%1\t50%\t4").arg(date2),
            QStringLiteral("Полка\t0042\t564\t300\t16,0\t%1\t50%\t4").arg(date2),
            QStringLiteral("Дверь\t010\t716\t396\t16,0\t%1\t100%\t1").arg(date3)};
}

const QStringList kFittings{QStringLiteral("Наименование\tКол-во"), QStringLiteral("Петля\t8"), QStringLiteral("Ручка\t2")};

} // namespace

TEST(RealSpreadsheets, EveryWriterGivesTheTableItWasGiven)
{
    const QString folder = TTestEnvironment::TempFolder() + QStringLiteral("/real");
    QProcess writers;
    writers.setProcessChannelMode(QProcess::MergedChannels);
    writers.start(QStringLiteral(TAVKA_SOURCE_DIR "/tests/support/real_spreadsheets.sh"), {folder});
    ASSERT_TRUE(writers.waitForFinished(600000)) << "the writers did not finish";
    ASSERT_EQ(writers.exitCode(), 0) << writers.readAll().toStdString();

    for (const char* name : {"openpyxl.xlsx", "xlsxwriter.xlsx", "pandas.xlsx", "libreoffice.xlsx", "libreoffice.ods",
                             "gnumeric.xlsx", "gnumeric.ods"}) {
        SCOPED_TRACE(name);
        TWorkbook workbook;
        QString error;
        ASSERT_TRUE(workbook.Read(folder + u'/' + QLatin1String(name), &error)) << error.toStdString();
        ASSERT_EQ(workbook.SheetCount(), 2);
        EXPECT_EQ(workbook.SheetName(0), QStringLiteral("Детали"));
        EXPECT_EQ(workbook.SheetName(1), QStringLiteral("Фурнитура"));
        EXPECT_EQ(workbook.FilledRows(0), 5);
        EXPECT_EQ(SheetLines(workbook, 0), PartsTable());
        EXPECT_EQ(SheetLines(workbook, 1), kFittings);
    }

    // A CSV file holds the first sheet as the spreadsheet showed it.
    QByteArray bytes;
    QString error;
    ASSERT_TRUE(CsvFileBytes(folder + QStringLiteral("/libreoffice.csv"), bytes, &error)) << error.toStdString();
    EXPECT_EQ(LabelDataLines(bytes), PartsTable());

    // Numbers under the formats people give codes, sizes and prices
    // ("000000", "0.0#", "0.0\" мм\"", a currency) read as LibreOffice
    // shows them, from the .xlsx and from its own .ods.
    ASSERT_TRUE(CsvFileBytes(folder + QStringLiteral("/formats-shown.csv"), bytes, &error)) << error.toStdString();
    const QStringList shown = LabelDataLines(bytes);
    ASSERT_GE(shown.size(), 20);
    for (const char* name : {"formats.xlsx", "formats.ods"}) {
        SCOPED_TRACE(name);
        TWorkbook workbook;
        ASSERT_TRUE(workbook.Read(folder + u'/' + QLatin1String(name), &error)) << error.toStdString();
        EXPECT_EQ(SheetLines(workbook, 0), shown);
    }
}
