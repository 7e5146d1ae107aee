#include "support/test_environment.h"
#include "support/zip_builder.h"
#include "domain/files/zip_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QStringList Names(const QString& zip)
{
    QStringList names;
    QString error;
    EXPECT_TRUE(ZipEntryNames(zip, names, &error)) << error.toStdString();
    names.sort();
    return names;
}

} // namespace

TEST(ZipArchive, AddingKeepsOtherEntriesAndReplacesSameNames)
{
    const QString folder = TTestEnvironment::TempFolder();
    WriteTestFile(folder + QStringLiteral("/TavkaSettings.xml"), "one");
    WriteTestFile(folder + QStringLiteral("/шаблон.tv"), "two");
    const QString zip = folder + QStringLiteral("/set-up.zip");
    ASSERT_TRUE(AddFilesToZip(zip, {folder + QStringLiteral("/TavkaSettings.xml"), folder + QStringLiteral("/шаблон.tv")}));
    WriteTestFile(folder + QStringLiteral("/TavkaSettings.xml"), "three");
    WriteTestFile(folder + QStringLiteral("/Data.tav"), "data");
    ASSERT_TRUE(AddFilesToZip(zip, {folder + QStringLiteral("/TavkaSettings.xml"), folder + QStringLiteral("/Data.tav")}));
    EXPECT_EQ(Names(zip), (QStringList{QStringLiteral("Data.tav"), QStringLiteral("TavkaSettings.xml"), QStringLiteral("шаблон.tv")}));

    const QString out = folder + QStringLiteral("/out");
    QDir().mkpath(out);
    TZipExtraction extracted;
    ASSERT_TRUE(ExtractZip(zip, out, extracted));
    EXPECT_EQ(ReadTestFile(out + QStringLiteral("/TavkaSettings.xml")), QByteArray("three"));
    EXPECT_EQ(ReadTestFile(out + QStringLiteral("/шаблон.tv")), QByteArray("two"));
    EXPECT_TRUE(extracted.Skipped.isEmpty());

    // An archive of nothing is still an archive.
    const QString empty = folder + QStringLiteral("/empty.zip");
    ASSERT_TRUE(AddFilesToZip(empty, {}));
    EXPECT_TRUE(QFileInfo::exists(empty));
    EXPECT_TRUE(Names(empty).isEmpty());

    // A failed addition leaves the archive as it was, and no stray file.
    const QByteArray before = ReadTestFile(zip);
    QString error;
    EXPECT_FALSE(AddFilesToZip(zip, {folder + QStringLiteral("/Data.tav"), folder + QStringLiteral("/missing.tv")}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadTestFile(zip), before);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("set-up.zip.*")}, QDir::Files), QStringList());
}

TEST(ZipArchive, NoEntryWritesOutsideTheFolder)
{
    const QString root = TTestEnvironment::TempFolder();
    const QString zip = root + QStringLiteral("/hostile.zip");
    const QString absolute = root + QStringLiteral("/abs.txt");
    CraftZip(zip, {{"../x.txt", "up"},
                   {absolute.toUtf8(), "absolute"},
                   {"sub/y.txt", "folder"},
                   {"sub\\z.txt", "backslash"},
                   {"link.tv", "/etc/passwd", true},
                   {"dir/", ""},
                   {"ok.tv", "fine"}});
    const QString folder = root + QStringLiteral("/work/inner");
    QDir().mkpath(folder);
    TZipExtraction extracted;
    QString error;
    ASSERT_TRUE(ExtractZip(zip, folder, extracted, &error)) << error.toStdString();
    EXPECT_EQ(extracted.Files, QStringList{QStringLiteral("ok.tv")});
    EXPECT_EQ(extracted.Skipped.size(), 6) << extracted.Skipped.join(u'\n').toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{QStringLiteral("ok.tv")});
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/work/x.txt")));
    EXPECT_FALSE(QFileInfo::exists(absolute));
}

TEST(ZipArchive, DamagedArchivesAreRefusedWithAReason)
{
    const QString folder = TTestEnvironment::TempFolder();
    const QString zip = folder + QStringLiteral("/good.zip");
    CraftZip(zip, {{"TavkaSettings.xml", QByteArray(5000, 'a')}, {"Data.tav", QByteArray(5000, 'b')}});
    const QByteArray bytes = ReadTestFile(zip);

    const QString truncated = folder + QStringLiteral("/truncated.zip");
    WriteTestFile(truncated, bytes.left(bytes.size() / 2));
    const QString notZip = folder + QStringLiteral("/text.zip");
    WriteTestFile(notZip, "just some text");
    // A changed byte inside the first entry's data: its checksum fails.
    QByteArray flipped = bytes;
    flipped[60] = static_cast<char>(flipped[60] ^ 0x55);
    const QString corrupt = folder + QStringLiteral("/corrupt.zip");
    WriteTestFile(corrupt, flipped);

    for (const QString& damaged : {truncated, notZip, corrupt, folder + QStringLiteral("/missing.zip")}) {
        SCOPED_TRACE(damaged.toStdString());
        const QString out = TTestEnvironment::TempFolder();
        TZipExtraction extracted;
        QString error;
        EXPECT_FALSE(ExtractZip(damaged, out, extracted, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}
