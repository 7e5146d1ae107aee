#pragma once

#include <QString>

// Qt's own texts (the buttons and captions of its file, font, colour and
// print dialogs) in the interface language: the translations the system
// holds for Qt, installed for the application. False when there are none
// for the language (Russian needs them too: Qt's own language is English).
bool LoadQtTranslations(const QString& languageCode);
