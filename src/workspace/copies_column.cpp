// The column the copies come from: "TAVCopies" of the file, a column of
// the person's own data by a common name, or the one the person or a host
// chose.

#include "tavka_workspace.h"

#include "domain/files/copies_columns.h"
#include "domain/files/program_options.h"
#include "domain/params/data_param.h"
#include "domain/params/param_list.h"
#include "domain/table/data_table.h"

namespace {

// Yields a column only for a data parameter whose column is stored and tagged ctData; any other
// name gives null.
TDataColumn* DataColumnOf(const TParamList& params, const QString& name)
{
    const TParamTag* param = params.ParamByName(name);
    if (!param || param->TypeParam() != tpData)
        return nullptr;
    auto* column = static_cast<TDataColumn*>(static_cast<const TDataParam*>(param)->Column());
    return column && column->IsStored() && column->Tag == ctData ? column : nullptr;
}

} // namespace

// The names come in the order of the parameters' data list.
QStringList TTavkaWorkspace::DataColumnNames() const
{
    QStringList names;
    for (const TParamTag* param : FParams->DataList())
        names.append(param->Name());
    return names;
}

// Returns an empty string when no copies source is set.
QString TTavkaWorkspace::CopiesColumn() const
{
    const TDataColumn* source = FTable->CopiesSource();
    return source ? source->Caption : QString();
}

bool TTavkaWorkspace::SetCopiesColumn(const QString& name, bool remember)
{
    TDataColumn* column = nullptr;
    // An empty name clears the copies source and succeeds.
    if (!name.isEmpty()) {
        column = DataColumnOf(*FParams, name);
        // Letter case aside, as the common names are found, when only one
        // column answers to it.
        if (!column) {
            QStringList same;
            for (const QString& known : DataColumnNames()) {
                if (known.compare(name, Qt::CaseInsensitive) == 0)
                    same.append(known);
            }
            // A name such as "copies" fails when both "Copies" and "COPIES" exist.
            if (same.size() == 1)
                column = DataColumnOf(*FParams, same.front());
        }
        // An unknown name leaves both the copies source and the stored options unchanged.
        if (!column)
            return false;
    }
    FTable->SetCopiesSource(column);
    if (remember)
        FOptionProgram->FCopiesColumns.Set(DataColumnNames(), FFileHasCopies, column ? column->Caption : QString());
    emit TableStateChanged();
    return true;
}

void TTavkaWorkspace::ChooseCopiesColumn(bool fileHasCopies)
{
    FFileHasCopies = fileHasCopies;
    const QStringList names = DataColumnNames();
    TDataColumn* column = nullptr;
    // A remembered choice wins, even an empty one meaning none; without one, the first common name
    // is used only when the file has no copies of its own.
    if (const std::optional<QString> chosen = FOptionProgram->FCopiesColumns.Find(names, fileHasCopies)) {
        column = chosen->isEmpty() ? nullptr : DataColumnOf(*FParams, *chosen);
    } else if (!fileHasCopies) {
        for (const QString& name : names) {
            if (IsCommonCopiesName(name)) {
                column = DataColumnOf(*FParams, name);
                break;
            }
        }
    }
    // Unlike SetCopiesColumn, this does not emit TableStateChanged; OpenDataFile and
    // OpenDataFileDBF emit it after calling here.
    FTable->SetCopiesSource(column);
}
