#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The rows of a spreadsheet or CSV file turned into a label data file's
// bytes (UTF-8 with a byte-order mark, tab-separated, CR LF), so that one
// reader makes the table from every kind of file: the first row holding a
// text is the header, rows holding none are skipped, fields past the
// header's last are left out, and a tab or line break inside a cell
// becomes a space.
class TSheetDataWriter
{
public:
    TSheetDataWriter();
    // The header's names as the table takes them; a null name leaves the
    // column out (a column the program makes itself, such as the print
    // date). Without it the names stay as they are.
    std::function<QString(const QString&)> HeaderName;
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
    std::vector<char> FDropped; // per column, from the header
    qsizetype FRowStart = 0;
    int FFields = 0;  // given in the row
    int FHeaderFields = 0;
    int FWritten = 0; // written (the dropped ones left out)
    bool FRowFilled = false;
    bool FHeader = false;
    int FRecords = 0;
};
