#pragma once

#include "barcodes.h"
#include "layout_objects.h"
#include "text_template.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QTextLayout>

#include <functional>
#include <memory>

#include <vector>

class QPainter;

// The one paint path of the engine: designer, preview, printer, PDF and
// images all draw labels with these functions. The painter works in report
// units (96 per inch); callers scale it to their device.
namespace layout {

// Pictures read during a run, by file path or by embedding object. The
// decoded images kept are bounded in bytes, the least recently used going
// first: a run with a large picture per label does not keep them all.
class TPictureCache
{
public:
    explicit TPictureCache(qsizetype maxBytes = qsizetype(64) << 20);

    // The image of a file; a null image when it cannot be read.
    QImage FromFile(const QString& path);
    QImage FromBytes(const void* owner, const QByteArray& bytes);

    // The bytes of the decoded images kept now.
    qsizetype KeptBytes() const;

private:
    // Costs in kilobytes: QCache counts in int-sized units.
    QCache<QString, QImage> FFiles;
    QCache<const void*, QImage> FEmbedded;
};

// What a paint is for: the designer shows every object (hidden and
// not-printable ones marked, so they can be edited), the preview shows what
// prints plus not-printable objects, output (paper, PDF, images) only what
// is visible and printable.
enum class TPaintPurpose { Designer, Preview, Output };

// Whether an object (and everything below it) is painted for the purpose.
bool ShownFor(const TLayoutObject& object, TPaintPurpose purpose);

struct TRenderIssue
{
    QString ObjectName;
    QString Message; // in English, for the log
    // What a window words the issue with (a part sketch: its length and
    // width as they came).
    QStringList Details;
};

// Everything a run shares while it paints: variable values, caches, and
// the list of problems found (barcodes that cannot be encoded).
class TRenderContext
{
public:
    TPaintPurpose Purpose = TPaintPurpose::Output;
    // A printer's dot grid under the painter: device pixels a dot (1 on a
    // picture at the printer's dots; a PDF's resolution over a driver's);
    // 0 for none. Barcodes then put every module on whole dots.
    double DotPitch = 0;
    // Black and white at the device's pixels: pictures are dithered (the
    // painter draws texts and lines without anti-aliasing).
    bool Bilevel = false;
    TVariableResolver Resolve;
    TBarcodeCache Barcodes;
    TPictureCache Pictures;
    std::vector<TRenderIssue> Issues;

    const TTextTemplate& TextTemplate(const QString& text);

    // A text laid out in lines, kept for the next object that shows the
    // same text the same way (labels repeat orders, materials, names).
    struct TLaidOutText
    {
        std::unique_ptr<QTextLayout> Layout;
        double Widest = 0;
        double Height = 0; // of all lines, the spacing between them included
    };
    const TLaidOutText& LaidOutText(const QString& key, const std::function<TLaidOutText()>& layOut);

private:
    QHash<QString, TTextTemplate> FTemplates;
    QHash<QString, std::shared_ptr<TLaidOutText>> FTexts;
};

// Paints an object and its children; the painter's origin is the parent's
// top-left corner.
void PaintObject(QPainter& painter, const TLayoutObject& object, TRenderContext& context);
// Paints the children of a container (a page or a band) at its origin.
void PaintChildren(QPainter& painter, const TLayoutObject& container, TRenderContext& context);

// The file a picture object shows for the current values: its expression
// or file link, looked up as given and then by name in its picture folder.
// Empty when there is none.
QString PictureFilePath(const TPictureView& picture, const TVariableResolver& resolve);

// The value a barcode object encodes for the current values.
QString BarcodeValue(const TBarcodeView& barcode, const TVariableResolver& resolve);

// How an encoded barcode sits in its object's box (the box as the bars run,
// that is turned for rotations of 90 and 270 degrees): the horizontal and
// vertical scale from zint's units to report units and the left edge of the
// symbol, quiet zones included. AutoSize makes a module Zoom report units
// wide unless the code would not fit; otherwise the code fills the width.
struct TBarcodeFit
{
    double Kx = 0;
    double X0 = 0;
    // One module's width in millimetres.
    double ModuleMm() const;
};
TBarcodeFit FitBarcode(const TBarcodeView& barcode, const TEncodedBarcode& encoded);

// The narrowest module a 203-dpi label printer can print (one dot).
inline constexpr double kMinModuleMm = 25.4 / 203;

} // namespace layout
