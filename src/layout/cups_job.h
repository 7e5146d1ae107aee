#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// Hands a finished PDF document to the CUPS scheduler as one print job.
namespace layout {

using TJobOptions = std::vector<std::pair<QByteArray, QByteArray>>;

// Submits the file to the queue ("name" or "name/instance"); the job's id,
// or 0 with the scheduler's reason in error.
int SubmitCupsJob(const QString& printer, const QString& pdfPath, const QString& title, const TJobOptions& options,
                  QString& error);

// The resolution the queue's driver prints at by default (its PPD's or the
// printer's IPP default), in dots per inch; 0 when it does not say.
int DriverResolution(const QString& printer);

} // namespace layout
