/*
 * Installs Qt's own translation catalog for the interface language, replacing whichever one an
 * earlier call installed.
 */
#include "qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

bool LoadQtTranslations(const QString& languageCode)
{
    // Holds the single installed translator across calls; it is removed from the application
    // before it is destroyed.
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    // The program's codes that are not the standard ones.
    QString code = languageCode;
    if (code == QLatin1String("ua"))
        code = QStringLiteral("uk");
    else if (code == QLatin1String("vm"))
        code = QStringLiteral("vi");
    // English and an empty code leave Qt untranslated, as does a failed load, since the old
    // catalog is already removed.
    if (code.isEmpty() || code == QLatin1String("en"))
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}
