#pragma once

#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <vector>

// A printer's calibration, by its name: where its paper really lies under
// the print head, in millimetres moved and per cent stretched.
struct TPrinterCalibration
{
    QString Name;
    double OffsetX = 0;
    double OffsetY = 0;
    double ScaleX = 100;
    double ScaleY = 100;
};

// The limits of a calibration: a printer further off wants repair.
constexpr double kMaxOffsetMm = 20;
constexpr double kMinScale = 90;
constexpr double kMaxScale = 110;

// Why the values are refused (offsets beyond +-20 mm, scales outside
// 90-110 %), in the interface language; empty when they are fine.
QString CalibrationRefusal(double offsetX, double offsetY, double scaleX, double scaleY);

// The "PrinterCalibration" element of the options: one "Printer" each.
// Written only when there is a calibration, so that settings files of
// earlier versions read and write as before. A calibration with a value
// that is no number or beyond the limits is not taken; why, in words, is
// added to refused.
void ReadPrinterCalibrations(const pugi::xml_node& designParam, std::vector<TPrinterCalibration>& calibrations,
                             QStringList* refused = nullptr);
void WritePrinterCalibrations(pugi::xml_node& designParam, const std::vector<TPrinterCalibration>& calibrations);
// One printer's calibration put in place of what the element holds for it
// (the printer's name, letter case ignored); the others stay.
void ReplacePrinterCalibration(pugi::xml_node& designParam, const TPrinterCalibration& calibration);
