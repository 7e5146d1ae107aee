/*
 * Turns a template's font spec into the font this machine actually draws, with QFontInfo resolving
 * the family and the height becoming whole points, and builds the caption and the substitution
 * note from those two results.
 */
#include "font_display.h"

#include "domain/files/localization.h"

#include <QFontInfo>
#include <QVariant>

#include <cmath>

QString UsedFontFamily(const QString& requested)
{
    return QFontInfo(QFont(requested)).family();
}

int FontPoints(const layout::TFontSpec& font)
{
    // The sign of Height is dropped before converting at 72 points per 96 pixels: a Height of -16
    // gives 16 * 72 / 96 = 12 points.
    return qRound(std::abs(font.Height) * 72.0 / 96.0);
}

QFont UsedFont(const layout::TFontSpec& font)
{
    QFont used(UsedFontFamily(font.Name));
    used.setPointSize(std::max(1, FontPoints(font)));
    used.setBold(font.Style & 1);
    used.setItalic(font.Style & 2);
    used.setUnderline(font.Style & 4);
    used.setStrikeOut(font.Style & 8);
    return used;
}

QString FontCaption(const layout::TFontSpec& font)
{
    return QStringLiteral("%1, %2").arg(UsedFontFamily(font.Name)).arg(FontPoints(font));
}

QString FontSubstitutionNote(const layout::TFontSpec& font)
{
    const QString used = UsedFontFamily(font.Name);
    // The case-insensitive match means an installed family that differs only in letter case gives
    // no note.
    if (used.compare(font.Name, Qt::CaseInsensitive) == 0)
        return QString();
    return _("Шрифт «%s» не установлен: вместо него печатается «%s»", {font.Name, used});
}
