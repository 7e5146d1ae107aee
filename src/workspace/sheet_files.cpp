// Spreadsheets and CSV files as label data: the workbook read while the
// person sees the work going on, the sheet chosen, the rows handed to the
// label data reader.

#include "tavka_workspace.h"

#include "user_interface.h"
#include "domain/common/atomic_file.h"
#include "domain/files/csv_reader.h"
#include "domain/files/localization.h"
#include "domain/files/sheet_data.h"
#include "domain/files/sheet_file.h"
#include "domain/files/workbook_reader.h"
#include "domain/params/fixed_param.h"

#include <QFileInfo>

namespace {

// Columns the program makes itself come back from its own export: the
// copies are the copies, the print date and the line number are left out.
QString TableColumnName(const QString& name)
{
    if (IsCopiesName(name))
        return QStringLiteral("TAVCopies");
    if (IsPrintDateName(name) || name == _("№"))
        return QString();
    return name;
}

} // namespace

bool TTavkaWorkspace::ReadDelimitedFile(const QString& path, QByteArray& bytes, QString* error, bool* cancelled)
{
    QByteArray text;
    if (!ReadWholeFile(path, text, error))
        return false;
    const bool csv = IsCsvFile(path);
    // A host's file is read as found, a .txt as a label data file; the
    // person sees what was found and may change it.
    const bool ask = FInteractive && !FSilentMode && !FRunningCommands;
    if (!csv && !ask) {
        bytes = std::move(text);
        return true;
    }
    TCsvFormat format = DetectCsvFormat(text, csv);
    if (ask && !FUI.ChooseTextFormat(QFileInfo(path).fileName(), text, format)) {
        if (cancelled)
            *cancelled = true;
        return false;
    }
    QString reason;
    const bool read = FUI.RunLongWork(_("Чтение файла %s", {QFileInfo(path).fileName()}),
                                      [&](const TUserInterface::TWorkProgress&) {
                                          TSheetDataWriter writer;
                                          // The program's own names come back from its CSV export.
                                          if (csv)
                                              writer.HeaderName = TableColumnName;
                                          if (!ReadCsv(text, format, writer, &reason))
                                              return false;
                                          bytes = writer.Take();
                                          return true;
                                      });
    if (!read && error)
        *error = reason;
    return read;
}

bool TTavkaWorkspace::ReadSheetFile(const QString& path, QByteArray& bytes, QString* error, bool* cancelled)
{
    // "/SHEET=" holds for the one file it came with.
    const QString wantedSheet = FSheetName;
    FSheetName.clear();
    if (IsCsvFile(path) || IsTextFile(path))
        return ReadDelimitedFile(path, bytes, error, cancelled);
    const QString title = _("Чтение файла %s", {QFileInfo(path).fileName()});

    TWorkbook workbook;
    QString reason;
    if (!FUI.RunLongWork(title, [&](const TUserInterface::TWorkProgress& progress) { return workbook.Read(path, &reason, progress); })) {
        if (workbook.Cancelled()) {
            if (cancelled)
                *cancelled = true;
        } else if (error) {
            *error = reason;
        }
        return false;
    }
    int sheet = 0;
    if (!wantedSheet.isEmpty()) {
        sheet = -1;
        for (int i = 0; i < workbook.SheetCount(); ++i) {
            if (workbook.SheetName(i).compare(wantedSheet, Qt::CaseInsensitive) == 0)
                sheet = i;
        }
        if (sheet < 0) {
            QStringList names;
            for (int i = 0; i < workbook.SheetCount(); ++i)
                names.append(QStringLiteral("«%1»").arg(workbook.SheetName(i)));
            if (error)
                *error = _("в файле нет листа «%s»; его листы: %s", {wantedSheet, names.join(QStringLiteral(", "))});
            return false;
        }
    } else if (workbook.SheetCount() > 1 && FInteractive && !FSilentMode && !FRunningCommands) {
        std::vector<TUserInterface::TSheetEntry> sheets;
        for (int i = 0; i < workbook.SheetCount(); ++i)
            sheets.push_back({workbook.SheetName(i), std::max(0, workbook.FilledRows(i) - 1)});
        sheet = FUI.ChooseSheet(QFileInfo(path).fileName(), sheets);
        if (sheet < 0 || sheet >= workbook.SheetCount()) {
            if (cancelled)
                *cancelled = true;
            return false;
        }
    }
    TSheetDataWriter writer;
    writer.HeaderName = TableColumnName;
    if (!workbook.WriteRows(sheet, writer, error))
        return false;
    if (!writer.HasHeader()) {
        if (error)
            *error = _("на листе «%s» нет ни одной строки", {workbook.SheetName(sheet)});
        return false;
    }
    bytes = writer.Take();
    return true;
}
