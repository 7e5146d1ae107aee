// The parameter archive: a working set-up (settings with the stored
// parameters, the current template, the data and the templates its rows
// name) carried to another computer in one zip file.

#include "tavka_workspace.h"

#include "user_interface.h"
#include "domain/common/atomic_file.h"
#include "domain/common/file_replacement.h"
#include "domain/files/localization.h"
#include "domain/files/label_data_file.h"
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
#include <QTemporaryDir>

namespace {

const QString kSettingsEntry = QStringLiteral("TavkaSettings.xml");
const QString kDataEntry = QStringLiteral("Data.tav");

// A fresh folder of the user's own (mode 0700, a name nobody can guess)
// for one export or import, removed with everything in it on every way out.
class TWorkingFolder
{
public:
    TWorkingFolder()
        : FFolder(QDir(QDir::tempPath()).filePath(QStringLiteral("TavkaBackup-XXXXXX")))
    {
    }

    bool IsValid() const { return FFolder.isValid(); }
    QString ErrorString() const { return FFolder.errorString(); }
    QString Path() const { return FFolder.path(); }
    QString File(const QString& name) const { return FFolder.filePath(name); }
    QStringList Files(const QStringList& filters = {}) const
    {
        QStringList names = QDir(FFolder.path()).entryList(filters, QDir::Files | QDir::Hidden, QDir::Name);
        for (QString& name : names)
            name = File(name);
        return names;
    }

private:
    QTemporaryDir FFolder;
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

} // namespace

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
    // A template never saved has no file name to travel under: said, not
    // silently left out.
    if (!content.Settings && !content.Shablon && !content.Data) {
        FUI.MsgBox(_("Ничего не выбрано для экспорта: архив не записан."));
        return false;
    }
    const bool shablonLeftOut = content.Shablon && FShablonFile.isEmpty();
    if (shablonLeftOut && !content.Settings && !content.Data) {
        FUI.ErrBox(_("Шаблон тавки ещё не сохранён в файл, экспортировать нечего. Сохраните шаблон и повторите экспорт."));
        return false;
    }
    const TWorkingFolder folder;
    if (!folder.IsValid()) {
        FUI.ErrBox(_("Не удалось записать архив %s: %s", {zipPath, folder.ErrorString()}));
        return false;
    }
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
        SaveAllShablonOnDataFile(folder.Path());
    }
    QString error;
    if (!AddFilesToZip(zipPath, folder.Files(), &error)) {
        FUI.ErrBox(_("Не удалось записать архив %s: %s", {zipPath, error}));
        return false;
    }
    QString done = _("Данные экспортированы в файл %s", {zipPath});
    if (shablonLeftOut)
        done += u'\n' + _("Шаблон тавки не включён в архив: он ещё не сохранён в файл.");
    FUI.MsgBox(done);
    return true;
}

bool TTavkaWorkspace::ImportParameterArchive(const QString& zipPath)
{
    const TWorkingFolder folder;
    if (!folder.IsValid()) {
        FUI.ErrBox(_("Не удалось прочитать архив %s: %s", {zipPath, folder.ErrorString()}));
        return false;
    }
    TZipExtraction extracted;
    QString error;
    // Everything is taken out and checked first: a damaged archive changes
    // nothing of the set-up. A large one is read off the window's thread.
    const bool read = FUI.RunLongWork(_("Импорт параметров"), [&](const TUserInterface::TWorkProgress& progress) {
        return ExtractZip(zipPath, folder.Path(), extracted, &error, TZipLimits(), progress);
    });
    if (!read) {
        FUI.ErrBox(_("Не удалось прочитать архив %s: %s", {zipPath, error}));
        return false;
    }
    QStringList skippedNames;
    for (const QString& skipped : extracted.Skipped) {
        AddToLog(QStringLiteral("Archive %1: entry skipped, %2").arg(zipPath, skipped));
        skippedNames.append(skipped.section(QStringLiteral(": "), 0, 0));
    }

    const bool hasSettings = extracted.Files.contains(kSettingsEntry);
    const bool hasData = extracted.Files.contains(kDataEntry);
    const QStringList templates = folder.Files({QStringLiteral("*.tv*")});
    auto refuse = [this, &zipPath](const QString& file, const QString& reason) {
        FUI.ErrBox(_("Архив %s не импортирован: файл %s не читается: %s", {zipPath, QFileInfo(file).fileName(), reason}));
        return false;
    };
    auto fail = [this, &zipPath](const QString& reason) {
        FUI.ErrBox(_("Архив %s не импортирован: %s", {zipPath, reason}));
        return false;
    };

    // Every file is read and checked before any is staged; the targets are
    // then replaced all together, or left as they were.
    const QDir program(FOptionProgram->ExePath());
    TFileReplacement replacement;
    QByteArray bytes;
    if (hasSettings) {
        if (!ReadWholeFile(folder.File(kSettingsEntry), bytes, &error) || !CheckSettings(bytes, &error))
            return refuse(kSettingsEntry, error);
        if (!replacement.Stage(FOptionProgram->GetTavkaFileSettings(), bytes, &error))
            return fail(error);
    }
    for (const QString& file : templates) {
        TParsedShablon parsed;
        if (!ReadWholeFile(file, bytes, &error) || !ParseShablonDocument(bytes, parsed, &error))
            return refuse(file, error);
        if (!replacement.Stage(program.filePath(QFileInfo(file).fileName()), bytes, &error))
            return fail(error);
    }
    if (hasData) {
        if (!ReadWholeFile(folder.File(kDataEntry), bytes, &error) || !CheckLabelDataBytes(bytes, &error))
            return refuse(kDataEntry, error);
        if (!replacement.Stage(program.filePath(kDataEntry), bytes, &error))
            return fail(error);
    }
    // New settings or data replace the table: its unsaved edits are
    // asked about before anything is put in place.
    if ((hasSettings || hasData) && !MayDropTableEdits())
        return false;
    if (!replacement.Commit(&error))
        return fail(error);

    // Each step reports its own failure; success is said only when all of
    // the set-up was taken.
    bool applied = true;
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
        applied = OpenShablonFile(program.filePath(QFileInfo(templates.front()).fileName()), true, true) && applied;
    if (hasData) {
        // (asked about above)
        ClearData();
        FDataFile.clear();
        applied = OpenDataFile(program.filePath(kDataEntry)) && applied;
    } else if (hasSettings && !previousData.isEmpty()) {
        OpenDataFile(previousData);
    }
    emit TableStateChanged();
    if (!applied)
        return false;
    QString done = _("Данные импортированы");
    if (!skippedNames.isEmpty())
        done += u'\n' + _("Пропущены записи архива, которые не являются файлами верхнего уровня: %s",
                          {skippedNames.join(QStringLiteral(", "))});
    FUI.MsgBox(done);
    return true;
}
