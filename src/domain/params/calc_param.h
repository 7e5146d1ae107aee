#pragma once

#include "param_tag.h"

#include <memory>
#include <variant>
#include <vector>

namespace pugi { class xml_node; }

enum TBooleanOperation { boAnd, boOr };
enum TConditionOperation {
    coEqually, coNoEqually, coLess, coLessOrEqually, coMore, coMoreOrEqually, coSubString,
};

// One term of a condition: the tested parameter, the operator, the
// constant (a number or a text) and how it joins the terms before it.
class TItemCondition
{
public:
    TBooleanOperation BoolOperation = boAnd;
    QString ParamName;
    TParamTag* Param = nullptr; // not owned
    TConditionOperation Operation = coEqually;
    std::variant<double, QString> Value = QString();

    // The truth of the term in a row; Index -1 is the current row.
    bool Calc(int Index) const;
    void Assign(const TItemCondition& other) { *this = other; }
};

// The terms of a condition in text order; evaluated strictly left to right
// without precedence, skipping terms that cannot change the result.
class TConditionList
{
public:
    bool Calc(int Index) const;

    int Count() const { return static_cast<int>(FItems.size()); }
    TItemCondition& Item(int index) { return *FItems[static_cast<size_t>(index)]; }
    const TItemCondition& Item(int index) const { return *FItems[static_cast<size_t>(index)]; }
    TItemCondition& Add();
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TItemCondition>> FItems;
};

// A parameter that shows one of two texts depending on a condition over
// other parameters of the same row, e.g. ([Материал] = ДСП) or ([Толщина] >= 16).
class TCalcParam : public TParamTag
{
public:
    explicit TCalcParam(QString name = QString());

    const QString& Condition() const { return FCondition; }
    // Stores the text and parses it into terms at once.
    void SetCondition(const QString& condition);
    const QString& TrueValue() const { return FTrueValue; }
    void SetTrueValue(const QString& value) { FTrueValue = value; }
    const QString& FalseValue() const { return FFalseValue; }
    void SetFalseValue(const QString& value) { FFalseValue = value; }
    const TConditionList& Conditions() const { return FConditions; }

    // Links every term to the parameter its name finds in the owner list.
    void RefreshParamLink();
    // Becomes a copy of another calculated parameter (terms copied, the
    // condition text not parsed again).
    void CopyProperty(const TCalcParam& other);

    QString GetValue() const override;
    QString GetValueTranslate() const override;
    QString GetValues(int Num) const override;

    void LoadFromXML(const pugi::xml_node& node, int position);
    void SaveToXML(pugi::xml_node& node) const;

private:
    void ParseCondition();
    QString Evaluate(int Index) const;

    QString FCondition;
    QString FTrueValue;
    QString FFalseValue;
    TConditionList FConditions;
};
