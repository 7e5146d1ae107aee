/*
 * Builds the footer texts under the data table and decides which data actions are enabled. It does
 * both as plain functions of the values passed in.
 */
#include "table_status.h"

#include "data_table.h"
#include "param_panel.h"
#include "../files/localization.h"

TTableFooter RefreshFooter(const TDataTable& table, int focusedRecord)
{
    // With no focused record the position is -1, so the line reads 0 of the shown row count.
    const int position = focusedRecord < 0 ? -1 : table.RowPosition(focusedRecord);
    // Records, not the rows of a grouping's headers.
    TTableFooter footer;
    footer.Sum = _("Запись: %d из %d", {position + 1, table.ShownRowCount()});
    footer.CountParams = _("Всего параметров:%d", {table.Panel().Count()});
    return footer;
}

QString FilterChangedFooter(const TDataTable& table, int focusedRecord)
{
    return _("Запись: %d из %d", {focusedRecord + 1, table.ShownRowCount()});
}

TTableActionState GetTableActionState(const TTableActionInput& input)
{
    TTableActionState state;
    // Record actions need at least one record. Pasting needs copy-buffer text that is not blank,
    // so a buffer of only spaces and tabs disables it.
    const bool hasRecords = input.RecordCount > 0;
    state.SaveToFile = hasRecords;
    state.DeleteRecord = hasRecords;
    state.CopyRecord = hasRecords;
    state.DeleteDuplicate = hasRecords;
    state.ShowErrorData = hasRecords;
    state.EditData = hasRecords;
    state.PasteRecord = !input.CopyBufferText.trimmed().isEmpty();
    state.NewRecord = true;
    // With no selection, or with a selected entry whose tag is negative, deleting and renaming are
    // disabled.
    const bool dataParamSelected = input.SelectedPanelTag && *input.SelectedPanelTag >= 0;
    state.DeleteParam = dataParamSelected;
    state.RenameParam = dataParamSelected;
    return state;
}
