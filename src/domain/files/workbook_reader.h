#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

class TSheetDataWriter;

// Spreadsheet workbooks (.xlsx, .ods), streamed out of their files: every
// sheet's cells kept compactly as the file gives them (numbers with their
// format, strings, formula results), and given out as the texts a person
// sees in the spreadsheet. Memory follows the cells, not the file's XML. A
// sheet of more than kMaxSheetRows rows or wider than 16,384 columns is
// refused, as is a workbook that would need more memory than there is.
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
    // The progress, when given, hears how far reading got (bytes of the
    // workbook's XML, done of total) and may answer false to stop it.
    bool Read(const QString& path, QString* error, const std::function<bool(qint64, qint64)>& progress = {});
    // Whether the last read stopped because its progress asked to.
    bool Cancelled() const { return FCancelled; }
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
    // the UTF-8 they were read as). False with the reason when the table
    // they make would need more memory than there is (every record has a
    // field up to the header's last column).
    bool WriteRows(int sheet, TSheetDataWriter& writer, QString* error = nullptr) const;

    // What the import fills (kept out of this header).
    struct TData;

private:
    std::unique_ptr<TData> FData;
    qint64 FMemoryLimit = 0; // 0: the system's available memory
    bool FCancelled = false;
};

// Whether a file is a workbook this reader takes, by its extension.
bool IsWorkbookFile(const QString& path);
