#pragma once

#include <QHash>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Barcode kinds by the layout engine's names, their limits, and their
// encoding with zint into vector shapes.
namespace layout {

struct TBarcodeKind
{
    const char* Name;      // "bcCodeEAN13"
    const char* Caption;   // "EAN-13", as people name the symbology
    int Symbology;         // zint BARCODE_*
    bool DigitsOnly;       // only "0".."9" may be encoded
    int MaxLength;         // characters, without a check digit the code adds
    bool TwoDimensional;
    int CheckDigitOption;  // zint option_2 that adds the optional check digit; 0: none
};

// The kind of a name; nothing for names this engine does not know.
const TBarcodeKind* FindBarcodeKind(const QString& name);
const std::vector<TBarcodeKind>& BarcodeKinds();
// The longest text a barcode element of that kind takes: 255, 8 for EAN-8,
// 13 for EAN-13, one less when the element adds the check digit itself.
int BarcodeMaxLength(const QString& kindName, bool calcCheckSum);
// The symbology's name as people know it ("Code 128"); the name itself for
// kinds this engine does not know.
QString BarcodeKindCaption(const QString& kindName);
// The first character of the text that the kind cannot encode even on its
// own; empty when every character can be (the text fails for another
// reason, its length say).
QString FirstUnencodableCharacter(const QString& kindName, const QString& text, bool calcCheckSum);
bool BarcodeDigitsOnly(const QString& kindName);

// One symbol in zint's vector units (a module is 2 units wide).
struct TEncodedBarcode
{
    struct TText
    {
        double X = 0;
        double Baseline = 0;
        int HAlign = 0; // 0 centred on X, 1 left, 2 right
        QString Text;
    };

    bool Ok = false;
    QString Error;
    std::vector<QRectF> Bars;
    std::vector<TText> Texts;
    double Width = 0;      // of the bars and quiet zones
    double BarsBottom = 0; // lowest bar edge
    bool TwoDimensional = false;
};

// Encodings of one run: each distinct (kind, text, options) is encoded once
// while it is among the most recent ones (the cache is bounded, so a run of
// many distinct codes keeps a small memory).
class TBarcodeCache
{
public:
    static constexpr int MaxEntries = 4096;

    std::shared_ptr<const TEncodedBarcode> Encode(const QString& kindName, const QString& text, bool calcCheckSum,
                                                  bool showText);
    int Size() const { return static_cast<int>(FCache.size()); }

private:
    QHash<QString, std::shared_ptr<const TEncodedBarcode>> FCache;
};

// Encodes without caching.
std::shared_ptr<TEncodedBarcode> EncodeBarcode(const QString& kindName, const QString& text, bool calcCheckSum,
                                               bool showText);

// Encodes many texts of one kind on every core; the results in the texts'
// order, a text that comes again shares its encoding.
std::vector<std::shared_ptr<const TEncodedBarcode>> EncodeBarcodes(const QString& kindName, const QStringList& texts,
                                                                   bool calcCheckSum, bool showText);

} // namespace layout
