/*
 * The constant returns its stored text for every row: GetValues ignores the record index, and the
 * translation transliterates that same text.
 */
#include "constant_param.h"

#include "transliteration.h"

TConstantParam::TConstantParam(QString name, QString value)
    : TParamTag(tpConstant, std::move(name))
    , FValue(std::move(value))
{
}

QString TConstantParam::GetValue() const
{
    return FValue;
}

QString TConstantParam::GetValueTranslate() const
{
    return TranslateWord(FValue);
}

QString TConstantParam::GetValues(int) const
{
    return FValue;
}
