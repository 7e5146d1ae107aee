#include "sheet_file.h"

#include "csv_reader.h"
#include "../common/atomic_file.h"
#include "sheet_data.h"
#include "workbook_reader.h"

#include <QFileInfo>

bool IsCsvFile(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
}

bool IsTextFile(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
}

bool IsSheetFile(const QString& path)
{
    return IsWorkbookFile(path) || IsCsvFile(path);
}

bool CsvFileBytes(const QString& path, QByteArray& bytes, QString* error, const std::function<QString(const QString&)>& headerName)
{
    // Read, never mapped: a host may rewrite the file while it loads, and a
    // mapped file cut short ends the process with a bus error. A file
    // changed meanwhile gives the bytes there were when they were read.
    QByteArray text;
    if (!ReadWholeFile(path, text, error))
        return false;
    TSheetDataWriter writer;
    writer.HeaderName = headerName;
    if (!ReadCsv(text, DetectCsvFormat(text), writer, error))
        return false;
    bytes = writer.Take();
    return true;
}
