/*
 * Builds the error for a document number outside its limits, and checks a number against a
 * symmetric limit.
 */
#include "document_limits.h"

#include <cmath>

namespace layout {

namespace {

QString ValueMessage(const QString& name, const QString& value)
{
    return QStringLiteral("the value \"%1\" of %2 is outside the range this program accepts").arg(value, name);
}

} // namespace

TDocumentValueError::TDocumentValueError(const QString& name, const QString& value)
    : std::runtime_error(ValueMessage(name, value).toStdString())
    , FMessage(ValueMessage(name, value))
{
}

double CheckedDocumentNumber(const QString& name, double value, double limit)
{
    // NaN and infinities fail too. 17 significant digits print the exact value, for example
    // 1e+300.
    if (!std::isfinite(value) || std::fabs(value) > limit)
        throw TDocumentValueError(name, QString::number(value, 'g', 17));
    return value;
}

} // namespace layout
