// The parameter panel's actions: adding, renaming and deleting data
// parameters, and the constant parameters of their dialog.

#include "tavka_workspace.h"

#include "user_interface.h"
#include "domain/files/localization.h"
#include "domain/params/calc_param.h"
#include "domain/params/complex_param.h"
#include "domain/params/data_param.h"
#include "domain/params/param_list.h"
#include "domain/table/data_table.h"
#include "domain/table/param_panel.h"

// An empty name is refused without a message. A name taken by a parameter of any kind is refused
// with one. The column gets width 60 and editing only when both the parameter and a column of that
// name came back. Afterwards the columns are sorted again, the variables are refreshed and the
// table is marked modified.
bool TTavkaWorkspace::AddDataParam(const QString& name)
{
    if (name.isEmpty())
        return false;
    if (FParams->ParamByNameExists(name)) {
        FUI.ErrBox(_("Параметр с таким именем уже существует"));
        return false;
    }
    TDataParam* param = FTable->AddParam(name);
    if (TDataColumn* column = FTable->FindColumnByName(name); column && param) {
        column->Width = 60;
        column->Editing = true;
    }
    FTable->ReSortColumns();
    FTable->RefreshTavkaVariable();
    FTable->SetModified(true);
    emit TableStateChanged();
    return true;
}

// The new name is checked before the old parameter is looked up, so renaming a parameter to its
// own name is refused as a duplicate. Only data parameters are renamed. The column is found by the
// old name because its caption still carries it.
bool TTavkaWorkspace::RenameDataParam(const QString& name, const QString& newName)
{
    if (newName.isEmpty())
        return false;
    if (FParams->ParamByNameExists(newName)) {
        FUI.ErrBox(_("Параметр с таким именем уже существует"));
        return false;
    }
    TParamTag* param = FParams->ParamByName(name);
    if (!param || param->TypeParam() != tpData)
        return false;
    param->SetName(newName);
    if (TDataColumn* column = FTable->FindColumnByName(name))
        FTable->SetColumnCaption(column, newName);
    FTable->Panel().RenameEntry(name, ctData, newName);
    FTable->RefreshTavkaVariable();
    FTable->SetModified(true);
    emit TableStateChanged();
    return true;
}

bool TTavkaWorkspace::ActionDelParamExecute(const QString& name)
{
    // A null name means nothing is selected. An empty but non-null name goes on to the
    // confirmation.
    if (name.isNull()) {
        FUI.ErrBox(_("Выберите параметр для удаления"));
        return false;
    }
    if (!FUI.MsgDlgYesNo(_("Вы действительно хотите удалить параметр %s?", {name})))
        return false;
    DeleteDataParam(name);
    return true;
}

void TTavkaWorkspace::DeleteDataParam(const QString& name)
{
    TParamTag* param = FParams->ParamByName(name);
    if (!param)
        return;
    // The panel entry and the column go before the parameter itself, so nothing is left pointing
    // at the deleted parameter. The parameter's kind is not checked here.
    FTable->Panel().RemoveEntry(name, ctData);
    if (TDataColumn* column = FTable->FindColumnByName(name))
        FTable->DeleteColumn(column);
    FParams->DeleteParam(param);
    FTable->RefreshTavkaVariable();
    FTable->SetModified(true);
    emit TableStateChanged();
}

void TTavkaWorkspace::ApplyConstantParams(const QString& text)
{
    FTable->RefreshConstatntParamList(text, true);
    emit TableStateChanged();
}

namespace {

// Replaces the parameters of one kind by copies of a working list. The
// columns that link to the old parameters go first, while those still
// exist: nothing can ask a removed parameter for a value.
template <typename T>
void ReplaceParams(TParamList& params, TDataTable& table, TTypeParam kind, int tag,
                   const std::vector<std::unique_ptr<T>>& working)
{
    table.DeleteColumtnByTag(tag);
    // The list is copied before deleting, so removing parameters does not disturb the vector being
    // walked.
    const std::vector<TParamTag*> old = params.TypedList(kind);
    for (auto param = old.rbegin(); param != old.rend(); ++param)
        params.DeleteParam(*param);
    for (const auto& param : working) {
        // Each working parameter is copied, and the caller keeps ownership of its list.
        auto copy = std::make_unique<T>();
        copy->CopyProperty(*param);
        params.AddParam(std::move(copy));
    }
    // Links are refreshed only after every copy is added, so a calculated parameter can resolve
    // one that came later in the list.
    params.RefreshCalcParamLinks();
}

} // namespace

void TTavkaWorkspace::ApplyCalcParams(const std::vector<std::unique_ptr<TCalcParam>>& params)
{
    ReplaceParams(*FParams, *FTable, tpCalculate, ctCalculate, params);
    FTable->RefreshCalcParamList(true);
    emit TableStateChanged();
}

void TTavkaWorkspace::ApplyComplexParams(const std::vector<std::unique_ptr<TComplexParam>>& params)
{
    ReplaceParams(*FParams, *FTable, tpComplex, ctComplex, params);
    FTable->RefreshComplexParamList(true);
    emit TableStateChanged();
}
