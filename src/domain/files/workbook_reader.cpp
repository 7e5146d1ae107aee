/*
 * Reads an .xlsx or .ods file into TWorkbook's data and gives its sheets back as text. Read checks
 * the file's first bytes, opens the zip package, and chooses the ODS or XLSX reader by whether
 * content.xml is present. It turns limit failures, cancellation and damage into messages, and any
 * failure leaves an empty TData. ForEachRow and WriteRows walk a sheet's sorted rows and cells,
 * padding skipped columns with empty fields. They turn each non-string cell into text through
 * TCellTexts, which holds the formats, locale symbols and true/false words for one whole pass.
 */
#include "workbook_reader.h"

#include "localization.h"
#include "number_format.h"
#include "ods_reader.h"
#include "sheet_data.h"
#include "workbook_data.h"
#include "xlsx_reader.h"
#include "zip_package.h"
#include "domain/common/system_locale.h"
#include "domain/common/system_memory.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

bool IsWorkbookFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("xlsx") || suffix == QLatin1String("ods");
}

TWorkbook::TWorkbook()
    : FData(std::make_unique<TData>())
{
}

TWorkbook::~TWorkbook() = default;

bool TWorkbook::Read(const QString& path, QString* error, const std::function<bool(qint64, qint64)>& progress)
{
    // The data is reset before reading, so neither a failed nor a repeated read leaves the
    // previous workbook's sheets behind.
    FData = std::make_unique<TData>();
    FCancelled = false;
    auto fail = [this, error](const QString& why) {
        FData = std::make_unique<TData>();
        if (error)
            *error = why;
        return false;
    };
    // Wraps the format reader's reason, when there is one, in the general message for a damaged
    // file.
    auto damaged = [&fail](const QString& why) {
        return fail(why.isEmpty() ? _("файл повреждён или это не электронная таблица")
                                  : _("файл повреждён или это не электронная таблица (%s)", {why}));
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // Eight bytes are enough to tell the format; the package opens the file again on its own.
    const QByteArray head = file.read(8);
    file.close();
    // A zip file starts "PK"; an encrypted workbook is an OLE compound file.
    if (head.startsWith("\xD0\xCF\x11\xE0"))
        return fail(_("файл защищён паролем или сохранён в старом формате; сохраните его как .xlsx или .ods без пароля"));
    if (!head.startsWith("PK"))
        return fail(_("это не файл электронной таблицы"));

    TZipPackage package;
    QString why;
    if (!package.Open(path, &why))
        return damaged(why);
    TPackageProgress reading;
    reading.Report = progress;
    // A workbook that would exhaust the memory is refused as soon as that
    // shows: the system would end the program, and with it the person's
    // unsaved work.
    TReadLimits limits(FMemoryLimit > 0 ? FMemoryLimit : AvailableMemoryBytes(), reading);
    // A package holding content.xml is read as ODS; any other is tried as XLSX.
    const bool read = package.Has("content.xml") ? ReadOds(package, *FData, limits, reading, &why)
                                                 : ReadXlsx(package, *FData, limits, reading, &why);
    // Limits are checked before the read result: a stopped stream makes the reader return false,
    // and the memory or size reason is the one to report, not damage.
    if (limits.Failed())
        return fail(limits.Error());
    // A cancelled read reports an empty reason, and Cancelled() lets the caller tell it apart from
    // a failure.
    if (reading.Cancelled) {
        FCancelled = true;
        return fail(QString());
    }
    if (!read)
        return damaged(why);
    if (FData->Sheets.empty())
        return fail(_("в файле нет ни одного листа"));
    // Kept for WriteRows, which adds the table's cost to what reading took.
    FData->ReadBytes = limits.Used();
    FData->MemoryLimit = limits.MemoryLimit();
    return true;
}

int TWorkbook::SheetCount() const
{
    return static_cast<int>(FData->Sheets.size());
}

QString TWorkbook::SheetName(int sheet) const
{
    // There is no range check: the sheet must lie in [0, SheetCount()).
    return FData->Sheets[static_cast<size_t>(sheet)].Name;
}

int TWorkbook::FilledRows(int sheet) const
{
    return static_cast<int>(FData->Sheets[static_cast<size_t>(sheet)].Rows.size());
}

namespace {

// How one workbook's cells read: formats, symbols and words taken once.
class TCellTexts
{
public:
    explicit TCellTexts(const TWorkbook::TData& data)
        : FData(data)
        , FSymbols{TSystemLocale::DecimalSeparator(), QChar(0x00A0)}
        , FYes(_("ИСТИНА"))
        , FNo(_("ЛОЖЬ"))
        // A workbook counting from 1904 moves its serial dates to 1900's
        // count.
        , FOriginShift(static_cast<double>(QDate(1899, 12, 30).daysTo(data.Origin)))
    {
    }

    // The text of a cell that is not a string.
    QString Text(const TWorkbookCell& cell) const
    {
        // A format index out of range falls back to General.
        const TNumberFormat format = cell.Format < FData.Formats.size() ? FData.Formats[cell.Format] : TNumberFormat();
        switch (cell.Kind) {
        case TWorkbookCell::Bool:
            return cell.Value != 0 ? FYes : FNo;
        case TWorkbookCell::Number: {
            // Only numbers shown with a date format are shifted. DateTime and Time cells came from
            // ISO text, which ParseIsoDateTime already counts from 1899-12-30.
            const bool dated = format.Kind == TNumberFormat::Date || format.Kind == TNumberFormat::DateTime;
            return FormatNumber(dated ? cell.Value + FOriginShift : cell.Value, format, FSymbols);
        }
        case TWorkbookCell::DateTime:
        case TWorkbookCell::Time: {
            TNumberFormat shown = format;
            // Without a date or time format, a Time cell shows as a time, a whole serial (45000)
            // as a date, and a fractional one (45000.75) as a date and time.
            if (shown.Kind != TNumberFormat::Date && shown.Kind != TNumberFormat::DateTime && shown.Kind != TNumberFormat::Time)
                shown.Kind = cell.Kind == TWorkbookCell::Time ? TNumberFormat::Time
                             : cell.Value == std::floor(cell.Value) ? TNumberFormat::Date
                                                                    : TNumberFormat::DateTime;
            return FormatNumber(cell.Value, shown, FSymbols);
        }
        case TWorkbookCell::String: {
            const std::string_view text = String(cell);
            return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        }
        }
        return QString();
    }

    std::string_view String(const TWorkbookCell& cell) const { return FData.Strings.At(cell.Text); }

private:
    const TWorkbook::TData& FData;
    TNumberSymbols FSymbols;
    QString FYes;
    QString FNo;
    double FOriginShift;
};

} // namespace

void TWorkbook::ForEachRow(int sheet, const std::function<void(const QStringList&)>& rowTexts) const
{
    const TCellTexts texts(*FData);
    const TWorkbookSheet& cells = FData->Sheets[static_cast<size_t>(sheet)];
    QStringList row;
    quint32 next = 0;
    for (size_t r = 0; r < cells.Rows.size(); ++r) {
        // Empty lists stand for missing rows: with rows 0 and 3 filled, two empty lists come
        // between them, and rows before the first filled one are given too.
        for (; next < cells.Rows[r].Row; ++next)
            rowTexts({});
        row.clear();
        for (size_t i = cells.Begin(r); i < cells.End(r); ++i) {
            const TWorkbookCell& cell = cells.Cells[i];
            // Empty texts fill the columns before a cell, so a single cell in column 2 gives two
            // empty texts and then its own.
            while (row.size() < cell.Column)
                row.append(QString());
            row.append(texts.Text(cell));
        }
        rowTexts(row);
        next = cells.Rows[r].Row + 1;
    }
}

bool TWorkbook::WriteRows(int sheet, TSheetDataWriter& writer, QString* error) const
{
    const TCellTexts texts(*FData);
    const TWorkbookSheet& cells = FData->Sheets[static_cast<size_t>(sheet)];
    // The table has a field for every column up to the header's last in
    // every record: a wide header over many rows is refused before the
    // table is made.
    if (!cells.Rows.empty() && FData->MemoryLimit > 0) {
        // Rows are sorted and never empty, so the last cell of row 0 gives the header width: a
        // last column of 9 means 10 fields.
        const qint64 headerWidth = cells.Cells[cells.End(0) - 1].Column + 1;
        constexpr qint64 kFieldBytes = 5; // a separator and the table's entry
        qint64 fields = 0;
        for (size_t r = 0; r < cells.Rows.size(); ++r)
            fields += std::min<qint64>(cells.Cells[cells.End(r) - 1].Column + 1, headerWidth);
        if (const qint64 needed = FData->ReadBytes + fields * kFieldBytes; needed > FData->MemoryLimit) {
            if (error)
                *error = TReadLimits::MemoryMessage(needed, FData->MemoryLimit);
            return false;
        }
    }
    for (size_t r = 0; r < cells.Rows.size(); ++r) {
        writer.BeginRow();
        int column = 0;
        for (size_t i = cells.Begin(r); i < cells.End(r); ++i) {
            const TWorkbookCell& cell = cells.Cells[i];
            // An empty field is written for each column skipped before the cell.
            for (; column < cell.Column; ++column)
                writer.AddField(QByteArrayView());
            if (cell.Kind == TWorkbookCell::String) {
                const std::string_view text = texts.String(cell);
                // A string cell passes its pooled UTF-8 bytes straight to the writer without a
                // QString round trip.
                writer.AddField(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
            } else {
                writer.AddField(texts.Text(cell).toUtf8());
            }
            ++column;
        }
        // Only filled rows are written; gaps between them produce no records.
        writer.EndRow();
    }
    return true;
}
