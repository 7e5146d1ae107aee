#pragma once

// What reading a workbook keeps: every sheet's cells compactly, as the file
// gives them, and the limits that keep a small file from taking the
// machine (rows, columns, memory).

#include "number_format.h"
#include "workbook_reader.h"

#include <QDate>
#include <QString>

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct TPackageProgress;

// A cell that holds something: 16 bytes, whatever the sheet's size.
struct TWorkbookCell
{
    enum TKind : quint8 { Number, String, Bool, DateTime, Time };
    quint16 Column = 0;
    TKind Kind = Number;
    quint32 Format = 0; // index into the workbook's formats
    union {
        double Value;
        quint32 Text; // index into the workbook's strings
    };
    TWorkbookCell()
        : Value(0)
    {
    }
};

struct TWorkbookSheet
{
    struct TRow
    {
        quint32 Row = 0;   // zero-based
        quint32 First = 0; // its first cell
    };
    QString Name;
    std::vector<TRow> Rows; // in order
    std::vector<TWorkbookCell> Cells;
    // The cells of row i of Rows: [Begin(i), End(i)).
    size_t Begin(size_t i) const { return Rows[i].First; }
    size_t End(size_t i) const { return i + 1 < Rows.size() ? Rows[i + 1].First : Cells.size(); }
};

// Texts kept end to end in large blocks (a text never moves once added).
class TStringPool
{
public:
    quint32 Append(std::string_view text);
    // The same text given once, the index of its first copy after that
    // (only texts added this way are looked up).
    quint32 Add(std::string_view text);
    std::string_view At(quint32 index) const { return index < FTexts.size() ? FTexts[index] : std::string_view(); }
    quint32 Count() const { return static_cast<quint32>(FTexts.size()); }
    qint64 Bytes() const { return FBytes; }

private:
    std::deque<std::string> FBlocks;
    std::vector<std::string_view> FTexts;
    std::unordered_map<std::string_view, quint32> FIndex;
    qint64 FBytes = 0;
};

struct TWorkbook::TData
{
    std::vector<TWorkbookSheet> Sheets;
    TStringPool Strings;
    std::vector<TNumberFormat> Formats{TNumberFormat()}; // 0: General
    QDate Origin{1899, 12, 30};
    // What reading took of the memory, and what there was.
    qint64 ReadBytes = 0;
    qint64 MemoryLimit = 0;
    // The index of a format in Formats (each distinct one kept once).
    quint32 FormatIndex(const TNumberFormat& format);
};

// A number as XML writes it ("600", "-1.5E-3"); false for anything else.
bool ParseXmlNumber(std::string_view text, double& value);
// An ISO 8601 date, or date and time ("2023-03-15", "2023-03-15T18:00:00")
// as a serial day number (days since 1899-12-30, the time the fraction).
bool ParseIsoDateTime(std::string_view text, double& serial);

// The limits a read keeps and the reason it stopped.
class TReadLimits
{
public:
    static constexpr int kMaxColumns = 16384;

    TReadLimits(qint64 memoryLimit, const TPackageProgress& progress)
        : FMemoryLimit(memoryLimit)
        , FProgress(progress)
    {
    }
    // False (with the reason) once the memory the cells, rows and texts
    // read so far take passes the limit.
    bool Charge(qint64 bytes);
    void Fail(const QString& why);
    qint64 Used() const { return FUsed; }
    qint64 MemoryLimit() const { return FMemoryLimit; }
    static QString MemoryMessage(qint64 needed, qint64 limit);
    bool Failed() const { return !FError.isEmpty(); }
    QString Error() const { return FError; }

private:
    qint64 FMemoryLimit;
    qint64 FUsed = 0;
    const TPackageProgress& FProgress;
    QString FError;
};

// Fills one sheet row by row. Rows come in order of the file; a row's
// cells are given with their columns, and a row may stand for several
// equal ones. Only cells holding something are kept.
class TSheetBuilder
{
public:
    TSheetBuilder(TWorkbook::TData& data, TWorkbookSheet& sheet, TReadLimits& limits);

    // False once a limit is passed (the limits say which).
    bool StartRow(qint64 row);
    bool Add(qint64 column, const TWorkbookCell& cell);
    // The row and the next repeat-1 rows hold the same cells.
    bool EndRow(qint64 repeat = 1);
    // Puts rows and cells that came out of order in order (the last cell
    // given for a place counts).
    void Finish();

private:
    TWorkbook::TData& FData;
    TWorkbookSheet& FSheet;
    TReadLimits& FLimits;
    qint64 FRow = 0;
    size_t FRowStart = 0; // the current row's first cell
    bool FOrdered = true;
};
