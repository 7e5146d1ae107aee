#include "param_list.h"

#include "calc_param.h"
#include "constant_param.h"
#include "data_param.h"
#include "param_column.h"
#include "../files/text_lines.h"

#include <algorithm>

namespace {

char16_t AsciiLower(char16_t ch)
{
    return (ch >= u'A' && ch <= u'Z') ? static_cast<char16_t>(ch + (u'a' - u'A')) : ch;
}

} // namespace

bool SameParamName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y && AsciiLower(x) != AsciiLower(y))
            return false;
    }
    return true;
}

TParamList::~TParamList()
{
    ClearAll();
}

TParamTag* TParamList::AddParam(std::unique_ptr<TParamTag> param)
{
    TParamTag* raw = param.get();
    raw->SetOwner(this);
    FItems.push_back(std::move(param));
    FTyped[raw->TypeParam()].push_back(raw);
    return raw;
}

void TParamList::RemoveTyped(TParamTag* param)
{
    auto& typed = FTyped[param->TypeParam()];
    typed.erase(std::remove(typed.begin(), typed.end(), param), typed.end());
}

void TParamList::DeleteParam(TParamTag* param)
{
    if (!param)
        return;
    RemoveTyped(param);
    auto found = std::find_if(FItems.begin(), FItems.end(),
                              [param](const auto& item) { return item.get() == param; });
    if (found != FItems.end())
        FItems.erase(found);
}

void TParamList::DeleteParamByName(const QString& name)
{
    DeleteParam(ParamByName(name));
}

TParamTag* TParamList::ParamByName(const QString& name) const
{
    for (const auto& item : FItems) {
        if (SameParamName(item->Name(), name))
            return item.get();
    }
    return nullptr;
}

void TParamList::ClearAll()
{
    for (auto& typed : FTyped)
        typed.clear();
    FItems.clear();
}

void TParamList::DeleteAllOfType(TTypeParam type)
{
    auto& typed = FTyped[type];
    // One pass over the main list instead of a search per parameter.
    FItems.erase(std::remove_if(FItems.begin(), FItems.end(),
                                [type](const auto& item) { return item->TypeParam() == type; }),
                 FItems.end());
    typed.clear();
}

void TParamList::ClearDataList()
{
    DeleteAllOfType(tpData);
}

void TParamList::ClearFixedList()
{
    DeleteAllOfType(tpFixed);
}

void TParamList::ClearStorageParams()
{
    DeleteAllOfType(tpConstant);
    DeleteAllOfType(tpComplex);
    DeleteAllOfType(tpCalculate);
}

int TParamList::GetDataRowCount() const
{
    const auto& data = DataList();
    if (data.empty())
        return 0;
    const TParamColumn* column = static_cast<const TDataParam*>(data.front())->Column();
    return column ? column->RecordCount() : 0;
}

QString TParamList::GetConstantParamAsText() const
{
    QStringList lines;
    for (const TParamTag* param : ConstantList())
        lines.append(param->Name() + u'=' + static_cast<const TConstantParam*>(param)->ConstValue());
    return JoinTextLines(lines);
}

void TParamList::SetConstantParamAsText(const QString& text)
{
    for (const QString& line : SplitTextLines(text)) {
        const qsizetype equals = line.indexOf(u'=');
        const QString name = equals < 0 ? QString() : line.left(equals);
        const QString value = equals < 0 ? QString() : line.mid(equals + 1);
        if (ParamByNameExists(name))
            continue;
        Add<TConstantParam>(name, value);
    }
}

void TParamList::RefreshCalcParamLinks()
{
    for (TParamTag* param : CalculateList())
        static_cast<TCalcParam*>(param)->RefreshParamLink();
}
