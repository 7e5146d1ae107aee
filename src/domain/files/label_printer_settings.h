#pragma once

#include "layout/label_printer.h"

#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <vector>

// A printer's own language and set-up (resolution, darkness, speed,
// media, what follows a label, its address), by the printer's name; kept
// beside its calibration.
struct TLabelPrinterSettings
{
    QString Name;
    layout::TLabelPrinterSetup Setup;
};

// The "LabelPrinters" element of the options: one "Printer" each. Written
// only when a printer has one, so settings files of earlier versions read
// and write as before. An entry with a value that is no number or name it
// takes, or beyond its limits, is not taken; why, in words, is added to
// refused.
void ReadLabelPrinters(const pugi::xml_node& designParam, std::vector<TLabelPrinterSettings>& printers,
                       QStringList* refused = nullptr);
void WriteLabelPrinters(pugi::xml_node& designParam, const std::vector<TLabelPrinterSettings>& printers);
// Replaces the printer's entry in a "DesignParam" element read from the
// file and leaves the other printers' entries as they stand there; a
// set-up back at the system driver's defaults removes it.
void ReplaceLabelPrinter(pugi::xml_node& designParam, const TLabelPrinterSettings& settings);

// The printer's entry (names compared without regard to case), or none.
const TLabelPrinterSettings* FindLabelPrinter(const std::vector<TLabelPrinterSettings>& printers, const QString& name);
// Replaces the printer's entry or adds it; a set-up back at the system
// driver's defaults removes it.
void StoreLabelPrinter(std::vector<TLabelPrinterSettings>& printers, const TLabelPrinterSettings& settings);
