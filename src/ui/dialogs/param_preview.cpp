/*
 * Builds the texts that the parameter dialogs show while a parameter is edited. One is a
 * parameter's value in one table record, with any conversion failure turned into an error text.
 * The other is a rich-text reading of a calculated parameter's condition terms. Neither function
 * changes the parameter or its owner list.
 */
#include "param_preview.h"

#include "domain/files/localization.h"
#include "domain/params/calc_param.h"
#include "domain/params/param_list.h"
#include "domain/params/param_text.h"

#include <QVariant>

#include <exception>

QString PreviewValue(const TParamTag& param, int record)
{
    // Without an owner list, or with an index outside 0 to row count − 1, there is no record to
    // read, so the preview is empty rather than an error.
    if (record < 0 || !param.Owner() || record >= param.Owner()->GetDataRowCount())
        return QString();
    // A conversion error carries its own message, and any other standard exception falls back to
    // what() decoded from the local 8-bit encoding, so the preview never throws these.
    try {
        return param.GetValues(record);
    } catch (const TConvertError& error) {
        return _("ошибка: %s", {error.Message()});
    } catch (const std::exception& error) {
        return _("ошибка: %s", {QString::fromLocal8Bit(error.what())});
    }
}

namespace {

QString OperationText(TConditionOperation operation)
{
    switch (operation) {
    case coEqually:
        return QStringLiteral("=");
    case coNoEqually:
        return QStringLiteral("≠");
    case coLess:
        // The result is inserted into rich text, so < and > are written as entities.
        return QStringLiteral("&lt;");
    case coLessOrEqually:
        return QStringLiteral("≤");
    case coMore:
        return QStringLiteral("&gt;");
    case coMoreOrEqually:
        return QStringLiteral("≥");
    case coSubString:
        return _("содержит");
    }
    return QString();
}

} // namespace

QString DescribeCondition(const TCalcParam& param)
{
    const TConditionList& terms = param.Conditions();
    // A blank condition text, or one with no parsed terms, gives no description at all.
    if (param.Condition().trimmed().isEmpty() || terms.Count() == 0)
        return QString();
    QStringList parts;
    for (int i = 0; i < terms.Count(); ++i) {
        const TItemCondition& term = terms.Item(i);
        QString part;
        // The first term's join matters only for "or": the result starts true.
        if (i > 0 || term.BoolOperation == boOr)
            part += QStringLiteral("<b>%1</b> ").arg(term.BoolOperation == boOr ? _("ИЛИ") : _("И"));
        // A term is shown in red when there is no owner list or the list has no parameter of that
        // name; an empty name has its own wording.
        const bool known = param.Owner() && param.Owner()->ParamByNameExists(term.ParamName);
        const QString name = term.ParamName.isEmpty() ? _("нет [параметра]") : u'[' + term.ParamName.toHtmlEscaped() + u']';
        part += known ? name
                      : QStringLiteral("<span style=\"color:#c00000\">%1 — %2</span>")
                            .arg(name, term.ParamName.isEmpty() ? _("имя не указано") : _("такого параметра нет"));
        part += u' ' + OperationText(term.Operation) + u' ';
        // The constant is a variant: a number is printed with up to 15 significant digits, and
        // text is trimmed, escaped and put in guillemets.
        if (const double* number = std::get_if<double>(&term.Value))
            part += _("число %s", {QString::number(*number, 'g', 15)});
        else
            part += QStringLiteral("«%1»").arg(std::get<QString>(term.Value).trimmed().toHtmlEscaped());
        parts.append(part);
    }
    return parts.join(u' ');
}
