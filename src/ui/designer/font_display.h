#pragma once

#include "layout/layout_objects.h"

#include <QFont>
#include <QString>

// A text's font as it prints on this machine, the same in the toolbar, the
// inspector and the font dialog: the family actually drawn (the system's
// stand-in when the one asked for is not installed) and the size in whole
// points.

// The family the system draws for the one asked for.
QString UsedFontFamily(const QString& requested);
// The size in points, rounded as the toolbar shows it.
int FontPoints(const layout::TFontSpec& font);
// The font with the family actually drawn, its size and style.
QFont UsedFont(const layout::TFontSpec& font);
// "Liberation Sans, 10".
QString FontCaption(const layout::TFontSpec& font);
// What was asked for when another family stands in for it; empty when the
// family asked for is the one drawn.
QString FontSubstitutionNote(const layout::TFontSpec& font);
