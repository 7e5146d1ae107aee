#pragma once

#include <QHash>
#include <QString>

// Reads a GNU gettext ".mo" catalog into a map from original texts to
// translations (the header entry and empty translations are left out; a
// plural entry gives its first form). False when the file is not a
// catalog.
bool ReadMoCatalog(const QString& path, QHash<QString, QString>& catalog);
