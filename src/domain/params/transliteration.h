#pragma once

#include <QString>

// Cyrillic letters replaced by Latin letters by the fixed table of label
// barcodes: Ж gives G, Щ gives SCH, Ь and Ъ vanish; every other character is
// copied unchanged.
QString TranslateWord(QStringView text);
// The same; a text without Cyrillic letters comes back as it is, shared.
QString TranslateWord(const QString& text);
