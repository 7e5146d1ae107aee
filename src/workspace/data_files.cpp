// Label data files, text and dBase III import, the standard parameters of
// the cutting module.

#include "tavka_workspace.h"

#include "user_interface.h"
#include "domain/common/atomic_file.h"
#include "domain/files/dbase_reader.h"
#include "domain/files/label_data_file.h"
#include "domain/files/localization.h"
#include "domain/files/sheet_file.h"
#include "domain/files/log.h"
#include "domain/files/program_options.h"
#include "domain/params/data_param.h"
#include "domain/params/param_list.h"
#include "domain/params/param_text.h"
#include "domain/table/bulk_column_writer.h"
#include "domain/table/data_table.h"
#include "domain/table/standard_cutting_params.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <numeric>

namespace {

// Holds the table in a data update with computed columns switched off for
// the length of a load, whatever way the load ends.
class TLoadScope
{
public:
    explicit TLoadScope(TDataTable& table)
        : FTable(table)
    {
        FTable.SetUpdatingControls(true);
        FTable.BeginDataUpdate();
    }
    ~TLoadScope()
    {
        FTable.EndDataUpdate();
        FTable.RefreshTavkaVariable();
        FTable.SetUpdatingControls(false);
    }

private:
    TDataTable& FTable;
};

// A data file that is not where a host said: try it below the print-data
// default folder, relative to the program folder.
QString FallbackDataFilePath(const QString& path, const TOprionProgram& options)
{
    QString relative = path;
    relative.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    relative.replace(QStringLiteral("//"), QStringLiteral("/"));
    const QString programFolder = options.ExePath();
    const qsizetype at = programFolder.isEmpty() ? -1 : relative.indexOf(programFolder);
    if (at >= 0)
        relative.remove(0, at + programFolder.size());
    const QString folder = options.FPrintDataDefaultFolder;
    return folder.isEmpty() ? relative : QDir(folder).filePath(relative);
}

} // namespace

bool TTavkaWorkspace::OpenDataFile(const QString& requestedPath)
{
    QString path = requestedPath;
    if (!QFileInfo::exists(path)) {
        AddToLog(QStringLiteral("Data file not found: ") + path);
        const QString fallback = FallbackDataFilePath(path, *FOptionProgram);
        if (FOptionProgram->FPrintDataDefaultFolder.isEmpty() || !QFileInfo::exists(fallback)) {
            AddToLog(QStringLiteral("Data file not found: ") + fallback);
            return false;
        }
        path = fallback;
    }
    // The file already in the table is not read again (a host names it with
    // every print); once the table was emptied, it is.
    if (path == FDataFile && FTable->RecordCount() > 0 && !FReloadRequested)
        return true;
    FReloadRequested = false;
    if (!MayDropTableEdits())
        return false;

    // The file is read before anything changes: a file that cannot be read
    // leaves the table and the current data file as they were.
    QByteArray bytes;
    QString error;
    if (IsSheetFile(path) || IsTextFile(path)) {
        bool cancelled = false;
        if (!ReadSheetFile(path, bytes, &error, &cancelled)) {
            if (!cancelled)
                ReportProblem(_("Не удалось прочитать файл данных %s: %s", {path, error}));
            return false;
        }
    } else if (!ReadWholeFile(path, bytes, &error)) {
        ReportProblem(_("Не удалось прочитать файл данных %s: %s", {path, error}));
        return false;
    }
    if (!CheckLabelDataBytes(bytes, &error)) {
        ReportProblem(_("Не удалось прочитать файл данных %s: %s", {path, error}));
        return false;
    }

    FDataFile = path;
    const QString pictures = PictureFolder();
    QString pictureError;
    if (FEmbededImageList.Count() > 0 && !FEmbededImageList.SaveImages(pictures, &pictureError))
        ReportProblem(_("Не удалось записать рисунки шаблона в папку %s: %s", {pictures, pictureError}));
    SetPictureViewParam();
    ClearData();
    TLabelDataRead read;
    {
        TLoadScope scope(*FTable);
        read = ReadLabelData(*FTable, bytes);
    }
    ChooseCopiesColumn(read.HasCopies);
    emit TableStateChanged();
    return true;
}

bool TTavkaWorkspace::ReloadDataFile(const QString& path)
{
    FReloadRequested = true;
    const bool loaded = OpenDataFile(path);
    FReloadRequested = false;
    return loaded;
}

bool TTavkaWorkspace::SaveTavkaDataToFile(const QString& path)
{
    QString error;
    if (WriteFileAtomically(path, LabelDataFileBytes(*FTable), &error)) {
        // The edits are kept once the file holds every record.
        if (FTable->ShownRowCount() == FTable->RecordCount())
            FTable->SetModified(false);
        return true;
    }
    FUI.ErrBox(_("Не удалось сохранить файл данных %s: %s", {path, error}));
    return false;
}

bool TTavkaWorkspace::SaveAllRecords(const QString& path)
{
    QString error;
    if (WriteFileAtomically(path, LabelDataFileBytes(*FTable, true), &error)) {
        FTable->SetModified(false);
        return true;
    }
    FUI.ErrBox(_("Не удалось сохранить файл данных %s: %s", {path, error}));
    return false;
}

bool TTavkaWorkspace::MayDropTableEdits()
{
    if (!FTable->Modified() || !FInteractive)
        return true;
    switch (FUI.MsgDlgYesNoCancel(_("Данные изменены. Сохранить в файл?"))) {
    case TUserInterface::ynYes: {
        // Only the program's own kind of file is written over: a
        // spreadsheet, a CSV or a text file of another program is not.
        QString path = FDataFile;
        if (path.isEmpty() || QFileInfo(path).suffix().compare(QLatin1String("tav"), Qt::CaseInsensitive) != 0) {
            // Proposed: a label data file beside the one the data came from.
            TFileDialogRequest request = GetParamByType(tfData);
            if (!path.isEmpty())
                request.ProposedFile = QFileInfo(path).absolutePath() + u'/' + QFileInfo(path).completeBaseName() +
                                       QStringLiteral(".tav");
            path = FUI.SaveFileName(request);
        }
        return !path.isEmpty() && SaveAllRecords(path);
    }
    case TUserInterface::ynNo:
        return true;
    case TUserInterface::ynCancel:
        break;
    }
    return false;
}

bool TTavkaWorkspace::OpenDataFileDBF(const QString& path)
{
    if (!QFileInfo::exists(path) || path == FDataFile || !MayDropTableEdits())
        return false;
    FDataFile = path;
    ClearData();

    // Messages wait until the table is out of its update.
    QString failure;
    {
        TLoadScope scope(*FTable);
        TDbfIII reader;
        QString error;
        if (reader.LoadFromFile(path, &error) == TDbfIII::lrDamaged)
            failure = _("Не удалось прочитать файл данных %s: %s", {path, error});

        // Each field feeds the data parameter its name finds, if any.
        for (const TDeskriptor& field : reader.SpDeskriptor) {
            if (!FParams->ParamByNameExists(field.Name))
                FTable->AddParam(field.Name);
        }
        struct TFieldTarget
        {
            const TDeskriptor* Field;
            std::unique_ptr<TBulkColumnWriter> Writer;
            QString (*Text)(QByteArrayView);
        };
        std::vector<TFieldTarget> targets;
        for (const TDeskriptor& field : reader.SpDeskriptor) {
            TParamTag* param = FParams->ParamByName(field.Name);
            if (!param || param->TypeParam() != tpData)
                continue;
            auto* column = static_cast<TDataColumn*>(static_cast<TDataParam*>(param)->Column());
            if (!column || !column->IsStored())
                continue;
            QString (*text)(QByteArrayView) = nullptr;
            switch (field.Tip) {
            case 'C': text = DbfCharText; break;
            case 'D': text = DbfDateText; break;
            case 'L': text = DbfLogicalText; break;
            case 'N': text = DbfNumericText; break;
            default: break;
            }
            targets.push_back({&field, std::make_unique<TBulkColumnWriter>(column), text});
        }

        const int records = reader.FCount();
        FTable->AppendRecords(records);
        for (int r = 0; r < records && failure.isEmpty(); ++r) {
            for (TFieldTarget& target : targets) {
                if (!target.Text)
                    continue;
                try {
                    target.Writer->Set(r, reader.FieldBytes(*target.Field, r), target.Text);
                } catch (const TConvertError& conversion) {
                    // The import stops here; the records before this one stay.
                    std::vector<int> rest(static_cast<size_t>(records - r));
                    std::iota(rest.begin(), rest.end(), r);
                    FTable->DeleteRecords(rest);
                    failure = _("Не удалось прочитать файл данных %s: поле %s записи %d: %s",
                                {path, target.Field->Name, r + 1, conversion.Message()});
                    break;
                }
            }
        }

        FParams->DeleteParamByName(QStringLiteral("TAVCopies"));
        for (int i = 0; i < FTable->ColumnCount(); ++i)
            FTable->Column(i)->Width = 8 * static_cast<int>(FTable->Column(i)->Caption.size());
        FParams->RefreshCalcParamLinks();
        FTable->ReSortColumns();
    }
    ChooseCopiesColumn(false);
    if (!failure.isEmpty())
        FUI.ErrBox(failure);
    emit TableStateChanged();
    return failure.isEmpty();
}

void TTavkaWorkspace::LoadStandartCuttingParam()
{
    ClearData();
    for (const QString& name : StandardCuttingParamNames())
        FTable->AddParam(_(name));
    ChooseCopiesColumn(false);
}

void TTavkaWorkspace::AskStandartCuttingParam()
{
    // The standard parameters replace the table's columns: records there
    // are gone with them, and the question says so.
    QString question = _("Загрузить стандартные параметры модуля ТОРЕЛ-Раскрой?");
    if (const int records = FTable->RecordCount(); records > 0)
        question += u'\n' + _("Записи таблицы (%d) будут удалены.", {records});
    // With records to lose, Enter keeps them.
    if ((FTable->RecordCount() > 0 ? FUI.MsgDlgYesNoDefaultNo(question) : FUI.MsgDlgYesNo(question)) && MayDropTableEdits())
        LoadStandartCuttingParam();
    FTable->RefreshTavkaVariable();
    emit TableStateChanged();
}

void TTavkaWorkspace::ActionLoadDataFromFileExecute()
{
    const QString path = FUI.OpenFileName(GetOpenDataFileParam());
    if (!path.isEmpty())
        ReloadDataFile(path);
}

void TTavkaWorkspace::ActionLoadFromTXTExecute()
{
    const QString path = FUI.OpenFileName(GetParamByType(tfTxt));
    if (!path.isEmpty())
        ReloadDataFile(path);
}

void TTavkaWorkspace::ActionLoadFromSheetExecute()
{
    const QString path = FUI.OpenFileName(GetParamByType(tfSheet));
    if (!path.isEmpty())
        ReloadDataFile(path);
}

void TTavkaWorkspace::ActionLoadFromCSVExecute()
{
    const QString path = FUI.OpenFileName(GetParamByType(tfCsv));
    if (!path.isEmpty())
        ReloadDataFile(path);
}

void TTavkaWorkspace::ActionLoadFromDBFExecute()
{
    const QString path = FUI.OpenFileName(GetParamByType(tfDbf));
    if (!path.isEmpty())
        OpenDataFileDBF(path);
}

void TTavkaWorkspace::ActionSaveDataToFileExecute()
{
    const QString path = FUI.SaveFileName(GetParamByType(tfData));
    if (!path.isEmpty())
        SaveTavkaDataToFile(path);
}
