#pragma once

#include "print_layout.h"
#include "report_output.h"

#include <QDate>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

namespace layout {

// The calibration test sheet: a millimetre grid with rulers along the
// paper's edges, the label positions of the page setup with a cross and
// a ruler at each, and the printer's name and the date. Where the marks
// fall on the printed sheet tells the printer's offsets and scales.
struct TTestSheet
{
    TSheet Sheet;
    double LabelWidth = 0;  // mm
    double LabelHeight = 0; // mm
    QString Printer;
    QDate Date;
};

// The label positions of the sheet, in mm from the paper's top-left
// corner, across then down.
std::vector<QRectF> TestSheetLabels(const TTestSheet& sheet);

// Paints the sheet; the painter is in millimetres with the paper's
// top-left corner at (0, 0).
void PaintTestSheet(QPainter& painter, const TTestSheet& sheet);

// Writes the sheet as a one-page PDF, moved and stretched by the
// calibration as a print would be.
TOutputResult WriteTestSheet(const TTestSheet& sheet, const QString& path, const TPrintCalibration& calibration);

// Prints it on the printer with the calibration applied.
TOutputResult PrintTestSheet(const TTestSheet& sheet, const QString& printer, const TPrintCalibration& calibration);

} // namespace layout
