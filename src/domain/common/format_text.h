#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>

// Fills a message template written with the program's format directives
// ("Запись: %d из %d", "Ошибка при печати %s"): each %d, %s, %u or %x takes
// the next argument in order, "%%" gives "%". Messages and their
// translations share these templates, so the directives stay in the text.
QString FormatText(const QString& format, std::initializer_list<QVariant> args);
