/*
 * A data parameter reads its column's cell at a record index; GetValue uses the owner's current
 * record, and without a column every value is empty.
 */
#include "data_param.h"

#include "param_column.h"
#include "transliteration.h"

TDataParam::TDataParam(QString name, TParamColumn* column)
    : TParamTag(tpData, std::move(name))
    , FColumn(column)
{
}

QString TDataParam::GetValue() const
{
    return GetValues(CurrentIndex());
}

QString TDataParam::GetValueTranslate() const
{
    return TranslateWord(GetValue());
}

QString TDataParam::GetValues(int Num) const
{
    return FColumn ? FColumn->RecordText(Num) : QString();
}
