#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

class TSheetDataWriter;

// Spreadsheet workbooks (.xlsx, .ods) read through liborcus: every sheet's
// cells kept compactly as the file gives them (numbers with their format,
// strings, formula results), and given out as the texts a person sees in
// the spreadsheet. A sheet of more than kMaxSheetRows rows is refused.
class TWorkbook
{
public:
    static constexpr int kMaxSheetRows = 1000000;

    TWorkbook();
    ~TWorkbook();
    TWorkbook(const TWorkbook&) = delete;
    TWorkbook& operator=(const TWorkbook&) = delete;

    // False with the reason (in the interface language) when the file is
    // not a workbook of its kind, is damaged or encrypted, or too large:
    // longer than kMaxSheetRows, or needing more memory to read than the
    // limit (by default what the system has available).
    bool Read(const QString& path, QString* error);
    void SetMemoryLimit(qint64 bytes) { FMemoryLimit = bytes; }

    int SheetCount() const;
    QString SheetName(int sheet) const;
    // Rows holding at least one cell.
    int FilledRows(int sheet) const;
    // Each row from the first to the last one holding a cell, as texts (an
    // empty row as an empty list); cells after a row's last one are not
    // given.
    void ForEachRow(int sheet, const std::function<void(const QStringList&)>& row) const;
    // The same rows straight into a label data file's bytes (texts stay
    // the UTF-8 they were read as).
    void WriteRows(int sheet, TSheetDataWriter& writer) const;

    // What the import fills (kept out of this header).
    struct TData;

private:
    std::unique_ptr<TData> FData;
    qint64 FMemoryLimit = 0; // 0: the system's available memory
};

// Whether a file is a workbook this reader takes, by its extension.
bool IsWorkbookFile(const QString& path);
