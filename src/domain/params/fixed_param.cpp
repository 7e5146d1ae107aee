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

// A name and its translation, taken again when the catalog changes: the
// print date is asked for by every label of a run.
struct TNameForms
{
    quint64 Generation = 0;
    QString Source;
    QString Translated;
};

bool AnswersTo(const QString& name, const char* russian, TNameForms& forms)
{
    if (forms.Generation != TLocalization::CatalogGeneration()) {
        forms.Source = QString::fromUtf8(russian);
        forms.Translated = _(forms.Source);
        forms.Generation = TLocalization::CatalogGeneration();
    }
    if (name.size() != forms.Source.size() && name.size() != forms.Translated.size())
        return false;
    return name.compare(forms.Source, Qt::CaseInsensitive) == 0 || name.compare(forms.Translated, Qt::CaseInsensitive) == 0;
}

} // namespace

bool IsPrintDateName(const QString& name)
{
    // Labels are painted on several threads at once.
    static thread_local TNameForms forms;
    return AnswersTo(name, N_("Дата печати"), forms);
}

bool IsCopiesName(const QString& name)
{
    static thread_local TNameForms forms;
    return AnswersTo(name, N_("Копий"), forms);
}
