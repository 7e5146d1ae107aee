#pragma once

#include <QByteArrayView>
#include <QString>

class TSheetDataWriter;

// CSV files as spreadsheets and other programs write them: the delimiter
// found from the file (";", ",", tab or "|"), quotes as RFC 4180 has them
// (a quoted field may hold delimiters, doubled quotes and line breaks),
// UTF-8 with or without a byte-order mark told from the ANSI code page of
// the interface language (windows-1251 for Russian) by the bytes.
struct TCsvFormat
{
    char Delimiter = ';';
    bool Utf8 = true;
    qsizetype Start = 0; // after a byte-order mark
};

TCsvFormat DetectCsvFormat(QByteArrayView bytes);

// Every record into the writer; false with the reason when a quote is
// never closed.
bool ReadCsv(QByteArrayView bytes, const TCsvFormat& format, TSheetDataWriter& writer, QString* error);
