/*
 * Declares the constant parameter; ConstValue and SetConstValue read and replace the one stored
 * text that all three value getters return or transliterate.
 */
#pragma once

#include "param_tag.h"

// A parameter with one text for every row.
class TConstantParam : public TParamTag
{
public:
    TConstantParam(QString name, QString value);

    const QString& ConstValue() const { return FValue; }
    void SetConstValue(const QString& value) { FValue = value; }

    QString GetValue() const override;
    QString GetValueTranslate() const override;
    QString GetValues(int Num) const override;

private:
    QString FValue;
};
