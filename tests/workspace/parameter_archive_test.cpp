/*
 * Tests for exporting and importing a parameter archive, a zip that can hold the settings, the
 * current template and the data file with the templates its rows name. The fixture saves a
 * template in the program folder, opens it, copies it, changes it in memory only, sets a constant
 * parameter and opens a data table whose rows name templates in several ways. Export tests check
 * the entry names for each choice and that no working folder is left behind. Import tests restore
 * the setup on a fresh computer, reject broken archives without changing any file, skip hostile
 * entries, and avoid working folders that others have prepared.
 */
#include "support/qt_print.h"
#include "support/scripted_user_interface.h"
#include "support/test_environment.h"
#include "support/workspace_fixture.h"
#include "support/zip_builder.h"
#include "domain/files/log.h"
#include "domain/files/program_options.h"
#include "domain/files/program_paths.h"
#include "domain/files/zip_archive.h"
#include "domain/params/param_list.h"
#include "domain/table/data_table.h"
#include "layout/layout_objects.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace layout;

namespace {

class ParameterArchiveTest : public TWorkspaceTest
{
protected:
    void SetUp() override
    {
        TWorkspaceTest::SetUp();
        Program = Folder + QStringLiteral("/program/");
        // The current template, saved and opened, then changed in memory.
        ASSERT_TRUE(Workspace->SaveShablonToFile(Program + QStringLiteral("деталь.tv")));
        // Opening the template after saving it makes деталь.tv the current template file, which
        // later checks compare against. The memo added below then exists only in memory, not in
        // the file on disk.
        ASSERT_TRUE(Workspace->OpenShablonFile(Program + QStringLiteral("деталь.tv"), false, false));
        // The copy gives other.tv the same content on disk as деталь.tv. One data row names it.
        QFile::copy(Program + QStringLiteral("деталь.tv"), Program + QStringLiteral("other.tv"));
        auto memo = std::make_unique<TMemoView>();
        memo->Name = QStringLiteral("Changed");
        memo->Text = QStringLiteral("только в памяти");
        Workspace->Shablon().FirstReportPage()->AddChild(std::move(memo));
        // This constant parameter is what the import on another computer looks for among the
        // stored parameters.
        Workspace->ApplyConstantParams(QStringLiteral("Цех=Сборка\r\n"));
        // Rows name templates: one twice in two spellings, one of the
        // program folder, a path elsewhere and a missing one.
        WriteTestFile(Path(QStringLiteral("parts.tav")),
                      QStringLiteral("\xFEFFДеталь\tШаблон тавки\r\nБок\tдеталь.tv\r\nПолка\tДЕТАЛЬ.TV\r\nДно\tother.tv\r\n"
                                     "Крыша\t/etc/hostname\r\nФасад\tmissing.tv\r\n")
                          .toUtf8());
        // The header line plus five rows gives the five records that later tests expect to come
        // back with an import or to survive a failed one.
        ASSERT_TRUE(Workspace->OpenDataFile(Path(QStringLiteral("parts.tav"))));
    }

    // Sorting makes the comparison independent of the order inside the zip. If the names cannot be
    // read, the test is marked failed but goes on with whatever was collected.
    QStringList Entries(const QString& zip) const
    {
        QStringList names;
        EXPECT_TRUE(ZipEntryNames(zip, names));
        names.sort();
        return names;
    }

    // A second computer: other program and settings folders, a fresh start.
    void MoveToAnotherComputer()
    {
        // The exe and app-data paths are reset before a new workspace is built, so that it and
        // LoadParamTavka see only the new folders.
        Folder = TTestEnvironment::TempFolder();
        Program = Folder + QStringLiteral("/program/");
        QDir().mkpath(Program);
        TProgramPaths::SetExePath(Program);
        TProgramPaths::SetAppDataPath(Folder + QStringLiteral("/appdata"));
        // Clearing the messages lets later checks of the last message refer to the import alone.
        UI.Messages.clear();
        Workspace = std::make_unique<TTavkaWorkspace>(UI);
        Workspace->LoadParamTavka();
    }

    // Everything the import may change, to compare before and after.
    QList<QByteArray> SetUpFiles() const
    {
        // The settings file comes first, then each program-folder file with its name as a prefix,
        // in name order. An added, removed, renamed or changed file therefore changes the list.
        // Folders are not listed.
        QList<QByteArray> files{ReadTestFile(Workspace->OptionProgram().GetTavkaFileSettings())};
        for (const QString& name : QDir(Program).entryList(QDir::Files, QDir::Name))
            files.append(name.toUtf8() + ':' + ReadTestFile(Program + name));
        return files;
    }

    // The working folders an export or import left in the temporary folder.
    static QStringList WorkingFolders()
    {
        // The pattern also matches the plain TavkaBackup path that the trap test builds, which is
        // why that test deletes it before checking.
        return QDir(QDir::tempPath()).entryList({QStringLiteral("TavkaBackup*")}, QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    QString Program;
};

} // namespace

TEST_F(ParameterArchiveTest, EachChoiceWritesItsEntries)
{
    const QString settings = QStringLiteral("TavkaSettings.xml");
    const QString data = QStringLiteral("Data.tav");
    const QString shablon = QStringLiteral("деталь.tv");
    const QString other = QStringLiteral("other.tv");
    // Bit 1 chooses the settings, bit 2 the template and bit 4 the data. For example, choice 6
    // means template and data, so the expected entries are Data.tav, other.tv and деталь.tv.
    for (int choice = 1; choice <= 7; ++choice) {
        TTavkaWorkspace::TArchiveContent content;
        content.Settings = choice & 1;
        content.Shablon = choice & 2;
        content.Data = choice & 4;
        SCOPED_TRACE(choice);
        QStringList expected;
        // Data brings Data.tav and the templates its rows name in the program folder. деталь.tv
        // appears once although two rows spell it differently. The row with a path elsewhere and
        // the row with a missing file add nothing.
        if (content.Data)
            expected << data << other << shablon;
        if (content.Settings)
            expected << settings;
        // When data is chosen, the template is already among its entries, so it is not listed a
        // second time.
        if (content.Shablon && !content.Data)
            expected << shablon;
        expected.sort();
        const QString zip = Path(QStringLiteral("choice%1.zip").arg(choice));
        ASSERT_TRUE(Workspace->ExportParameterArchive(zip, content));
        EXPECT_EQ(Entries(zip), expected);
        // Each pass must end with the success message naming its zip and with the working folder
        // gone.
        EXPECT_EQ(UI.Messages.last().Text, QStringLiteral("Данные экспортированы в файл %1").arg(zip));
        EXPECT_EQ(WorkingFolders(), QStringList()) << "the working folder goes";
    }
    // With the template chosen, it is the version in memory that travels.
    const QString out = TTestEnvironment::TempFolder();
    // Choice 7 holds everything. The extracted template carries the in-memory memo, while the file
    // in the program folder still lacks it, so exporting does not save the template.
    TZipExtraction extracted;
    ASSERT_TRUE(ExtractZip(Path(QStringLiteral("choice7.zip")), out, extracted));
    EXPECT_TRUE(ReadTestFile(out + u'/' + shablon).contains("только в памяти"));
    EXPECT_FALSE(ReadTestFile(Program + shablon).contains("только в памяти"));
}

TEST_F(ParameterArchiveTest, ANeverSavedTemplateIsSaidToBeLeftOutAndExportingKeepsOtherEntries)
{
    Workspace->NewShablon();
    const QString zip = Path(QStringLiteral("empty.zip"));
    // Only the template is chosen, and the new template has no file. Export fails, creates no zip
    // and reports exactly one error.
    EXPECT_FALSE(Workspace->ExportParameterArchive(zip, {false, true, false}));
    EXPECT_FALSE(QFileInfo::exists(zip)) << "nothing to write";
    ASSERT_EQ(UI.Texts(TScriptedUserInterface::TMessage::Error).size(), 1);
    EXPECT_TRUE(UI.Texts(TScriptedUserInterface::TMessage::Error).first().contains(QStringLiteral("не сохранён")));
    // Nothing ticked is said too, and writes nothing.
    EXPECT_FALSE(Workspace->ExportParameterArchive(zip, {false, false, false}));
    EXPECT_FALSE(QFileInfo::exists(zip));
    EXPECT_TRUE(UI.Messages.last().Text.contains(QStringLiteral("Ничего не выбрано")));

    // Exporting into an existing zip keeps its unrelated entry. With the settings also chosen,
    // leaving out the unsaved template is reported but does not fail the export.
    CraftZip(zip, {{"notes.txt", "keep me"}});
    ASSERT_TRUE(Workspace->ExportParameterArchive(zip, {true, true, false}));
    EXPECT_EQ(Entries(zip), (QStringList{QStringLiteral("TavkaSettings.xml"), QStringLiteral("notes.txt")}));
    EXPECT_TRUE(UI.Messages.last().Text.contains(QStringLiteral("Шаблон тавки не включён в архив")))
        << UI.Messages.last().Text.toStdString();
}

// Another user of the machine prepares the folder a fixed working path
// would use: a link to a folder of ours, a folder open to all with a file
// slipped in, a folder nobody may write. Export and import go their own
// private way past every one of them.
TEST_F(ParameterArchiveTest, AWorkingFolderPreparedByOthersIsNeverUsed)
{
    const QString fixed = QDir(QDir::tempPath()).filePath(QStringLiteral("TavkaBackup"));
    const QString precious = Path(QStringLiteral("precious"));
    WriteTestFile(precious + QStringLiteral("/keep.txt"), "mine");
    // Trap 0 links the fixed path to one of our folders. Trap 1 is a folder open to everyone with
    // a planted template. Trap 2 is a folder nobody may write.
    for (int trap = 0; trap < 3; ++trap) {
        SCOPED_TRACE(trap);
        // Removing a link first means the recursive removal only ever meets a real folder.
        QFile::remove(fixed);
        QDir(fixed).removeRecursively();
        switch (trap) {
        case 0:
            ASSERT_TRUE(QFile::link(precious, fixed));
            break;
        case 1:
            WriteTestFile(fixed + QStringLiteral("/slipped.tv"), "<x/>");
            // This sets read, write and execute for every class of user.
            QFile::setPermissions(fixed, QFileDevice::Permissions(0x7777));
            break;
        case 2:
            QDir().mkpath(fixed);
            QFile::setPermissions(fixed, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
            break;
        }
        const QString zip = Path(QStringLiteral("trap%1.zip").arg(trap));
        // Both directions must succeed: the planted file stays out of the zip, and the linked
        // folder's file is untouched.
        ASSERT_TRUE(Workspace->ExportParameterArchive(zip, {true, true, true}));
        EXPECT_FALSE(Entries(zip).contains(QStringLiteral("slipped.tv")));
        ASSERT_TRUE(Workspace->ImportParameterArchive(zip));
        EXPECT_EQ(ReadTestFile(precious + QStringLiteral("/keep.txt")), QByteArray("mine"));
        // Giving the owner write access back lets the next cleanup delete the read-only folder.
        QFile::setPermissions(fixed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The fixed folder is removed before the final check, since WorkingFolders would otherwise
    // count it.
    QFile::remove(fixed);
    QDir(fixed).removeRecursively();
    EXPECT_EQ(WorkingFolders(), QStringList());
}

TEST_F(ParameterArchiveTest, ImportOnAnotherComputerRestoresTheSetUp)
{
    const QString full = Path(QStringLiteral("full.zip"));
    const QString shablonOnly = Path(QStringLiteral("shablon.zip"));
    // Both archives are written before the move, while the original setup still exists.
    ASSERT_TRUE(Workspace->ExportParameterArchive(full, {true, true, true}));
    ASSERT_TRUE(Workspace->ExportParameterArchive(shablonOnly, {false, true, false}));

    MoveToAnotherComputer();
    ASSERT_TRUE(Workspace->ImportParameterArchive(full));
    EXPECT_EQ(UI.Messages.last().Text, QStringLiteral("Данные импортированы"));
    EXPECT_TRUE(Workspace->Params().ParamByNameExists(QStringLiteral("Цех"))) << "the stored parameters";
    EXPECT_EQ(Workspace->Table().RecordCount(), 5);
    // The data file is placed in the new program folder under the name Data.tav, whatever the
    // source was called.
    EXPECT_EQ(Workspace->DataFile(), Program + QStringLiteral("Data.tav"));
    EXPECT_TRUE(QFileInfo::exists(Program + QStringLiteral("деталь.tv")));
    EXPECT_TRUE(QFileInfo::exists(Program + QStringLiteral("other.tv")));
    EXPECT_TRUE(Workspace->ShablonFile().isEmpty()) << "two templates came: neither is opened";

    // A template-only archive opens its single template, carries the memo that was only in memory,
    // and leaves the loaded data alone.
    ASSERT_TRUE(Workspace->ImportParameterArchive(shablonOnly));
    EXPECT_EQ(Workspace->ShablonFile(), Program + QStringLiteral("деталь.tv"));
    EXPECT_NE(Workspace->Shablon().FindObject(QStringLiteral("Changed")), nullptr);
    EXPECT_EQ(Workspace->Table().RecordCount(), 5) << "the data stay";
}

TEST_F(ParameterArchiveTest, ABadArchiveChangesNothing)
{
    const QString good = Path(QStringLiteral("good.zip"));
    ASSERT_TRUE(Workspace->ExportParameterArchive(good, {true, true, true}));
    // Writing the current settings to disk makes the settings file match what the crafted archives
    // below carry, and fixes the state the comparison starts from.
    Workspace->SaveParamTavka(Workspace->OptionProgram().GetTavkaFileSettings());
    const QByteArray bytes = ReadTestFile(good);
    const QString truncated = Path(QStringLiteral("truncated.zip"));
    // Cutting the last 40 bytes damages the end of the archive, where a zip keeps its directory.
    WriteTestFile(truncated, bytes.left(bytes.size() - 40));
    const QString wrongSettings = Path(QStringLiteral("wrong.zip"));
    // The template and data are valid, but the settings are not the expected document.
    CraftZip(wrongSettings, {{"new.tv", ReadTestFile(Program + QStringLiteral("other.tv"))},
                             {"Data.tav", "A\r\n1\r\n"},
                             {"TavkaSettings.xml", "<Something/>"}});
    const QString wrongTemplate = Path(QStringLiteral("template.zip"));
    // The settings are valid, but the template file is not well-formed.
    CraftZip(wrongTemplate, {{"TavkaSettings.xml", ReadTestFile(Workspace->OptionProgram().GetTavkaFileSettings())},
                             {"broken.tvx", "<Document><Report>"}});

    const QString emptyData = Path(QStringLiteral("emptydata.zip"));
    CraftZip(emptyData, {{"TavkaSettings.xml", ReadTestFile(Workspace->OptionProgram().GetTavkaFileSettings())},
                         {"Data.tav", ""}});
    // The last file cannot be put in place (a folder stands there): the
    // settings and the template replaced before it are put back.
    const QString blocked = Path(QStringLiteral("blocked.zip"));
    // A folder named zzz.tv stands where the archive's last file would go.
    WriteTestFile(Program + QStringLiteral("zzz.tv/inside"), "in the way");
    CraftZip(blocked, {{"TavkaSettings.xml", "<Documents/>"},
                       {"other.tv", ReadTestFile(Program + QStringLiteral("деталь.tv"))},
                       {"zzz.tv", ReadTestFile(Program + QStringLiteral("other.tv"))}});

    // The snapshot is taken once. Every rejected archive must leave exactly these files.
    const QList<QByteArray> before = SetUpFiles();
    for (const QString& zip : {truncated, wrongSettings, wrongTemplate, emptyData, blocked}) {
        SCOPED_TRACE(zip.toStdString());
        // Clearing the messages first means the single-error check counts only this archive's
        // errors. The error must name the archive file.
        UI.Messages.clear();
        EXPECT_FALSE(Workspace->ImportParameterArchive(zip));
        ASSERT_EQ(UI.Texts(TScriptedUserInterface::TMessage::Error).size(), 1);
        EXPECT_TRUE(UI.Texts(TScriptedUserInterface::TMessage::Error).first().contains(QFileInfo(zip).fileName()));
        EXPECT_EQ(SetUpFiles(), before);
        EXPECT_EQ(Workspace->Table().RecordCount(), 5);
        EXPECT_EQ(Workspace->ShablonFile(), Program + QStringLiteral("деталь.tv"));
    }
}

TEST_F(ParameterArchiveTest, EntriesOutsideTheTopLevelAreSkippedAndLogged)
{
    const QString zip = Path(QStringLiteral("hostile.zip"));
    const QString outside = Folder + QStringLiteral("/outside.tv");
    // Four entries aim elsewhere: a parent-folder escape, an absolute path, a subfolder and a
    // symbolic link. Only Data.tav is plain, so the import succeeds with its two rows.
    CraftZip(zip, {{"../escape.tv", "<x/>"},
                   {outside.toUtf8(), "<x/>"},
                   {"sub/inner.tv", "<x/>"},
                   {"link.tv", "/etc/passwd", true},
                   {"Data.tav", "\xEF\xBB\xBF" "A\r\n1\r\n2\r\n"}});
    ASSERT_TRUE(Workspace->ImportParameterArchive(zip));
    EXPECT_EQ(Workspace->Table().RecordCount(), 2);
    // Each skipped entry must be absent both where it aimed and flattened into the program folder.
    // The log must record one skip per entry.
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo::exists(QDir::tempPath() + QStringLiteral("/escape.tv")));
    EXPECT_FALSE(QFileInfo::exists(Program + QStringLiteral("link.tv")));
    EXPECT_FALSE(QFileInfo::exists(Program + QStringLiteral("inner.tv")));
    const QString log = QString::fromUtf8(ReadTestFile(TProgramPaths::LogFilePath()));
    EXPECT_EQ(log.count(QStringLiteral("entry skipped")), 4) << log.toStdString();
}
