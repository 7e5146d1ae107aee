/*
 * Converts between attribute text and values. Floats accept either decimal separator and are
 * written with up to 15 significant digits. Booleans read True/False or 1/0, and integers may be
 * hexadecimal with a leading '$'. TColor integers map to and from QColor with red in the low byte.
 */
#include "layout_values.h"

#include <algorithm>
#include <cmath>

namespace layout {

std::optional<double> ParseFloat(const QString& text)
{
    QString plain = text.trimmed();
    plain.remove(u' ');
    plain.replace(u',', u'.');
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString FormatFloat(double value)
{
    // Documents never hold NaN or infinity (readers refuse them); a value
    // computed from them is written as 0 rather than as garbage.
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    // Keep 15 significant digits, then drop trailing zeros.
    const int integerDigits = std::max(1, static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1);
    // For example, 123.456 has 3 integer digits, so 12 decimals give "123.456000000000", which is
    // trimmed below to "123.456". Values below 1 count as one integer digit, and from 1e15 up no
    // point is written.
    const int decimals = std::clamp(15 - integerDigits, 0, 15);
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // A tiny negative value such as -1e-20 trims to "-0", which is written as "0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

std::optional<bool> ParseBool(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
        return false;
    return std::nullopt;
}

QString FormatBool(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

std::optional<int> ParseInt(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    // The '$' form reads as unsigned and is cast to int, so "$FF000005" gives a negative system
    // colour whose low byte is 5.
    int value = t.startsWith(u'$') ? static_cast<int>(t.mid(1).toUInt(&ok, 16)) : t.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QColor ToQColor(TColor color)
{
    if (color == clNone || color == 0x20000000)
        return QColor(Qt::transparent);
    if (color < 0) {
        // System colours: 0xFF0000nn, nn the Windows COLOR_* index.
        switch (color & 0xFF) {
        case 5:  // clWindow
        case 14: // clHighlightText
            return QColor(Qt::white);
        case 15: // clBtnFace
            return QColor(0xF0, 0xF0, 0xF0);
        case 13: // clHighlight
            return QColor(0x00, 0x78, 0xD7);
        case 17: // clGrayText
            return QColor(0x6D, 0x6D, 0x6D);
        case 24: // clInfoBk
            return QColor(0xFF, 0xFF, 0xE1);
        default: // clWindowText, clBtnText, clInfoText and the rest: black
            return QColor(Qt::black);
        }
    }
    // An ordinary TColor holds red in the low byte, then green, then blue, so 0x563412 becomes
    // RGB(0x12, 0x34, 0x56).
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TColor FromQColor(const QColor& color)
{
    if (color.alpha() == 0)
        return clNone;
    return static_cast<TColor>(color.red() | (color.green() << 8) | (color.blue() << 16));
}

} // namespace layout
