// The parameter archive: a working set-up (settings with the stored
// parameters, the current template, the data and the templates its rows
// name) carried to another computer in one zip file.

#include "tavka_workspace.h"

#include "user_interface.h"
#include "domain/common/atomic_file.h"
#include "domain/files/localization.h"
#include "domain/files/log.h"
#include "domain/files/program_options.h"
#include "domain/files/xml_values.h"
#include "domain/files/zip_archive.h"
#include "domain/params/complex_param.h"
#include "domain/params/param_list.h"
#include "domain/table/data_table.h"
#include "domain/table/param_panel.h"
#include "domain/templates/template_document.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryFile>

#include <cstdio>

namespace {

const QString kSettingsEntry = QStringLiteral("TavkaSettings.xml");
const QString kDataEntry = QStringLiteral("Data.tav");

// The working folder emptied on entry and removed on every way out.
class TWorkingFolder
{
public:
    TWorkingFolder()
        : FPath(TTavkaWorkspace::ArchiveWorkingFolder())
    {
        QDir(FPath).removeRecursively();
        QDir().mkpath(FPath);
    }
    ~TWorkingFolder() { QDir(FPath).removeRecursively(); }
    TWorkingFolder(const TWorkingFolder&) = delete;
    TWorkingFolder& operator=(const TWorkingFolder&) = delete;

    QString File(const QString& name) const { return QDir(FPath).filePath(name); }
    QStringList Files(const QStringList& filters = {}) const
    {
        QStringList names = QDir(FPath).entryList(filters, QDir::Files | QDir::Hidden, QDir::Name);
        for (QString& name : names)
            name = File(name);
        return names;
    }

private:
    QString FPath;
};

// A plain file name: no folder, nothing that leaves the folder.
bool IsPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

bool CheckSettings(const QByteArray& bytes, QString* error)
{
    pugi::xml_document document;
    if (!ParseXml(document, bytes, error) ||
        !CheckComplexParamLengths(document.document_element().child("ComplexParams"), error))
        return false;
    if (QString::fromUtf8(document.document_element().name()) != QLatin1String("Documents")) {
        *error = _("это не файл настроек программы");
        return false;
    }
    return true;
}

// Files put in place together: each is written beside its target first;
// only when all are written are they renamed into place.
class TStagedFiles
{
public:
    ~TStagedFiles()
    {
        for (const auto& item : FItems) {
            if (!item.Temporary.isEmpty())
                QFile::remove(item.Temporary);
        }
    }

    bool Stage(const QString& source, const QString& target, QString* error)
    {
        QByteArray bytes;
        if (!ReadWholeFile(source, bytes, error))
            return false;
        QTemporaryFile temporary(target + QStringLiteral(".XXXXXX"));
        temporary.setAutoRemove(false);
        if (!temporary.open() || temporary.write(bytes) != bytes.size() || !temporary.flush()) {
            *error = QStringLiteral("cannot write %1: %2").arg(target, temporary.errorString());
            if (!temporary.fileName().isEmpty())
                QFile::remove(temporary.fileName());
            return false;
        }
        temporary.close();
        if (QFile::exists(target))
            QFile::setPermissions(temporary.fileName(), QFile::permissions(target));
        else
            QFile::setPermissions(temporary.fileName(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        FItems.push_back({temporary.fileName(), target});
        return true;
    }

    bool Commit(QString* error)
    {
        for (auto& item : FItems) {
            if (std::rename(QFile::encodeName(item.Temporary).constData(), QFile::encodeName(item.Target).constData()) != 0) {
                *error = QStringLiteral("cannot replace %1").arg(item.Target);
                return false;
            }
            item.Temporary.clear();
        }
        return true;
    }

private:
    struct TItem
    {
        QString Temporary;
        QString Target;
    };
    std::vector<TItem> FItems;
};

} // namespace

QString TTavkaWorkspace::ArchiveWorkingFolder()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("TavkaBackup"));
}

void TTavkaWorkspace::SaveAllShablonOnDataFile(const QString& folder)
{
    const TParamTag* column = FParams->ParamByName(_("Шаблон тавки"));
    if (!column || column->TypeParam() != tpData)
        return;
    // Sorted, each name once whatever its letter case.
    QMap<QString, QString> names;
    for (int record = 0; record < FTable->RecordCount(); ++record) {
        const QString name = column->GetValues(record);
        if (!name.isEmpty() && !names.contains(name.toLower()))
            names.insert(name.toLower(), name);
    }
    const QDir program(FOptionProgram->ExePath());
    for (const QString& name : names) {
        // Only templates of the program folder travel: a row naming some
        // other path does not put that file into the archive.
        if (!IsPlainFileName(name) || !QFileInfo(program.filePath(name)).isFile())
            continue;
        const QString target = QDir(folder).filePath(name);
        if (!QFileInfo::exists(target))
            QFile::copy(program.filePath(name), target);
    }
}

bool TTavkaWorkspace::ExportParameterArchive(const QString& zipPath, const TArchiveContent& content)
{
    const TWorkingFolder folder;
    if (content.Settings && !SaveParamTavka(folder.File(kSettingsEntry)))
        return false;
    if (content.Shablon && !FShablonFile.isEmpty()) {
        // An old-format template travels in the current format.
        QString name = QFileInfo(FShablonFile).fileName();
        if (IsOldShablon(name))
            name = QFileInfo(name).completeBaseName() + QStringLiteral(".tv");
        if (!SaveShablonToFile(folder.File(name)))
            return false;
    }
    if (content.Data) {
        if (!SaveTavkaDataToFile(folder.File(kDataEntry)))
            return false;
        SaveAllShablonOnDataFile(ArchiveWorkingFolder());
    }
    QString error;
    if (!AddFilesToZip(zipPath, folder.Files(), &error)) {
        FUI.ErrBox(_("Не удалось записать архив %s: %s", {zipPath, error}));
        return false;
    }
    FUI.MsgBox(_("Данные экспортированы в файл %s", {zipPath}));
    return true;
}

bool TTavkaWorkspace::ImportParameterArchive(const QString& zipPath)
{
    const TWorkingFolder folder;
    TZipExtraction extracted;
    QString error;
    // Everything is taken out and checked first: a damaged archive changes
    // nothing of the set-up.
    if (!ExtractZip(zipPath, ArchiveWorkingFolder(), extracted, &error)) {
        FUI.ErrBox(_("Не удалось прочитать архив %s: %s", {zipPath, error}));
        return false;
    }
    for (const QString& skipped : extracted.Skipped)
        AddToLog(QStringLiteral("Archive %1: entry skipped, %2").arg(zipPath, skipped));

    const bool hasSettings = extracted.Files.contains(kSettingsEntry);
    const bool hasData = extracted.Files.contains(kDataEntry);
    const QStringList templates = folder.Files({QStringLiteral("*.tv*")});
    auto refuse = [this, &zipPath](const QString& file, const QString& reason) {
        FUI.ErrBox(_("Архив %s не импортирован: файл %s не читается: %s", {zipPath, QFileInfo(file).fileName(), reason}));
        return false;
    };
    QByteArray bytes;
    if (hasSettings && !(ReadWholeFile(folder.File(kSettingsEntry), bytes, &error) && CheckSettings(bytes, &error)))
        return refuse(kSettingsEntry, error);
    for (const QString& file : templates) {
        TParsedShablon parsed;
        if (!ReadWholeFile(file, bytes, &error) || !ParseShablonDocument(bytes, parsed, &error))
            return refuse(file, error);
    }
    if (hasData) {
        if (!ReadWholeFile(folder.File(kDataEntry), bytes, &error))
            return refuse(kDataEntry, error);
    }

    // Then into place, all or nothing.
    const QDir program(FOptionProgram->ExePath());
    const QString settingsFile = FOptionProgram->GetTavkaFileSettings();
    TStagedFiles staged;
    bool ok = !hasSettings || staged.Stage(folder.File(kSettingsEntry), settingsFile, &error);
    for (const QString& file : templates) {
        if (ok)
            ok = staged.Stage(file, program.filePath(QFileInfo(file).fileName()), &error);
    }
    if (ok && hasData)
        ok = staged.Stage(folder.File(kDataEntry), program.filePath(kDataEntry), &error);
    if (!ok || !staged.Commit(&error)) {
        FUI.ErrBox(_("Архив %s не импортирован: %s", {zipPath, error}));
        return false;
    }

    const QString previousData = FDataFile;
    if (hasSettings) {
        // The stored parameters are read again with the settings; the data
        // columns go with the old parameters.
        ClearData();
        FTable->ClearAllColumn();
        FTable->Panel().Clear();
        FDataFile.clear();
        LoadParamTavka();
        emit SettingsChanged();
    }
    if (templates.size() == 1)
        OpenShablonFile(program.filePath(QFileInfo(templates.front()).fileName()), true, true);
    if (hasData) {
        FDataFile.clear();
        OpenDataFile(program.filePath(kDataEntry));
    } else if (hasSettings && !previousData.isEmpty()) {
        OpenDataFile(previousData);
    }
    emit TableStateChanged();
    FUI.MsgBox(_("Данные импортированы"));
    return true;
}
