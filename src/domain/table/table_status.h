#pragma once

#include <QString>

#include <optional>

class TDataTable;

// Texts under the table and the parameter panel.
struct TTableFooter
{
    QString Sum;         // "Запись: n из m"
    QString CountParams; // "Всего параметров:k"
};

// The status line for the focused record (-1: none focused): its row
// position + 1, and the rows the view shows (group rows included) less the
// grouping columns.
TTableFooter RefreshFooter(const TDataTable& table, int focusedRecord);

// The record line after the view's filter changed: the focused record
// index + 1 and the number of rows shown.
QString FilterChangedFooter(const TDataTable& table, int focusedRecord);

// What the data actions may do in a given state.
struct TTableActionInput
{
    int RecordCount = 0;
    QString CopyBufferText;
    // The tag of the selected parameter panel entry, if one is selected.
    std::optional<int> SelectedPanelTag;
};

struct TTableActionState
{
    bool NewRecord = true;
    bool SaveToFile = false;
    bool DeleteRecord = false;
    bool CopyRecord = false;
    bool PasteRecord = false;
    bool DeleteDuplicate = false;
    bool ShowErrorData = false;
    bool EditData = false;
    bool DeleteParam = false;
    bool RenameParam = false;
};

TTableActionState GetTableActionState(const TTableActionInput& input);
