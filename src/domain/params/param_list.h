#pragma once

#include "param_tag.h"

#include <QHash>
#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace pugi { class xml_node; }

// The one list of every parameter the program knows. It owns its
// parameters (insertion order) and keeps five non-owning typed lists in the
// same relative order. Lookups by name take the first match.
class TParamList
{
public:
    TParamList() = default;
    ~TParamList();
    TParamList(const TParamList&) = delete;
    TParamList& operator=(const TParamList&) = delete;

    // Takes ownership, sets the owner, files it in its typed list. No check
    // for duplicate names.
    TParamTag* AddParam(std::unique_ptr<TParamTag> param);
    template <typename T, typename... Args>
    T* Add(Args&&... args)
    {
        return static_cast<T*>(AddParam(std::make_unique<T>(std::forward<Args>(args)...)));
    }

    // Removes and destroys the parameter.
    void DeleteParam(TParamTag* param);
    // Only the first parameter of that name goes.
    void DeleteParamByName(const QString& name);

    TParamTag* ParamByName(const QString& name) const;
    bool ParamByNameExists(const QString& name) const { return ParamByName(name) != nullptr; }

    void ClearAll();
    void ClearDataList();
    void ClearFixedList();
    // Constant, complex and calculated parameters go; data and fixed stay.
    void ClearStorageParams();

    int Count() const { return static_cast<int>(FItems.size()); }
    TParamTag* Item(int index) const { return FItems[static_cast<size_t>(index)].get(); }

    const std::vector<TParamTag*>& ConstantList() const { return TypedList(tpConstant); }
    const std::vector<TParamTag*>& ComplexList() const { return TypedList(tpComplex); }
    const std::vector<TParamTag*>& DataList() const { return TypedList(tpData); }
    const std::vector<TParamTag*>& CalculateList() const { return TypedList(tpCalculate); }
    const std::vector<TParamTag*>& FixedList() const { return TypedList(tpFixed); }
    const std::vector<TParamTag*>& TypedList(TTypeParam type) const { return FTyped[type]; }

    // The record index of the row being evaluated; callers walking rows set
    // it and put it back to 0 afterwards.
    int CurrentIndex() const { return FCurrentIndex; }
    void SetCurrentIndex(int index) { FCurrentIndex = index; }

    // Records of the table behind the first data parameter; 0 without data
    // parameters.
    int GetDataRowCount() const;

    // The constant parameters as "name=value" lines, each ended by CR LF.
    QString GetConstantParamAsText() const;
    // Adds a constant per line unless a parameter of that name exists.
    void SetConstantParamAsText(const QString& text);

    // Relinks the terms of every calculated parameter to the parameters
    // their names find now.
    void RefreshCalcParamLinks();

    // A parameter was renamed (TParamTag::SetName says so).
    void NameChanged(TParamTag* param, const QString& oldName);

    // Complex and calculated parameters as "ComplexParam" / "CalcParam"
    // children of a container element, and back (elements at any depth
    // below the container, in document order; nothing without a container).
    void SaveComplexParamToXML(pugi::xml_node& root) const;
    void SaveCalcParamToXML(pugi::xml_node& root) const;
    void LoadComplexParamFromXML(const pugi::xml_node& root);
    void LoadCalcParamFromXML(const pugi::xml_node& root);

private:
    void RemoveTyped(TParamTag* param);
    void DeleteAllOfType(TTypeParam type);
    void RebuildNameIndex();
    // The name no longer finds the parameter: the next one of that name,
    // if any, is found instead.
    void ForgetName(const TParamTag* param, const QString& name);

    std::vector<std::unique_ptr<TParamTag>> FItems;
    // The first parameter of each name by its lookup key (a data file's
    // header of tens of thousands of names is checked name by name).
    // Kept up to date by adding, removing and renaming.
    QHash<QString, TParamTag*> FByName;
    std::array<std::vector<TParamTag*>, 5> FTyped;
    int FCurrentIndex = 0;
};

// The lookup rule for parameter names: ASCII letters compare without regard
// to case, every other character (Cyrillic included) exactly; no trimming.
bool SameParamName(QStringView a, QStringView b);
// The name with its ASCII letters in lower case: two names are the same by
// that rule exactly when their keys are equal.
QString ParamNameKey(QStringView name);
