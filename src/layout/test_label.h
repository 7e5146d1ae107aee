#pragma once

#include "print_layout.h"

#include <QDate>
#include <QString>

// A label printer's test label: the label of the page setup's size with
// its edge drawn one dot inside, the printer's name and language, a
// Cyrillic line, a Code 128 and a ruler of millimetres. What comes out
// shows the home, the darkness and whether bars print clean.
namespace layout {

struct TTestLabel
{
    double WidthMm = 58;
    double HeightMm = 40;
    QString Printer;
    QString Setup; // "ZPL, 203 dpi"
    QDate Date;
};

// The test label as a prepared report of one page (the label's own size).
TPreparedReport MakeTestLabel(const TTestLabel& label);

} // namespace layout
