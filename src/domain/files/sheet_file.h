#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Spreadsheets (.xlsx, .ods) and CSV files open like a label data file:
// their rows become its bytes.

// Whether a file is one of them, by its extension.
bool IsSheetFile(const QString& path);
bool IsCsvFile(const QString& path);
// A ".txt" file: the label data file's form, from another program.
bool IsTextFile(const QString& path);

// A CSV file's records as a label data file's bytes; false with the
// reason.
// The header's names as the table takes them (see TSheetDataWriter).
bool CsvFileBytes(const QString& path, QByteArray& bytes, QString* error,
                  const std::function<QString(const QString&)>& headerName = {});
