/*
 * Translates the program's Russian texts through a catalog loaded from a .mo file in the program's
 * "locale" folder; a text without an entry comes back as given. The catalog and the active
 * language code share one static state. SetLanguage loads and installs a catalog, and each
 * installation through SetCatalog raises a counter that CatalogGeneration reports. TranslatedIn
 * reads another language's catalog on every call without touching the active one.
 */
#include "localization.h"

#include "mo_catalog.h"
#include "program_paths.h"
#include "../common/format_text.h"

#include <QDir>
#include <QFileInfo>
#include <QVariant>

#include <atomic>

namespace {
// Starts at 1 and increases by one with each catalog installed.
std::atomic<quint64> gCatalogGeneration{1};
}

namespace {

struct TLanguageState
{
    QHash<QString, QString> Catalog;
    QString ActiveCode;
};

TLanguageState& State()
{
    static TLanguageState state;
    return state;
}

QString CatalogFile(const QString& code)
{
    // For example, the code "en" gives the folder path followed by "en/LC_MESSAGES/default.mo".
    return TLocalization::CatalogFolder() + code + QStringLiteral("/LC_MESSAGES/default.mo");
}

} // namespace

QString TLocalization::_(const QString& text)
{
    const auto& catalog = State().Catalog;
    const auto found = catalog.constFind(text);
    return found == catalog.constEnd() ? text : *found;
}

QString TLocalization::_(const QString& format, std::initializer_list<QVariant> args)
{
    return FormatText(_(format), args);
}

QString TLocalization::CatalogFolder()
{
    return TProgramPaths::ExePath() + QStringLiteral("locale/");
}

QStringList TLocalization::GetLanguageList()
{
    // Russian is the program's own language: it needs no catalog.
    QStringList codes{QStringLiteral("ru")};
    const QDir folder(CatalogFolder());
    // A subfolder counts only when it holds the catalog file, and "ru" is listed once even if a
    // folder of that name exists.
    for (const QString& code : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!codes.contains(code) && QFileInfo::exists(CatalogFile(code)))
            codes.append(code);
    }
    codes.sort();
    return codes;
}

QString TLocalization::GetLanguageName(const QString& code)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("ru"), QStringLiteral("Русский")},   {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("lt"), QStringLiteral("Lietuvių")},  {QStringLiteral("lv"), QStringLiteral("Latviešu")},
        {QStringLiteral("ro"), QStringLiteral("Română")},    {QStringLiteral("ua"), QStringLiteral("Українська")},
        {QStringLiteral("vm"), QStringLiteral("Tiếng Việt")}, {QStringLiteral("bg"), QStringLiteral("Български")},
    };
    // An unknown code is shown as the code itself.
    return names.value(code, code);
}

void TLocalization::SetLanguage(const QString& code)
{
    // An empty code keeps the loaded catalog and only clears the active code.
    if (!code.isEmpty()) {
        QHash<QString, QString> catalog;
        // Russian is the language of the program's own texts; a missing
        // catalog leaves them untranslated.
        ReadMoCatalog(CatalogFile(code), catalog);
        SetCatalog(std::move(catalog));
    }
    State().ActiveCode = code;
}

QString TLocalization::ActiveLanguageCode()
{
    return State().ActiveCode;
}

QString TLocalization::TranslatedIn(const QString& code, const QString& text)
{
    // The active language uses the loaded catalog. Any other language has its file read anew on
    // each call.
    if (code.isEmpty() || code == ActiveLanguageCode())
        return _(text);
    QHash<QString, QString> catalog;
    ReadMoCatalog(CatalogFile(code), catalog);
    return catalog.value(text, text);
}

void TLocalization::SetCatalog(QHash<QString, QString> catalog)
{
    State().Catalog = std::move(catalog);
    ++gCatalogGeneration;
}

quint64 TLocalization::CatalogGeneration()
{
    return gCatalogGeneration;
}

// The global shorthand for the formatting overload, used throughout the program.
QString _(const QString& format, std::initializer_list<QVariant> args)
{
    return TLocalization::_(format, args);
}
