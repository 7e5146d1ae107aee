// The columns of the parameter kinds: fixed columns, data columns and the
// computed columns of constant, complex and calculated parameters.

#include "data_table.h"

#include "param_panel.h"
#include "../files/localization.h"
#include "../params/complex_param.h"
#include "../params/data_param.h"
#include "../params/fixed_param.h"
#include "../params/param_list.h"

#include <algorithm>

namespace {

// A data parameter with this name reads the copies column instead of getting a column of its own.
const char kCopiesParamName[] = "TAVCopies";

// Apply takes these settings in order: value type, width, editing, visibility and customizability.
struct TColumnSetup
{
    TColumnValueType ValueType;
    int Width;
    bool Editing;
    bool Visible;
    bool Customizable;
};

void Apply(TDataColumn* column, const TColumnSetup& setup)
{
    column->ValueType = setup.ValueType;
    column->Width = setup.Width;
    column->Editing = setup.Editing;
    column->Visible = setup.Visible;
    column->Customizable = setup.Customizable;
}

} // namespace

void TDataTable::AddFixedColumns()
{
    // The fixed parameters are cleared here; AddFixedParams later binds "№" to the row number
    // column made below.
    FParams.ClearFixedList();

    // Print date and row number are computed columns with a display handler and a panel entry. The
    // copies and error columns are stored and get neither.
    FPrintDateColumn = CreateColumn(_("Дата печати"), ctFixed, false);
    Apply(FPrintDateColumn, {cvtString, 60, false, true, false});
    FPrintDateColumn->HasDisplayHandler = true;
    FPanel->Add(FPrintDateColumn->Caption, ctFixed);

    FCopies = CreateColumn(_("Копий"), ctFixed, true);
    Apply(FCopies, {cvtInteger, 30, true, true, false});

    // The error column has no caption and starts hidden.
    FErrorColumn = CreateColumn(QString(), ctFixed, true);
    Apply(FErrorColumn, {cvtString, 30, true, false, false});

    FLineNumberColumn = CreateColumn(_("№"), ctFixed, false);
    Apply(FLineNumberColumn, {cvtInteger, 30, true, true, false});
    FLineNumberColumn->HasDisplayHandler = true;
    FPanel->Add(FLineNumberColumn->Caption, ctFixed);

    emit ColumnsChanged();
}

// AddFixedColumns must run first, since this binds to FLineNumberColumn.
void TDataTable::AddFixedParams()
{
    FParams.Add<TFixedParam>(_("№"), FLineNumberColumn, fvtDataLineNumber);
}

void TDataTable::RetranslateFixedColumns()
{
    const std::pair<TDataColumn*, QString> fixed[] = {
        {FPrintDateColumn, _("Дата печати")}, {FCopies, _("Копий")}, {FLineNumberColumn, _("№")}};
    for (const auto& [column, caption] : fixed) {
        // Missing columns and columns whose caption is already current are skipped. Otherwise the
        // panel entry and any fixed parameter are renamed first, because both are matched by the
        // old caption.
        if (!column || column->Caption == caption)
            continue;
        FPanel->RenameEntry(column->Caption, ctFixed, caption);
        for (TParamTag* param : FParams.FixedList()) {
            if (param->Name() == column->Caption)
                param->SetName(caption);
        }
        column->Caption = caption;
    }
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount() - 1);
}

TDataParam* TDataTable::AddParam(const QString& name)
{
    // No column or panel entry is made for this name; the parameter reads FCopies.
    if (name == QLatin1String(kCopiesParamName))
        return FParams.Add<TDataParam>(name, FCopies);

    // Any other name gets a stored string column, a data panel entry and a data parameter bound to
    // that column.
    TDataColumn* column = CreateColumn(name, ctData, true);
    column->ValueType = cvtString;
    column->Customizable = true;
    FPanel->Add(name, ctData);
    return FParams.Add<TDataParam>(name, column);
}

void TDataTable::ClearData()
{
    // Records go first, then data panel entries, columns and parameters. The variables are then
    // announced without the data parameters.
    ClearRecords();
    FPanel->DeleteListItemByTag(ctData);
    DeleteColumtnByTag(ctData);
    FParams.ClearDataList();
    RefreshTavkaVariable();
    // Nothing of the person's is left to keep.
    SetModified(false);
}

void TDataTable::RefreshConstatntParamList(const QString& constantText, bool refresh)
{
    const std::vector<TParamTag*> constants = FParams.ConstantList();
    // Constants are deleted from last to first, and the list is refilled from the text before
    // their columns are rebuilt.
    for (auto param = constants.rbegin(); param != constants.rend(); ++param)
        FParams.DeleteParam(*param);
    FParams.SetConstantParamAsText(constantText);
    RebuildComputedColumns(ctConstant, refresh);
}

void TDataTable::RefreshComplexParamList(bool refresh)
{
    RebuildComputedColumns(ctComplex, refresh);
}

void TDataTable::RefreshCalcParamList(bool refresh)
{
    RebuildComputedColumns(ctCalculate, refresh);
}

void TDataTable::AddStoredParamColumns()
{
    // fromSettings is true here, which makes the constant columns start hidden.
    for (int tag : {ctConstant, ctComplex, ctCalculate})
        RebuildComputedColumns(tag, false, true);
}

void TDataTable::RebuildComputedColumns(int tag, bool refresh, bool fromSettings)
{
    // Any tag other than constant or complex is treated as calculated.
    const TTypeParam kind = tag == ctConstant ? tpConstant : (tag == ctComplex ? tpComplex : tpCalculate);
    // Old columns and panel entries of the kind go first; then each parameter, in list order, gets
    // one column and one entry.
    DeleteColumtnByTag(tag);
    FPanel->DeleteListItemByTag(tag);
    for (TParamTag* param : FParams.TypedList(kind)) {
        TDataColumn* column = CreateColumn(param->Name(), tag, false);
        column->HasDisplayHandler = true;
        column->Editing = false;
        // The width is 6 per character of the name, capped at 2000, so a 10-character name gives
        // 60.
        column->Width = static_cast<int>(std::clamp<qsizetype>(6 * param->Name().size(), 0, 2000));
        if (tag == ctConstant) {
            column->ValueType = cvtString;
            // Constants read with the settings start hidden; those the
            // constant dialog made are shown and stay out of the column
            // customization.
            column->Visible = !fromSettings;
            column->Customizable = fromSettings;
        } else {
            // Complex and calculated columns keep the parameter pointer, which DisplayText uses
            // for calculated ones.
            column->LinkedParam = param;
        }
        if (tag == ctComplex) {
            // A length that is not a number leaves the grid's width; the
            // value itself reports the error when it is asked for.
            const std::optional<int> length = static_cast<TComplexParam*>(param)->TryFullLength();
            // A full length of 20 gives width 120, and an unknown length gives the default 64.
            column->Width = length ? static_cast<int>(std::clamp(6LL * *length, 0LL, 2000LL)) : kDefaultColumnWidth;
        }
        FPanel->Add(param->Name(), tag);
    }
    // Visible columns of the kind move behind the data columns.
    ReSortColumns();
    emit ColumnsChanged();
    // With refresh set, the calculated links are refreshed and VariablesChanged tells listeners
    // the panel changed.
    if (refresh)
        RefreshTavkaVariable();
}

void TDataTable::RefreshTavkaVariable()
{
    FParams.RefreshCalcParamLinks();
    emit VariablesChanged();
}
