#pragma once

#include <QHash>
#include <QString>

#include <initializer_list>

class QVariant;

// The translation service. The program's own texts are written in Russian;
// a catalog of the chosen interface language maps them to that language.
// Texts without an entry stay as they are.
class TLocalization
{
public:
    // The translated text.
    static QString _(const QString& text);
    // The translated template filled with the arguments (FormatText).
    static QString _(const QString& format, std::initializer_list<QVariant> args);

    // Replaces the catalog (empty: the program's own Russian texts).
    static void SetCatalog(QHash<QString, QString> catalog);
};

// Short form used throughout the program.
inline QString _(const QString& text) { return TLocalization::_(text); }
QString _(const QString& format, std::initializer_list<QVariant> args);
