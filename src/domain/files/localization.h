#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <initializer_list>

class QVariant;

// The translation service. The program's own texts are written in Russian;
// the catalog of the chosen interface language ("locale/<code>/LC_MESSAGES/
// default.mo" in the program folder) maps them to that language. Texts
// without an entry stay as they are.
class TLocalization
{
public:
    // The translated text.
    static QString _(const QString& text);
    // The translated template filled with the arguments (FormatText).
    static QString _(const QString& format, std::initializer_list<QVariant> args);

    // The codes of the languages whose catalogs are installed, and Russian
    // (which needs none), sorted.
    static QStringList GetLanguageList();
    // The display name of a code ("Русский"), or the code itself.
    static QString GetLanguageName(const QString& code);
    // Switches the language: its catalog is read (Russian needs none). The
    // code is remembered in any case; an empty code changes nothing else.
    static void SetLanguage(const QString& code);
    static QString ActiveLanguageCode();
    // The text in another language than the active one, from that
    // language's catalog (the text itself for Russian or a text the
    // catalog lacks); the active catalog stays.
    static QString TranslatedIn(const QString& code, const QString& text);

    // The folder holding the catalogs: "locale/" in the program folder.
    static QString CatalogFolder();
    // Replaces the catalog directly (tests).
    static void SetCatalog(QHash<QString, QString> catalog);
    // Changes whenever the catalog does: a translation kept is still good
    // while the generation it was taken in is.
    static quint64 CatalogGeneration();
};

// Short form used throughout the program.
inline QString _(const QString& text) { return TLocalization::_(text); }
QString _(const QString& format, std::initializer_list<QVariant> args);

// Marks a text for the catalogs where it is translated later, through _()
// on a variable (tables of names).
#define N_(text) text
