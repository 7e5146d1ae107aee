/*
 * Holds the editing session: the options, the parameter list, and the data table built on that
 * list, along with the user interface used for questions and messages. Record operations change
 * the table, set its modified flag only when rows actually changed, and emit TableStateChanged so
 * views refresh. Copied rows wait in FBufferRecord until one paste uses them up. RunOperation
 * turns any exception from an operation into a reported message. RunPersonsAction runs an action
 * with silent mode off.
 */
#include "tavka_workspace.h"

#include "user_interface.h"
#include "domain/common/system_locale.h"
#include "domain/files/localization.h"
#include "domain/files/program_options.h"
#include "domain/params/fixed_param.h"
#include "domain/params/param_text.h"
#include "domain/params/param_list.h"
#include "domain/table/data_table.h"
#include "domain/table/table_status.h"
#include "journal/print_journal.h"
#include "layout/layout_objects.h"

#include <QDate>
#include <QScopeGuard>
#include <QFileInfo>

#include <exception>
#include <utility>
#include <new>

TTavkaWorkspace::TTavkaWorkspace(TUserInterface& ui, QObject* parent)
    : QObject(parent)
    , FUI(ui)
    , FOptionProgram(std::make_unique<TOprionProgram>())
    , FParams(std::make_unique<TParamList>())
    , FTable(std::make_unique<TDataTable>(*FParams))
{
    NewShablon();
    // The path is the executable directory plus the simulator name and the platform suffix.
    // FCuttingSimulatorApp is set only when that path is an existing regular file.
    const QString simulator = FOptionProgram->ExePath() + QStringLiteral("CuttingSimulator") + QStringLiteral(TAVKA_EXE_SUFFIX);
    if (QFileInfo(simulator).isFile())
        FCuttingSimulatorApp = simulator;
}

TTavkaWorkspace::~TTavkaWorkspace() = default;

int TTavkaWorkspace::NewRecord()
{
    const int record = FTable->AppendRecord();
    FTable->SetModified(true);
    emit TableStateChanged();
    return record;
}

void TTavkaWorkspace::CopyRecords(const std::vector<int>& selectedRecords)
{
    FBufferRecord = FTable->CopyRecords(selectedRecords);
    emit TableStateChanged();
}

std::vector<int> TTavkaWorkspace::PasteRecords(int focusedRecord)
{
    std::vector<int> pasted;
    {
        // The buffer is emptied also when the paste fails part-way.
        struct TClearBuffer
        {
            QStringList& Buffer;
            ~TClearBuffer() { Buffer.clear(); }
        } clearBuffer{FBufferRecord};
        // The guard's destructor clears the buffer even if PasteRecords throws, so each copy can
        // be pasted at most once.
        pasted = FTable->PasteRecords(FBufferRecord, focusedRecord);
    }
    if (!pasted.empty())
        FTable->SetModified(true);
    emit TableStateChanged();
    return pasted;
}

bool TTavkaWorkspace::DeleteRecords(const std::vector<int>& selectedRecords)
{
    // If the person answers no, nothing changes and false is returned.
    if (!FUI.MsgDlgYesNo(_("Вы действительно хотите удалить выделенные записи?")))
        return false;
    FTable->DeleteRecords(selectedRecords);
    // An empty selection leaves the modified flag as it was.
    if (!selectedRecords.empty())
        FTable->SetModified(true);
    emit TableStateChanged();
    return true;
}

bool TTavkaWorkspace::ClearAllData()
{
    if (!FUI.MsgDlgYesNo(_("Вы действительно хотите удалить все записи ?")))
        return false;
    ClearData();
    emit TableStateChanged();
    return true;
}

// Asks nothing and emits no signal; callers do that. The copy buffer is emptied together with the
// table.
void TTavkaWorkspace::ClearData()
{
    FBufferRecord.clear();
    FTable->ClearData();
}

void TTavkaWorkspace::DeleteDuplicates()
{
    const int records = FTable->RecordCount();
    FTable->RemoveDuplicates();
    // The record counts are compared, so the table is marked modified only if some duplicate was
    // actually removed.
    if (FTable->RecordCount() != records)
        FTable->SetModified(true);
    emit TableStateChanged();
}

TTableActionState TTavkaWorkspace::TableActions(const std::optional<int>& selectedPanelTag) const
{
    // The buffer is joined with no separator, so it yields an empty string exactly when every
    // copied row is empty or nothing is buffered.
    return GetTableActionState({FTable->RecordCount(), FBufferRecord.join(QString()), selectedPanelTag});
}

TTableFooter TTavkaWorkspace::Footer(int focusedRecord) const
{
    return RefreshFooter(*FTable, focusedRecord);
}

bool TTavkaWorkspace::RunOperation(const std::function<void()>& operation)
{
    QString message;
    try {
        operation();
        return true;
    } catch (const TConvertError& error) {
        message = error.Message();
    } catch (const std::bad_alloc&) {
        message = _("Недостаточно памяти для выполнения операции");
    } catch (const std::exception& error) {
        message = _("Операция прервана из-за ошибки: %s", {QString::fromLocal8Bit(error.what())});
    } catch (...) {
        message = _("Операция прервана из-за непредвиденной ошибки");
    }
    ReportProblem(message);
    // The signal is sent even on failure, because the operation may have changed the table before
    // it threw.
    emit TableStateChanged();
    return false;
}

bool TTavkaWorkspace::RunPersonsAction(const std::function<void()>& action)
{
    // The previous value is saved and silent mode is cleared while the action runs. Afterwards,
    // the guard ORs the saved value with whatever is set by then.
    const bool silent = std::exchange(FSilentMode, false);
    // A host's text that ran meanwhile (under a modal dialog of the
    // action) may have set silent mode: it stays set.
    const auto restore = qScopeGuard([&] { FSilentMode = FSilentMode || silent; });
    return RunOperation(action);
}

void TTavkaWorkspace::SetFocusedRecord(int record)
{
    // An unchanged record emits no signal.
    if (FFocusedRecord == record)
        return;
    FFocusedRecord = record;
    emit FocusedRecordChanged(record);
}

bool TTavkaWorkspace::RecordValue(int record, const QString& name, QString& value) const
{
    // The print date is today's short date for any record number, even one outside the table.
    if (IsPrintDateName(name)) {
        value = TSystemLocale::ShortDate(QDate::currentDate());
        return true;
    }
    // The three-character prefix is stripped before lookup. For example, "TV:Color" looks up
    // "Color" and returns its translated value.
    const bool translated = name.startsWith(QLatin1String("TV:"));
    const TParamTag* param = FParams->ParamByName(translated ? name.mid(3) : name);
    if (!param || record < 0 || record >= FTable->RecordCount())
        return false;
    // Although this method is const, it moves the parameter list's current index to the record,
    // and that change remains after the call returns.
    FParams->SetCurrentIndex(record);
    value = translated ? param->GetValueTranslate() : param->GetValue();
    return true;
}
