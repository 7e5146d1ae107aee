#include "localization.h"

#include "../common/format_text.h"

#include <QVariant>

namespace {

QHash<QString, QString>& Catalog()
{
    static QHash<QString, QString> catalog;
    return catalog;
}

} // namespace

QString TLocalization::_(const QString& text)
{
    const auto found = Catalog().constFind(text);
    return found == Catalog().constEnd() || found->isEmpty() ? text : *found;
}

QString TLocalization::_(const QString& format, std::initializer_list<QVariant> args)
{
    return FormatText(_(format), args);
}

void TLocalization::SetCatalog(QHash<QString, QString> catalog)
{
    Catalog() = std::move(catalog);
}

QString _(const QString& format, std::initializer_list<QVariant> args)
{
    return TLocalization::_(format, args);
}
