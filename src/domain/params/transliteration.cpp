/*
 * Replaces each Cyrillic letter of a text with Latin letters from two fixed tables, one for
 * capitals and one for small letters, and handles Ё and ё on their own. The QString overload first
 * scans the text and transliterates only when it finds a code between 0x0401 and 0x0451.
 */
#include "transliteration.h"

#include <array>

namespace {

// Upper-case replacements for А..Я (U+0410..U+042F) in code order.
constexpr std::array<const char*, 32> kUpper = {
    "A", "B", "V", "G", "D", "E", "G", "Z", "I", "J", "K", "L", "M", "N", "O", "P",
    "R", "S", "T", "U", "F", "H", "C", "CH", "SH", "SCH", "", "I", "", "E", "JU", "JA",
};
constexpr std::array<const char*, 32> kLower = {
    "a", "b", "v", "g", "d", "e", "g", "z", "i", "j", "k", "l", "m", "n", "o", "p",
    "r", "s", "t", "u", "f", "h", "c", "ch", "sh", "sch", "", "i", "", "e", "ju", "ja",
};

} // namespace

QString TranslateWord(QStringView text)
{
    QString result;
    // One letter can become up to three Latin letters, so a little room is added beyond the input
    // length.
    result.reserve(text.size() + 8);
    for (QChar ch : text) {
        const char16_t code = ch.unicode();
        // Each range covers 32 codes, so subtracting its first code gives a table index from 0 to
        // 31. For example, 0x0416 gives index 6.
        if (code >= 0x0410 && code <= 0x042F)
            result += QLatin1String(kUpper[code - 0x0410]);
        else if (code >= 0x0430 && code <= 0x044F)
            result += QLatin1String(kLower[code - 0x0430]);
        else if (code == 0x0401)
            result += QLatin1String("JO");
        else if (code == 0x0451)
            result += QLatin1String("jo");
        else
            result += ch;
    }
    return result;
}

QString TranslateWord(const QString& text)
{
    for (QChar ch : text) {
        if (ch.unicode() >= 0x0401 && ch.unicode() <= 0x0451)
            return TranslateWord(QStringView(text));
    }
    return text;
}
