#pragma once

#include "print_layout.h"
#include "renderer.h"

#include <QString>
#include <QStringList>

#include <functional>

class QPainter;

// Output of a prepared report: every page is painted by the one paint path.
namespace layout {

// Tells how far an output has come (pages done, pages in all); returning
// false stops it.
using TProgress = std::function<bool(int done, int total)>;

// Why an output failed, for a message in the person's language.
// Why a printer's connection failed, by the socket's error.
enum class TConnectionProblem { None, Refused, HostNotFound, NoAnswer, ClosedByPrinter, Network, NoPermission, Other };

enum class TOutputFailure {
    None,
    NoPage,         // nothing to write or print
    NoPrinter,      // no printer is installed at all
    PrinterMissing, // the named printer is not installed (Target)
    FolderMissing,  // the file's folder (Detail) does not exist
    IsFolder,       // the target is a folder
    NoPermission,   // no permission to write into the folder (Detail)
    CannotWrite,    // the system refused (Detail: its words)
    PaintFailed,    // pages could not be painted (Detail: why)
    PrinterRefused, // the print queue did not take the job (Detail: why)
    PrinterUnreachable, // a printer's address (Target) could not be reached (Connection; Detail: the socket's words)
    PrinterStalled,     // the printer (Target) took nothing for WaitedSeconds
    AddressInvalid,     // Target is no "socket://host:port" address
};

struct TOutputResult
{
    bool Ok = true;
    bool Cancelled = false; // the progress callback asked to stop
    QString Error;          // in English, for the log
    TOutputFailure Failure = TOutputFailure::None;
    QString Target;         // the file, folder or printer concerned
    QString Detail;
    // A printer's connection: why it failed, and how long it was waited for.
    TConnectionProblem Connection = TConnectionProblem::None;
    double WaitedSeconds = 0;
    QStringList Files;
    std::vector<TRenderIssue> Issues; // e.g. barcodes that could not be encoded
};

// Paints one page; the painter is in report units with the paper's
// top-left corner at (0, 0).
void PaintPreparedPage(QPainter& painter, const TPreparedReport& report, int page, TRenderContext& context);

// Paints one placed label (the label's corner at (0, 0)), as its page
// paints it.
void PaintPreparedLabel(QPainter& painter, const TPreparedReport& report, int page, int label, TRenderContext& context);

// The paper of a page in millimetres, as printed (width across).
QSizeF PagePaperSize(const TPreparedReport& report, int page);

// One PDF file: vector text and barcodes. For a printer of a known
// resolution (driverDpi), every barcode module lies on its dots.
TOutputResult ExportPdf(const TPreparedReport& report, const QString& path, const QString& title = QString(),
                        const TProgress& progress = {}, int driverDpi = 0);

// One image file per page: "<base>.<page number><extension>" in the folder,
// at the given resolution, black and white when asked. The files hold the
// format their extension names (.png, .jpg/.jpeg, .tif/.tiff; .bmp and
// anything else BMP).
TOutputResult ExportImages(const TPreparedReport& report, const QString& folder, const QString& baseName,
                           const QString& extension, int dpi = 300, bool monochrome = true,
                           const TProgress& progress = {});

// A printer's calibration: where its paper really lies under the print
// head. Every page is moved by the offsets (mm) and stretched by the
// scales (per cent) from the paper's top-left corner.
struct TPrintCalibration
{
    double OffsetX = 0;
    double OffsetY = 0;
    double ScaleX = 100;
    double ScaleY = 100;
    bool IsNone() const { return OffsetX == 0 && OffsetY == 0 && ScaleX == 100 && ScaleY == 100; }
};

// What a person chose in a print dialog beyond the printer, and the
// printer's calibration (printing only; exports stay exact).
struct TPrintChoices
{
    int Copies = 1;
    bool Collate = false;
    int Duplex = -1; // a QPrinter::DuplexMode; -1: the printer's own
    TPrintCalibration Calibration;
    // The driver's resolution, dots per inch: barcodes are put on its dots.
    // 0: asked of the system (nothing when it does not say); -1: none.
    int DriverDpi = 0;
};

// Prints on the named printer (the current printer when empty).
TOutputResult PrintReport(const TPreparedReport& report, const QString& printerName, const QString& documentName,
                          const TProgress& progress = {}, const TPrintChoices& choices = {});

} // namespace layout
