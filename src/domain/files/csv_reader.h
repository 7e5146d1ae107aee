#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

class TSheetDataWriter;

// CSV files as spreadsheets and other programs write them: the delimiter
// found from the file (";", ",", tab or "|"), quotes as RFC 4180 has them
// (a quoted field may hold delimiters, doubled quotes and line breaks),
// the code page told by the bytes (a byte-order mark, UTF-8, windows-1251
// Cyrillic, else the ANSI code page of the interface language). The same
// reader, without quotes, reads delimited text files of the label data
// file's form.
struct TCsvFormat
{
    char Delimiter = ';';
    QByteArray CodePage = "UTF-8"; // "UTF-16LE", "windows-1251" ...
    bool Quoted = true;            // quotes group fields (else plain characters)
    qsizetype Start = 0;           // after a byte-order mark
};

// quoted false: the label data file's form (no quotes, a tab when no
// delimiter is found).
TCsvFormat DetectCsvFormat(QByteArrayView bytes, bool quoted = true);
// A format the person chose: the code page and the delimiter; the
// byte-order mark is skipped whatever they chose.
TCsvFormat CsvFormatOf(QByteArrayView bytes, const QByteArray& codePage, char delimiter, bool quoted);

// Every record into the writer; false with the reason when a quote is
// never closed. maxRecords >= 0 stops after that many records below the
// header.
bool ReadCsv(QByteArrayView bytes, const TCsvFormat& format, TSheetDataWriter& writer, QString* error,
             int maxRecords = -1);

// The first rows as the table would take them (the header first), for a
// preview of the format.
std::vector<QStringList> CsvPreviewRows(QByteArrayView bytes, const TCsvFormat& format, int records);

// The delimiters the reader finds and a person may choose.
inline constexpr char kCsvDelimiters[] = {';', ',', '\t', '|'};
