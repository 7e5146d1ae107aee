/*
 * Exercises the zip helpers end to end. AddFilesToZip creates or extends an archive, ZipEntryNames
 * lists it, and ExtractZip unpacks it into a folder while filling a TZipExtraction with the
 * written and skipped entry names. Archives come from AddFilesToZip or from CraftZip, which writes
 * entries with chosen names, link flags and permission bits; some are then patched byte by byte so
 * that their headers disagree with their data. Each test works in a fresh folder from
 * TTestEnvironment::TempFolder, so a failed extraction can be checked for leaving nothing behind.
 */
#include "support/test_environment.h"
#include "support/zip_builder.h"
#include "domain/files/zip_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

#include <sys/stat.h>

namespace {

// Returns the archive's entry names sorted, so comparisons do not depend on the order the archive
// stores them in. If listing fails, the test gets a non-fatal failure that carries the reader's
// message.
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
    // The first archive holds the settings file and the template.
    ASSERT_TRUE(AddFilesToZip(zip, {folder + QStringLiteral("/TavkaSettings.xml"), folder + QStringLiteral("/шаблон.tv")}));
    // The settings file is rewritten before the second call. This checks that an entry with an
    // existing name is replaced rather than added twice, and that the template survives even
    // though the second call does not name it.
    WriteTestFile(folder + QStringLiteral("/TavkaSettings.xml"), "three");
    WriteTestFile(folder + QStringLiteral("/Data.tav"), "data");
    ASSERT_TRUE(AddFilesToZip(zip, {folder + QStringLiteral("/TavkaSettings.xml"), folder + QStringLiteral("/Data.tav")}));
    // There are three names, not four, because the repeated settings entry counts once.
    EXPECT_EQ(Names(zip), (QStringList{QStringLiteral("Data.tav"), QStringLiteral("TavkaSettings.xml"), QStringLiteral("шаблон.tv")}));

    const QString out = folder + QStringLiteral("/out");
    QDir().mkpath(out);
    TZipExtraction extracted;
    ASSERT_TRUE(ExtractZip(zip, out, extracted));
    EXPECT_EQ(ReadTestFile(out + QStringLiteral("/TavkaSettings.xml")), QByteArray("three"));
    EXPECT_EQ(ReadTestFile(out + QStringLiteral("/шаблон.tv")), QByteArray("two"));
    // No entry is skipped, since all of them are plain names at the top level.
    EXPECT_TRUE(extracted.Skipped.isEmpty());

    // An archive of nothing is still an archive.
    const QString empty = folder + QStringLiteral("/empty.zip");
    ASSERT_TRUE(AddFilesToZip(empty, {}));
    EXPECT_TRUE(QFileInfo::exists(empty));
    EXPECT_TRUE(Names(empty).isEmpty());

    // A failed addition leaves the archive as it was, and no stray file.
    const QByteArray before = ReadTestFile(zip);
    QString error;
    // Data.tav exists, but the missing second file makes the whole call fail.
    EXPECT_FALSE(AddFilesToZip(zip, {folder + QStringLiteral("/Data.tav"), folder + QStringLiteral("/missing.tv")}, &error));
    EXPECT_FALSE(error.isEmpty());
    // Byte-for-byte equality shows the archive was not rewritten at all. The set-up.zip.* pattern
    // catches any temporary file named after the archive that was left beside it.
    EXPECT_EQ(ReadTestFile(zip), before);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("set-up.zip.*")}, QDir::Files), QStringList());
}

TEST(ZipArchive, NoEntryWritesOutsideTheFolder)
{
    const QString root = TTestEnvironment::TempFolder();
    const QString zip = root + QStringLiteral("/hostile.zip");
    const QString absolute = root + QStringLiteral("/abs.txt");
    // Of these seven entries, only ok.tv is a plain top-level name. The others must all be
    // skipped: a parent step, an absolute path into the test root, a folder path with each kind of
    // separator, a symbolic link entry and a directory entry.
    CraftZip(zip, {{"../x.txt", "up"},
                   {absolute.toUtf8(), "absolute"},
                   {"sub/y.txt", "folder"},
                   {"sub\\z.txt", "backslash"},
                   {"link.tv", "/etc/passwd", true},
                   {"dir/", ""},
                   {"ok.tv", "fine"}});
    // Extracting two levels down means ../x.txt would land in work, which is where the check below
    // looks for it.
    const QString folder = root + QStringLiteral("/work/inner");
    QDir().mkpath(folder);
    TZipExtraction extracted;
    QString error;
    ASSERT_TRUE(ExtractZip(zip, folder, extracted, &error)) << error.toStdString();
    EXPECT_EQ(extracted.Files, QStringList{QStringLiteral("ok.tv")});
    // Six names are skipped, one for each refused entry; on failure the joined names are printed.
    EXPECT_EQ(extracted.Skipped.size(), 6) << extracted.Skipped.join(u'\n').toStdString();
    // The folder holds only ok.tv, hidden entries included, so neither sub nor dir was created.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{QStringLiteral("ok.tv")});
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/work/x.txt")));
    EXPECT_FALSE(QFileInfo::exists(absolute));
}

TEST(ZipArchive, DamagedArchivesAreRefusedWithAReason)
{
    const QString folder = TTestEnvironment::TempFolder();
    const QString zip = folder + QStringLiteral("/good.zip");
    // Two 5000-byte entries make a valid archive that is then damaged in three different ways.
    CraftZip(zip, {{"TavkaSettings.xml", QByteArray(5000, 'a')}, {"Data.tav", QByteArray(5000, 'b')}});
    const QByteArray bytes = ReadTestFile(zip);

    const QString truncated = folder + QStringLiteral("/truncated.zip");
    // Cutting the archive in half drops the central directory, which zip keeps at the end of the
    // file.
    WriteTestFile(truncated, bytes.left(bytes.size() / 2));
    const QString notZip = folder + QStringLiteral("/text.zip");
    WriteTestFile(notZip, "just some text");
    // A changed byte inside the first entry's data: its checksum fails.
    QByteArray flipped = bytes;
    flipped[60] = static_cast<char>(flipped[60] ^ 0x55);
    const QString corrupt = folder + QStringLiteral("/corrupt.zip");
    WriteTestFile(corrupt, flipped);

    // A path that does not exist is the fourth case. Every case must fail and give a non-empty
    // reason.
    for (const QString& damaged : {truncated, notZip, corrupt, folder + QStringLiteral("/missing.zip")}) {
        SCOPED_TRACE(damaged.toStdString());
        const QString out = TTestEnvironment::TempFolder();
        TZipExtraction extracted;
        QString error;
        EXPECT_FALSE(ExtractZip(damaged, out, extracted, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

namespace {

// Edits the local and central headers of the named entry: what the
// archive declares, whatever the data hold.
QByteArray WithEntryHeaders(QByteArray bytes, const QByteArray& name, const std::function<void(char* field)>& edit)
{
    // Signature, the offset of the uncompressed size, of the name.
    for (const auto& [signature, sizeAt, nameAt] : {std::tuple{"PK\x03\x04", 22, 30}, std::tuple{"PK\x01\x02", 24, 46}}) {
        // Each search resumes four bytes past the previous hit, which is the signature's length,
        // so the same header is not found again. Every header whose name matches is edited, so
        // both the local and the central copy change.
        for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4)) {
            if (bytes.mid(at + nameAt, name.size()) == name)
                edit(bytes.data() + at + sizeAt);
        }
    }
    return bytes;
}

// Writes the value little-endian over four bytes, as zip headers store sizes; for example, 10
// becomes 0A 00 00 00.
void PutSize(char* field, quint32 size)
{
    for (int i = 0; i < 4; ++i)
        field[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
}

QStringList FolderEntries(const QString& folder)
{
    // Hidden and system entries are listed too, so a leftover temporary file or link cannot go
    // unnoticed.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

TEST(ZipArchive, ArchivesBeyondTheLimitsAreRefusedAndLeaveNothing)
{
    const QString root = TTestEnvironment::TempFolder();
    // The limits are small so that each crafted archive below breaks exactly one of them.
    TZipLimits limits;
    limits.MaxTotalBytes = 3000;
    limits.MaxEntryBytes = 2000;
    limits.MaxEntries = 3;

    const QString bomb = root + QStringLiteral("/bomb.zip");
    // Data.tav's 100,000 bytes exceed the 2000-byte entry limit.
    CraftZip(bomb, {{"a.tv", "small"}, {"Data.tav", QByteArray(100000, 'x')}});
    // A liar: the directory says 10 bytes, the data expand to 100,000.
    WriteTestFile(bomb + QStringLiteral(".liar"),
                  WithEntryHeaders(ReadTestFile(bomb), "Data.tav", [](char* size) { PutSize(size, 10); }));
    // Four one-byte entries, e0 to e3, exceed the limit of three.
    std::vector<TCraftedEntry> many;
    for (int i = 0; i < 4; ++i)
        many.push_back({QByteArray("e") + QByteArray::number(i), "1"});
    const QString crowd = root + QStringLiteral("/crowd.zip");
    CraftZip(crowd, many);
    const QString big = root + QStringLiteral("/big.zip");
    // At 1500 and 1600 bytes, each entry fits under the 2000-byte entry limit, but together they
    // make 3100, which is over the 3000 total.
    CraftZip(big, {{"a.tv", QByteArray(1500, 'a')}, {"b.tv", QByteArray(1600, 'b')}});
    // Two entries of one name (libzip writes none such: "b.tv" is renamed).
    const QString twice = root + QStringLiteral("/twice.zip");
    CraftZip(twice, {{"a.tv", "one"}, {"b.tv", "two"}});
    // Both names have the same length, so replacing one with the other in the raw bytes keeps
    // every offset valid. It renames both the local and the central header of b.tv.
    WriteTestFile(twice, ReadTestFile(twice).replace("b.tv", "a.tv"));

    const struct
    {
        QString Zip;
        QString Reason;
    } cases[] = {
        {bomb, QStringLiteral("Data.tav")},
        {bomb + QStringLiteral(".liar"), QStringLiteral("Data.tav")},
        {crowd, QStringLiteral("4")},
        {big, QStringLiteral("3000")},
        {twice, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Zip.toStdString());
        const QString out = TTestEnvironment::TempFolder();
        TZipExtraction extracted;
        QString error;
        EXPECT_FALSE(ExtractZip(c.Zip, out, extracted, &error, limits));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(error.contains(c.Reason)) << error.toStdString();
        EXPECT_EQ(FolderEntries(out), QStringList()) << "nothing stays behind";
        EXPECT_TRUE(extracted.Files.isEmpty());
    }
    // Within the limits the same reader takes all.
    TZipExtraction extracted;
    // The same 3100-byte archive passes under the default limits, so the refusal above came from
    // the small limits alone.
    EXPECT_TRUE(ExtractZip(big, TTestEnvironment::TempFolder(), extracted, nullptr, TZipLimits()));
    EXPECT_EQ(extracted.Files.size(), 2);
}

TEST(ZipArchive, FilesAreCreatedNewAndPrivate)
{
    const QString root = TTestEnvironment::TempFolder();
    const QString zip = root + QStringLiteral("/set-up.zip");
    // Python's zipfile.writestr and other tools record permissions without
    // a file type: those are plain files too.
    CraftZip(zip, {{"TavkaSettings.xml", "<Documents/>", false, 0600}, {"a.tv", "<x/>"}, {"fifo.tv", "", false, S_IFIFO | 0644}});
    const QString out = root + QStringLiteral("/out");
    QDir().mkpath(out);
    TZipExtraction extracted;
    QString error;
    ASSERT_TRUE(ExtractZip(zip, out, extracted, &error)) << error.toStdString();
    EXPECT_EQ(extracted.Files, (QStringList{QStringLiteral("TavkaSettings.xml"), QStringLiteral("a.tv")}));
    EXPECT_EQ(extracted.Skipped.size(), 1);
    struct stat info {};
    // a.tv recorded no mode, yet it is created readable and writable by its owner only.
    ASSERT_EQ(::stat(QFile::encodeName(out + QStringLiteral("/a.tv")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A link planted where an entry goes is never written through, and
    // the first entry written is taken away again.
    const QString victim = root + QStringLiteral("/victim.txt");
    WriteTestFile(victim, "keep");
    const QString trap = root + QStringLiteral("/trap");
    QDir().mkpath(trap);
    // The link sits at a.tv's path and points outside the extraction folder.
    ASSERT_TRUE(QFile::link(victim, trap + QStringLiteral("/a.tv")));
    TZipExtraction refused;
    // TavkaSettings.xml is written first; then a.tv meets the link, and the extraction fails with
    // a message naming it.
    EXPECT_FALSE(ExtractZip(zip, trap, refused, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("a.tv"))) << error.toStdString();
    EXPECT_EQ(ReadTestFile(victim), QByteArray("keep"));
    EXPECT_EQ(FolderEntries(trap), QStringList{QStringLiteral("a.tv")}) << "only the planted link";
}

TEST(ZipArchive, ExtractionReportsProgressAndStopsWhenAsked)
{
    const QString root = TTestEnvironment::TempFolder();
    const QString zip = root + QStringLiteral("/data.zip");
    // Two 300,000-byte entries give a known total of 600,000.
    CraftZip(zip, {{"one.tav", QByteArray(300000, 'a')}, {"two.tav", QByteArray(300000, 'b')}});
    std::vector<std::pair<qint64, qint64>> reports;
    TZipExtraction extracted;
    // The callback receives the bytes done and the total; returning true lets extraction go on.
    ASSERT_TRUE(ExtractZip(zip, TTestEnvironment::TempFolder(), extracted, nullptr, TZipLimits(), [&](qint64 done, qint64 total) {
        reports.emplace_back(done, total);
        return true;
    }));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), std::make_pair(qint64(600000), qint64(600000)));
    // Pairs compare by the done count first, so a sorted list means progress never goes backwards.
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));

    const QString out = TTestEnvironment::TempFolder();
    TZipExtraction stopped;
    QString error;
    // The callback returns false once 350,000 bytes are done. That happens during the second
    // entry, since the first ends at 300,000. The empty folder shows that the first, completed
    // file was removed as well.
    EXPECT_FALSE(ExtractZip(zip, out, stopped, &error, TZipLimits(), [](qint64 done, qint64) { return done < 350000; }));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(FolderEntries(out), QStringList());
}
