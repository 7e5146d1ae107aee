#pragma once

#include <QByteArray>
#include <QString>

class TDataTable;

// The label data file: tab-separated text, a header line of column names,
// one record per further line, no quoting. A byte-order mark selects UTF-8
// or UTF-16; without one the bytes tell UTF-8, windows-1251 Cyrillic or
// the ANSI code page. The column "TAVCopies" holds the copies counts (a
// field that is no whole number is kept as it stands: the data check
// names it).

struct TLabelDataRead
{
    bool HeaderParsed = false;
    bool HasCopies = false; // a "TAVCopies" column gave the copies
    int Records = 0;
};

// Whether the bytes can be a label data file at all: there is a header
// line. False with the reason.
bool CheckLabelDataBytes(const QByteArray& fileBytes, QString* error);

// Reads a whole file's bytes into the table, which the caller has cleared
// and holds in a data update: the header makes the data columns, every
// non-blank line a record; then the "TAVCopies" parameter goes, every
// column gets its width from its caption or longest value, the calculated
// parameters are relinked and the columns put in order.
TLabelDataRead ReadLabelData(TDataTable& table, const QByteArray& fileBytes);

// The rows the view lists, in its order, as a label data file: UTF-8 with
// a byte-order mark, CR LF after every line. The copies column is written
// as "TAVCopies", the name the reader takes the counts from, unless a
// data column gives the copies. allRecords: every record in storage order
// instead (those a filter hides too).
QByteArray LabelDataFileBytes(const TDataTable& table, bool allRecords = false);
