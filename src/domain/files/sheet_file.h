#pragma once

#include <QByteArray>
#include <QString>

// Spreadsheets (.xlsx, .ods) and CSV files open like a label data file:
// their rows become its bytes.

// Whether a file is one of them, by its extension.
bool IsSheetFile(const QString& path);
bool IsCsvFile(const QString& path);

// A CSV file's records as a label data file's bytes; false with the
// reason.
bool CsvFileBytes(const QString& path, QByteArray& bytes, QString* error);
