// The parameter panel's actions: adding, renaming and deleting data
// parameters, and the constant parameters of their dialog.

#include "tavka_workspace.h"

#include "user_interface.h"
#include "domain/files/localization.h"
#include "domain/params/data_param.h"
#include "domain/params/param_list.h"
#include "domain/table/data_table.h"
#include "domain/table/param_panel.h"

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
    emit TableStateChanged();
    return true;
}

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
    emit TableStateChanged();
    return true;
}

bool TTavkaWorkspace::ActionDelParamExecute(const QString& name)
{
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
    FTable->Panel().RemoveEntry(name, ctData);
    if (TDataColumn* column = FTable->FindColumnByName(name))
        FTable->DeleteColumn(column);
    FParams->DeleteParam(param);
    FTable->RefreshTavkaVariable();
    emit TableStateChanged();
}

void TTavkaWorkspace::ApplyConstantParams(const QString& text)
{
    FTable->RefreshConstatntParamList(text, true);
    emit TableStateChanged();
}
