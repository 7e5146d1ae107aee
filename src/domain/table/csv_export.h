#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <vector>

class TDataTable;
class TParamList;

// Export of the data table to a delimiter-separated text file for other
// programs: ANSI code page, no byte-order mark, CR LF after every line.
struct TCsvExportRequest
{
    QString Path;
    QChar Delimiter = u';';
    bool Header = false;        // the captions as the first line
    bool Transliterate = false; // captions and parameter values
    QStringList Captions;       // the exported columns, in their order
    std::vector<int> Records;   // record indexes, in the order of the lines
};

struct TCsvExportResult
{
    bool Ok = true;
    QString Error;
    // Values holding characters the code page lacks (written as "?").
    int AlteredValues = 0;
};

// A column's value is the copies cell ("Копий"), today's date ("Дата
// печати") or the value of the parameter its caption names (empty when
// there is none). Written through a temporary file.
TCsvExportResult ExportCsv(const TDataTable& table, const TParamList& params, const TCsvExportRequest& request);

// A value as it goes into a line: as it is, or in double quotes with its
// quotes doubled when it holds the delimiter, a quote or a line break.
QString CsvField(const QString& value, QChar delimiter);
