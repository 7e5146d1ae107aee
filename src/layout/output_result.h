// Filling in an output's result: a failure, and a file that cannot be opened for writing.
#pragma once

#include "report_output.h"

class QSaveFile;

namespace layout {

// The output failed: the kind, what failed, the detail for the message
// and the English words for the log.
void Fail(TOutputResult& result, TOutputFailure failure, const QString& target, const QString& detail,
          const QString& english);

// Opens a file for writing through a temporary file; the reason when it
// cannot be created.
bool OpenOutput(QSaveFile& file, TOutputResult& result);

} // namespace layout
