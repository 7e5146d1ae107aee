#pragma once

#include "workbook_data.h"

class TZipPackage;

// An .ods (OpenDocument) workbook: its data styles and cell styles, and
// its tables streamed into the workbook's cells, repeated rows and cells
// as many times as they stand for. False with the reason.
bool ReadOds(const TZipPackage& package, TWorkbook::TData& data, TReadLimits& limits, TPackageProgress& progress,
             QString* error);
