#pragma once

#include "dot_picture.h"
#include "label_printer.h"

#include <QByteArray>
#include <QSize>
#include <QSizeF>

#include <memory>

// The printer's language for a run of pages: a small encoder per
// language turns each page's picture and its quantity into bytes.
namespace layout {

// Where the label starts under the print head, in dots: the printer's
// own label home, from the calibration's offsets. Y may be negative where
// the language can move the label back (TSPL's SHIFT).
struct TLabelHome
{
    int X = 0;
    int Y = 0;
};

class TLabelEncoder
{
public:
    TLabelEncoder(const TLabelPrinterSetup& setup, const TLabelHome& home)
        : FSetup(setup)
        , FHome(home)
    {
    }
    virtual ~TLabelEncoder() = default;

    // The graphic of one page in the language; the same picture gives the
    // same bytes (repeated pages are told by them). Safe on any thread.
    virtual QByteArray Graphic(const TDotPicture& picture) const = 0;
    // A page of that size (dots, and millimetres) with its graphic printed
    // `quantity` times, as the job's next bytes.
    virtual QByteArray Label(const QSize& dots, const QSizeF& mm, const QByteArray& graphic, int quantity) = 0;
    // What ends the job.
    virtual QByteArray End() { return QByteArray(); }

    // The encoder of the setup's language; nothing for the system driver.
    static std::unique_ptr<TLabelEncoder> For(const TLabelPrinterSetup& setup, const TLabelHome& home);

protected:
    TLabelPrinterSetup FSetup;
    TLabelHome FHome;
    bool FStarted = false;
};

// ZPL (Zebra and compatibles): ~SD darkness, then a format per label:
// ^MN media, ^MM what follows (first format), ^PR speed, ^LH home, ^PW and
// ^LL size, the page as one ^GF graphic and ^PQ its quantity.
class TZplEncoder : public TLabelEncoder
{
public:
    using TLabelEncoder::TLabelEncoder;
    QByteArray Graphic(const TDotPicture& picture) const override;
    QByteArray Label(const QSize& dots, const QSizeF& mm, const QByteArray& graphic, int quantity) override;
};

// TSPL (TSC and compatibles): SIZE, GAP/BLINE, DENSITY, SPEED, SET
// TEAR/PEEL/CUTTER, REFERENCE and SHIFT once, then per label CLS, the
// page's inked parts as BITMAP commands, its bars and lines as BAR
// commands, and PRINT 1,n.
class TTsplEncoder : public TLabelEncoder
{
public:
    using TLabelEncoder::TLabelEncoder;
    QByteArray Graphic(const TDotPicture& picture) const override;
    QByteArray Label(const QSize& dots, const QSizeF& mm, const QByteArray& graphic, int quantity) override;

private:
    QSizeF FSizeMm;
};

// ZPL's own compression of a graphic's hexadecimal rows: repeat counts
// (G-Y 1-19, g-z 20-400), "," and "!" for a row ending in zeros or ones,
// ":" for a row the same as the one before. Empty once it grows past a
// limit given (a shorter form is at hand).
QByteArray ZplCompressedHex(const TDotPicture& picture, qsizetype limit = -1);
// ":Z64:", the base64 of the zlib stream of the bits, ":" and its CRC.
QByteArray ZplZ64(const TDotPicture& picture);
// CRC-16 (polynomial 0x1021, starting at 0), as ZPL checks :Z64: data.
quint16 ZplCrc16(const QByteArray& data);

} // namespace layout
