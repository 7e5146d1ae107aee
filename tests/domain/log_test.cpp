/*
 * Tests TLogFile, which appends time-stamped lines to a text file. Each line is the local date and
 * time, two spaces and the message, ending in CR LF, in UTF-8 with a byte order mark. The file
 * holds at most a thousand lines. An existing file in the ANSI code page, or one with a byte order
 * mark, is read and rewritten in that form.
 */
#include "domain/common/system_locale.h"
#include "domain/files/code_pages.h"
#include "domain/files/log.h"
#include "domain/files/program_paths.h"
#include "support/test_environment.h"

#include <QDateTime>
#include <QFile>

#include "support/qt_print.h"

#include <gtest/gtest.h>

namespace {

QString LogPath()
{
    return TTestEnvironment::TempFolder() + QStringLiteral("/BarcodeParamsLog.txt");
}

const QDateTime kNow(QDate(2026, 12, 13), QTime(9, 5, 7));

} // namespace

TEST(Log, WritesUtf8WithBomAndCrLfAndSkipsBlankMessages)
{
    const TLogFile log(LogPath());
    // A blank message counts as success but creates no file.
    EXPECT_TRUE(log.Add(QStringLiteral("  \t "), kNow));
    EXPECT_FALSE(QFile::exists(log.Path()));

    ASSERT_TRUE(log.Add(QStringLiteral("/DATAFILE=Данные.tav"), kNow));
    ASSERT_TRUE(log.Add(QStringLiteral("второе"), kNow));
    const QByteArray expected = "\xEF\xBB\xBF" + (TSystemLocale::DateTime(kNow) + "  /DATAFILE=Данные.tav\r\n" +
                                                   TSystemLocale::DateTime(kNow) + "  второе\r\n").toUtf8();
    EXPECT_EQ(ReadTestFile(log.Path()), expected);
    // The test locale writes day.month.year and 24-hour time.
    EXPECT_EQ(TSystemLocale::DateTime(kNow), QStringLiteral("13.12.2026 09:05:07"));
}

TEST(Log, KeepsAtMostAThousandLinesByDroppingTheFirst)
{
    const TLogFile log(LogPath());
    QByteArray lines;
    for (int i = 1; i <= 999; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    WriteTestFile(log.Path(), lines);

    ASSERT_TRUE(log.Add(QStringLiteral("a"), kNow));
    // mid(3) skips the three-byte UTF-8 byte order mark before the text is split into lines.
    QStringList now = QString::fromUtf8(ReadTestFile(log.Path()).mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(now.size(), 1000) << "999 lines and one more: nothing dropped";
    EXPECT_EQ(now.front(), QStringLiteral("line 1"));

    ASSERT_TRUE(log.Add(QStringLiteral("b"), kNow));
    now = QString::fromUtf8(ReadTestFile(log.Path()).mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(now.size(), 1000);
    EXPECT_EQ(now.front(), QStringLiteral("line 2"));
    EXPECT_TRUE(now.back().endsWith(QStringLiteral("  b")));
}

TEST(Log, ReadsAnOldFileInTheAnsiCodePageOrByItsByteOrderMark)
{
    const TLogFile ansi(LogPath());
    // The old file has no byte order mark and a bare LF line end; after Add, its line ends in CR
    // LF.
    WriteTestFile(ansi.Path(), TCodePages::EncodeAnsi(QStringLiteral("старая запись")) + "\n");
    ASSERT_TRUE(ansi.Add(QStringLiteral("новая"), kNow));
    EXPECT_TRUE(QString::fromUtf8(ReadTestFile(ansi.Path())).contains(QStringLiteral("старая запись\r\n")));

    const TLogFile utf16(LogPath());
    WriteTestFile(utf16.Path(), TCodePages::Encode(QStringLiteral("запись UTF-16\r\n"), teUtf16LE));
    ASSERT_TRUE(utf16.Add(QStringLiteral("новая"), kNow));
    EXPECT_TRUE(QString::fromUtf8(ReadTestFile(utf16.Path())).contains(QStringLiteral("запись UTF-16\r\n")));
}

TEST(Log, AddToLogWritesIntoTheSettingsFolder)
{
    // AddToLog uses the program's log path, which lies in the application data folder.
    EXPECT_TRUE(TProgramPaths::LogFilePath().startsWith(TProgramPaths::AppDataPath()));
    AddToLog(QStringLiteral("проверка журнала"));
    EXPECT_TRUE(QString::fromUtf8(ReadTestFile(TProgramPaths::LogFilePath())).contains(QStringLiteral("  проверка журнала\r\n")));
}
