/*
 * Makes a double spin box accept either decimal separator: validation and parsing both swap the
 * foreign separator for the locale's own first.
 */
#include "decimal_spin_box.h"

#include "domain/common/system_locale.h"

TDecimalSpinBox::TDecimalSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent)
{
    // The locale set here decides which separator WithOwnSeparator treats as its own.
    setLocale(TSystemLocale::Locale());
}

QString TDecimalSpinBox::WithOwnSeparator(QString text) const
{
    const QString own = locale().decimalPoint();
    // With ',' as its own separator, '.' is foreign and "1.5" becomes "1,5". With any other
    // separator, ',' is the foreign one.
    const QChar other = own == QLatin1String(",") ? u'.' : u',';
    return text.replace(other, own);
}

QValidator::State TDecimalSpinBox::validate(QString& input, int& pos) const
{
    // The box shows what it took: the other separator becomes its own.
    input = WithOwnSeparator(input);
    return QDoubleSpinBox::validate(input, pos);
}

double TDecimalSpinBox::valueFromText(const QString& text) const
{
    return QDoubleSpinBox::valueFromText(WithOwnSeparator(text));
}
