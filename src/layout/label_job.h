#pragma once

#include "dot_picture.h"
#include "label_encoder.h"
#include "label_printer.h"
#include "raw_transport.h"
#include "report_output.h"

// A run of pages in a label printer's own language.
namespace layout {

// What of a calibration the printer's label home takes (its offsets in
// dots, where the language can move the label that way) and what the
// pictures take (the stretch, and the offsets the home cannot).
void PlaceOnDots(const TLabelPrinterSetup& setup, const TPrintCalibration& calibration, TDotGrid& grid,
                 TLabelHome& home);

// Writes the report's pages into the sink in the setup's language: each
// page painted at the printer's dots (on every core, written in order), a
// page the same as the one before it sent once with a quantity. The sink
// is opened, written and closed here; a failure gives it up.
// Copies print each label that many times over (the printer's quantity).
TOutputResult WriteLabelJob(const TPreparedReport& report, const TLabelPrinterSetup& setup,
                            const TPrintCalibration& calibration, TRawSink& sink, const QString& title,
                            const TProgress& progress = {}, int copies = 1);

// The job into a file (for a printer fed another way, and for checking);
// no calibration.
TOutputResult ExportLabelJob(const TPreparedReport& report, const TLabelPrinterSetup& setup, const QString& path,
                             const TProgress& progress = {});

// The job to the printer: to the setup's address when it has one, else as
// a raw job on the system's queue of that name.
TOutputResult PrintLabelJob(const TPreparedReport& report, const QString& printer, const TLabelPrinterSetup& setup,
                            const TPrintCalibration& calibration, const QString& title, const TProgress& progress = {},
                            const TSocketTimeouts& timeouts = {}, int copies = 1);

} // namespace layout
