#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

// The printers installed on the system, the program's current printer and
// the paper sizes with their Windows DMPAPER codes (256: custom size).
namespace layout {

struct TPaperSize
{
    int Code = 256;
    QString Name;
    QSizeF SizeMm; // portrait
};

class TPrinterService
{
public:
    // The system's printers. The answer is kept a few seconds; Forget()
    // makes the next question go to the system again.
    static QStringList Printers();
    static void Forget();
    // The program's current printer: chosen by the person or a template,
    // else the system's default printer (empty when none is installed).
    static QString CurrentPrinter();
    // Makes an installed printer (name compared without regard to case)
    // the current one; false and no change otherwise.
    static bool SetPrinter(const QString& name);

    // The paper sizes of a printer, the custom size first.
    static std::vector<TPaperSize> PaperSizes(const QString& printer);
    // The portrait size of a code; an empty size for codes not known.
    static QSizeF SizeOfCode(int code);
    static int CodeOfSize(const QSizeF& portraitMm);
};

} // namespace layout
