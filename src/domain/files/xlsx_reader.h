#pragma once

#include "workbook_data.h"

class TZipPackage;

// An .xlsx (Office Open XML) workbook: its parts found through their
// relationships, its styles' number formats, shared strings and sheets
// streamed into the workbook's cells. False with the reason.
bool ReadXlsx(const TZipPackage& package, TWorkbook::TData& data, TReadLimits& limits, TPackageProgress& progress,
              QString* error);
