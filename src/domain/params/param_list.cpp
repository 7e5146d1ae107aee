/*
 * Keeps three views of one set of parameters consistent: the owning vector in insertion order,
 * five per-type pointer lists, and a hash from each name's key to the earliest parameter of that
 * name. Adding, deleting, renaming and clearing by type each update all three. The typed lists and
 * the hash hold raw pointers into the owning vector, so DeleteParam removes the parameter from
 * them before erasing, and thereby destroying, the owner.
 */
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
    // Only A–Z is folded, by adding 32: 'Q' becomes 'q'; Cyrillic and all other characters pass
    // unchanged.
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
        // Code units match when equal or equal after folding A–Z, so 'Name' matches 'NAME' but
        // Cyrillic 'Я' does not match 'я'.
        if (x != y && AsciiLower(x) != AsciiLower(y))
            return false;
    }
    return true;
}

QString ParamNameKey(QStringView name)
{
    QString key = name.toString();
    for (QChar& ch : key)
        ch = QChar(AsciiLower(ch.unicode()));
    return key;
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
    // Earlier parameters of the same name keep being the one found.
    const QString key = ParamNameKey(raw->Name());
    if (!FByName.contains(key))
        FByName.insert(key, raw);
    return raw;
}

void TParamList::RebuildNameIndex()
{
    // Walking FItems in order lets the first parameter of each key win, the same rule AddParam
    // keeps.
    FByName.clear();
    FByName.reserve(static_cast<qsizetype>(FItems.size()));
    for (const auto& item : FItems) {
        const QString key = ParamNameKey(item->Name());
        if (!FByName.contains(key))
            FByName.insert(key, item.get());
    }
}

void TParamList::ForgetName(const TParamTag* param, const QString& name)
{
    const auto found = FByName.find(ParamNameKey(name));
    // Only an index entry pointing at this very parameter is released; if an earlier namesake
    // holds the key, nothing changes.
    if (found == FByName.end() || found.value() != param)
        return;
    // The next remaining parameter in list order with that name takes the key; deleting the first
    // of two 'Price' entries makes the second one found.
    for (const auto& item : FItems) {
        if (item.get() != param && SameParamName(item->Name(), name)) {
            found.value() = item.get();
            return;
        }
    }
    FByName.erase(found);
}

void TParamList::NameChanged(TParamTag* param, const QString& oldName)
{
    // A parameter not (yet) in the list is not found by any name.
    const auto listed = std::find_if(FItems.begin(), FItems.end(), [param](const auto& item) { return item.get() == param; });
    if (listed == FItems.end())
        return;
    // The old key is released first, so a rename between case variants ('Price' to 'PRICE')
    // reaches the insert or compare below with the key freed or handed on.
    ForgetName(param, oldName);
    const QString key = ParamNameKey(param->Name());
    const auto found = FByName.find(key);
    if (found == FByName.end()) {
        FByName.insert(key, param);
        return;
    }
    // Of two parameters of one name the earlier one is found.
    for (auto item = FItems.begin(); item != listed; ++item) {
        if (item->get() == found.value())
            return;
    }
    found.value() = param;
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
    // The typed list and name index drop the pointer while the object is still alive; erasing from
    // FItems then destroys it.
    RemoveTyped(param);
    ForgetName(param, param->Name());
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
    return FByName.value(ParamNameKey(name), nullptr);
}

void TParamList::ClearAll()
{
    for (auto& typed : FTyped)
        typed.clear();
    FItems.clear();
    FByName.clear();
}

void TParamList::DeleteAllOfType(TTypeParam type)
{
    auto& typed = FTyped[type];
    // One pass over the main list instead of a search per parameter.
    FItems.erase(std::remove_if(FItems.begin(), FItems.end(),
                                [type](const auto& item) { return item->TypeParam() == type; }),
                 FItems.end());
    typed.clear();
    // The whole index is rebuilt because a removed parameter may have held a key that a surviving
    // parameter of another type must now hold.
    RebuildNameIndex();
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
    // The record count comes from the first data parameter's column only.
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
        // Text after the first '=' is the value, so 'a=b=c' gives name 'a' and value 'b=c'; a line
        // without '=' gives an empty name and value.
        const QString name = equals < 0 ? QString() : line.left(equals);
        const QString value = equals < 0 ? QString() : line.mid(equals + 1);
        // An existing parameter of any type wins, and within one text only the first line of a
        // name is added, so reloading the same text adds nothing.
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
