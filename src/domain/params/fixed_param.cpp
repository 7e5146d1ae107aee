#include "fixed_param.h"

#include "../files/localization.h"

#include "param_column.h"
#include "transliteration.h"
#include "../common/system_locale.h"

#include <QDate>

TFixedParam::TFixedParam(QString name, TParamColumn* column, TFixedValueType valueType)
    : TParamTag(tpFixed, std::move(name))
    , FColumn(column)
    , FValueType(valueType)
{
}

QString TFixedParam::GetValue() const
{
    return GetValues(CurrentIndex());
}

QString TFixedParam::GetValueTranslate() const
{
    return TranslateWord(GetValue());
}

QString TFixedParam::GetValues(int Num) const
{
    switch (FValueType) {
    case fvtCurrentDate:
        return TSystemLocale::ShortDate(QDate::currentDate());
    case fvtDataLineNumber: {
        // A record the view does not show (filtered out, or no such record)
        // has no row number.
        const int position = FColumn ? FColumn->RowPosition(Num) : -1;
        return position < 0 ? QString() : QString::number(position + 1);
    }
    case fvtNone:
        break;
    }
    return QString();
}

namespace {

bool AnswersTo(const QString& name, const char* russian)
{
    const QString source = QString::fromUtf8(russian);
    return name.compare(source, Qt::CaseInsensitive) == 0 || name.compare(_(source), Qt::CaseInsensitive) == 0;
}

} // namespace

bool IsPrintDateName(const QString& name)
{
    return AnswersTo(name, N_("Дата печати"));
}

bool IsCopiesName(const QString& name)
{
    return AnswersTo(name, N_("Копий"));
}
