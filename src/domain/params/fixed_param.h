#pragma once

#include "param_tag.h"

class TParamColumn;

// A value the program supplies itself: today's date or the row number of a
// record in the table's current view.
class TFixedParam : public TParamTag
{
public:
    TFixedParam(QString name, TParamColumn* column, TFixedValueType valueType);

    TParamColumn* Column() const { return FColumn; }
    TFixedValueType ValueType() const { return FValueType; }

    QString GetValue() const override;
    QString GetValueTranslate() const override;
    QString GetValues(int Num) const override;

private:
    TParamColumn* FColumn;
    TFixedValueType FValueType;
};

// The names the program's own values answer to in a label: the Russian
// name and the interface language's, so that a template made in one
// language prints in any other ("Дата печати", "Print date").
bool IsPrintDateName(const QString& name);
bool IsCopiesName(const QString& name);
