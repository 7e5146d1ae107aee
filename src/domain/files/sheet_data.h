#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The rows of a spreadsheet or CSV file turned into a label data file's
// bytes (UTF-8 with a byte-order mark, tab-separated, CR LF), so that one
// reader makes the table from every kind of file: the first row holding a
// text is the header, rows holding none are skipped, and a tab or line
// break inside a cell becomes a space.
class TSheetDataWriter
{
public:
    TSheetDataWriter();
    void AddRow(const QStringList& cells);
    // A row field by field (UTF-8).
    void BeginRow();
    void AddField(QByteArrayView utf8);
    void EndRow();

    bool HasHeader() const { return FHeader; }
    int Records() const { return FRecords; }
    QByteArray Take() { return std::move(FBytes); }

private:
    QByteArray FBytes;
    qsizetype FRowStart = 0;
    int FFields = 0;
    bool FRowFilled = false;
    bool FHeader = false;
    int FRecords = 0;
};
