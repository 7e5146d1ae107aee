/*
 * Maps the engine's barcode kind names to zint symbologies and turns a text into bars and
 * human-readable strings through zint. EncodeBarcode finds the kind in the table, adjusts the text
 * with PrepareInput, has zint encode it and copies zint's vector rectangles and strings into a
 * TEncodedBarcode. A failure comes back as a result with Error set and Ok false, not as an
 * exception. TBarcodeCache keeps such results per kind, options and text, and EncodeBarcodes
 * encodes a list with each distinct text once, spread over threads; the remaining queries serve
 * checking what a user typed.
 */
#include "barcodes.h"

#include <zint.h>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <thread>

namespace layout {

namespace {

// Lookups walk this table in order, so the name is what tells kinds apart: several names share one
// symbology (Code 128 A and C both use BARCODE_CODE128). The fourth field is what
// BarcodeDigitsOnly reports, the sixth marks two-dimensional codes, and the last is the option_2
// value set when a check digit is asked for (0: none is set).
const std::vector<TBarcodeKind> kKinds = {
    // The 23 kinds of the older engine generation, then later names.
    {"bcCode_2_5_interleaved", "2 of 5 Interleaved", BARCODE_C25INTER, true, 255, false, 1},
    {"bcCode_2_5_industrial", "2 of 5 Industrial", BARCODE_C25IND, true, 255, false, 1},
    {"bcCode_2_5_matrix", "2 of 5 Matrix", BARCODE_C25STANDARD, true, 255, false, 1},
    {"bcCode39", "Code 39", BARCODE_CODE39, false, 255, false, 1},
    {"bcCode39Extended", "Code 39 Extended", BARCODE_EXCODE39, false, 255, false, 1},
    {"bcCode128A", "Code 128 A", BARCODE_CODE128, false, 255, false, 0},
    {"bcCode128B", "Code 128 B", BARCODE_CODE128B, false, 255, false, 0},
    {"bcCode128C", "Code 128 C", BARCODE_CODE128, false, 255, false, 0},
    {"bcCode93", "Code 93", BARCODE_CODE93, false, 255, false, 0},
    {"bcCode93Extended", "Code 93 Extended", BARCODE_CODE93, false, 255, false, 0},
    {"bcCodeMSI", "MSI", BARCODE_MSI_PLESSEY, true, 255, false, 1},
    {"bcCodePostNet", "PostNet", BARCODE_POSTNET, true, 255, false, 0},
    {"bcCodeCodabar", "Codabar", BARCODE_CODABAR, false, 255, false, 1},
    {"bcCodeEAN8", "EAN-8", BARCODE_EANX, true, 8, false, 0},
    {"bcCodeEAN13", "EAN-13", BARCODE_EANX, true, 13, false, 0},
    {"bcCodeUPC_A", "UPC-A", BARCODE_UPCA, true, 255, false, 0},
    {"bcCodeUPC_E0", "UPC-E0", BARCODE_UPCE, true, 255, false, 0},
    {"bcCodeUPC_E1", "UPC-E1", BARCODE_UPCE, true, 255, false, 0},
    {"bcCodeUPC_Supp2", "UPC Supp2", BARCODE_EANX, true, 255, false, 0},
    {"bcCodeUPC_Supp5", "UPC Supp5", BARCODE_EANX, true, 255, false, 0},
    {"bcCodeEAN128A", "EAN-128 A", BARCODE_GS1_128, false, 255, false, 0},
    {"bcCodeEAN128B", "EAN-128 B", BARCODE_GS1_128, false, 255, false, 0},
    {"bcCodeEAN128C", "EAN-128 C", BARCODE_GS1_128, true, 255, false, 0},
    {"bcCode128", "Code 128", BARCODE_CODE128, false, 255, false, 0},
    {"bcCodeEAN128", "EAN-128", BARCODE_GS1_128, false, 255, false, 0},
    {"bcGS1Code128", "GS1-128", BARCODE_GS1_128, false, 255, false, 0},
    {"bcCode_ITF_14", "ITF-14", BARCODE_ITF14, true, 255, false, 0},
    {"bcCode11", "Code 11", BARCODE_CODE11, false, 255, false, 0},
    {"bcCodePlessey", "Plessey", BARCODE_PLESSEY, false, 255, false, 0},
    {"bcPharmacode", "Pharmacode", BARCODE_PHARMA, true, 255, false, 0},
    {"bcCodeUSPSIntelligentMail", "USPS Intelligent Mail", BARCODE_USPS_IMAIL, true, 255, false, 0},
    {"bcDeutsche_Post_Identcode", "Deutsche Post Identcode", BARCODE_DPIDENT, true, 255, false, 0},
    {"bcDeutsche_Post_Leitcode", "Deutsche Post Leitcode", BARCODE_DPLEIT, true, 255, false, 0},
    {"bcCodeQR", "QR Code", BARCODE_QRCODE, false, 4000, true, 0},
    {"bcCodeDataMatrix", "Data Matrix", BARCODE_DATAMATRIX, false, 2000, true, 0},
    {"bcCodePDF417", "PDF417", BARCODE_PDF417, false, 2000, true, 0},
    {"bcCodeAztec", "Aztec", BARCODE_AZTEC, false, 2000, true, 0},
    {"bcCodeMaxiCode", "MaxiCode", BARCODE_MAXICODE, false, 138, true, 0},
};

// The text zint takes for the kind.
QString PrepareInput(const QString& name, const QString& text, int& inputMode)
{
    // Wraps the text when either end is not a start/stop letter: "123" becomes "A123B", while
    // "A123B" is passed unchanged; EncodeBarcode has already refused empty text before this runs.
    if (name == QLatin1String("bcCodeCodabar")) {
        // Codabar needs start and stop characters; the engine adds A and B.
        auto isStartStop = [](QChar c) { return QStringLiteral("ABCDabcd").contains(c); };
        if (text.isEmpty() || !isStartStop(text.front()) || !isStartStop(text.back()))
            return u'A' + text + u'B';
    }
    // A six-character UPC-E1 value gets the leading "1": "123456" is passed as "1123456"; other
    // lengths go to zint as typed.
    if (name == QLatin1String("bcCodeUPC_E1") && text.size() == 6)
        return u'1' + text;
    // GS1NOCHECK_MODE is set with GS1 mode, so zint does not verify the data of the identifiers; a
    // leading "(" additionally has zint read parentheses as the identifier brackets.
    if (name.startsWith(QLatin1String("bcCodeEAN128")) || name == QLatin1String("bcGS1Code128")) {
        // Application identifiers in brackets or parentheses make GS1 data.
        inputMode = GS1_MODE | GS1NOCHECK_MODE;
        if (text.startsWith(u'('))
            inputMode |= GS1PARENS_MODE;
    }
    return text;
}

} // namespace

const std::vector<TBarcodeKind>& BarcodeKinds()
{
    return kKinds;
}

// A linear search of the table; an unknown name gives nullptr, which EncodeBarcode turns into an
// error result.
const TBarcodeKind* FindBarcodeKind(const QString& name)
{
    for (const TBarcodeKind& kind : kKinds) {
        if (name == QLatin1String(kind.Name))
            return &kind;
    }
    return nullptr;
}

// An unknown kind name is shown as it stands.
QString BarcodeKindCaption(const QString& kindName)
{
    const TBarcodeKind* kind = FindBarcodeKind(kindName);
    return kind ? QString::fromLatin1(kind->Caption) : kindName;
}

// Walks the text by code point, a surrogate pair counting as one, and encodes each distinct code
// point alone once; an empty result means each encodes alone, though the whole text may still
// fail, for instance on length.
QString FirstUnencodableCharacter(const QString& kindName, const QString& text, bool calcCheckSum)
{
    // A character that cannot be encoded even alone is the one at fault
    // (a letter outside Latin-1 in Code 128, say).
    QSet<uint> tried;
    for (qsizetype i = 0; i < text.size();) {
        const uint code = text.at(i).isHighSurrogate() && i + 1 < text.size()
                              ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                              : text.at(i).unicode();
        const QString character = text.mid(i, QChar::requiresSurrogates(code) ? 2 : 1);
        i += character.size();
        if (tried.contains(code))
            continue;
        tried.insert(code);
        if (!EncodeBarcode(kindName, character, calcCheckSum, false)->Ok)
            return character;
    }
    return QString();
}

// EAN-8 takes 8 and EAN-13 takes 13 characters, every other kind 255; a computed check digit takes
// one of them, so EAN-13 with a checksum allows 12.
int BarcodeMaxLength(const QString& kindName, bool calcCheckSum)
{
    int limit = 255;
    if (kindName == QLatin1String("bcCodeEAN8"))
        limit = 8;
    else if (kindName == QLatin1String("bcCodeEAN13"))
        limit = 13;
    return calcCheckSum ? limit - 1 : limit;
}

bool BarcodeDigitsOnly(const QString& kindName)
{
    const TBarcodeKind* kind = FindBarcodeKind(kindName);
    return kind && kind->DigitsOnly;
}

std::shared_ptr<TEncodedBarcode> EncodeBarcode(const QString& kindName, const QString& text, bool calcCheckSum,
                                               bool showText)
{
    auto result = std::make_shared<TEncodedBarcode>();
    const TBarcodeKind* kind = FindBarcodeKind(kindName);
    if (!kind) {
        result->Error = QStringLiteral("unknown barcode kind \"%1\"").arg(kindName);
        return result;
    }
    result->TwoDimensional = kind->TwoDimensional;
    // Checked before PrepareInput, so no kind is encoded from empty input.
    if (text.isEmpty()) {
        result->Error = QStringLiteral("no data to encode");
        return result;
    }
    int inputMode = UNICODE_MODE;
    const QByteArray input = PrepareInput(QLatin1String(kind->Name), text, inputMode).toUtf8();
    // GS1 data without identifiers cannot be GS1: it is encoded as Code 128.
    int symbology = kind->Symbology;
    // The fallback also resets the input mode, dropping the GS1 flags PrepareInput set.
    if (symbology == BARCODE_GS1_128 && !input.contains('[') && !input.contains('(')) {
        symbology = BARCODE_CODE128;
        inputMode = UNICODE_MODE;
    }

    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = symbology;
    symbol->input_mode = inputMode;
    // Human-readable text is asked only of linear codes.
    symbol->show_hrt = showText && !kind->TwoDimensional ? 1 : 0;
    // The symbology's quiet zones belong to the symbol: a scanner needs
    // the white space beside the bars, also next to a label's frame.
    symbol->output_options |= BARCODE_QUIET_ZONES;
    // option_2 is touched only for kinds whose table entry gives a nonzero option.
    if (calcCheckSum && kind->CheckDigitOption)
        symbol->option_2 = kind->CheckDigitOption;
    const int rc = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(input.constData()),
                                   static_cast<int>(input.size()));
    // Results below ZINT_ERROR are warnings and still encode; the symbol is deleted on every
    // return path.
    if (rc >= ZINT_ERROR) {
        result->Error = QString::fromUtf8(symbol->errtxt);
        ZBarcode_Delete(symbol);
        return result;
    }
    // The vector buffer is what the bars and strings are read from, so a failure here or a missing
    // vector is an error too.
    if (ZBarcode_Buffer_Vector(symbol, 0) >= ZINT_ERROR || !symbol->vector) {
        result->Error = QString::fromUtf8(symbol->errtxt);
        ZBarcode_Delete(symbol);
        return result;
    }
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
        // Only rectangles of colour -1 or 7 become bars; BarsBottom ends as the lowest bar edge,
        // which the painter divides the bar height by for linear codes.
        if (r->colour == -1 || r->colour == 7) {
            result->Bars.emplace_back(r->x, r->y, r->width, r->height);
            result->BarsBottom = std::max<double>(result->BarsBottom, r->y + r->height);
        }
    }
    for (const zint_vector_string* s = symbol->vector->strings; s; s = s->next)
        result->Texts.push_back({s->x, s->y, s->halign, QString::fromUtf8(reinterpret_cast<const char*>(s->text))});
    result->Width = symbol->vector->width;
    // For 2D codes BarsBottom is replaced by the whole symbol height, so FitBarcode and the dot
    // painter fit rows against it.
    if (kind->TwoDimensional)
        result->BarsBottom = symbol->vector->height;
    result->Ok = true;
    ZBarcode_Delete(symbol);
    return result;
}

std::shared_ptr<const TEncodedBarcode> TBarcodeCache::Encode(const QString& kindName, const QString& text,
                                                             bool calcCheckSum, bool showText)
{
    // The key is the kind name, one character per flag, a 0x1F separator and the text: Code 128
    // with checksum and no text, value "42", keys as "bcCode12810\x1F42".
    const QString key = kindName + QChar(calcCheckSum ? u'1' : u'0') + QChar(showText ? u'1' : u'0') + u'\x1F' + text;
    auto found = FCache.constFind(key);
    if (found != FCache.constEnd())
        return *found;
    std::shared_ptr<const TEncodedBarcode> encoded = EncodeBarcode(kindName, text, calcCheckSum, showText);
    // A full cache is emptied at once, not trimmed; failed encodings are cached like good ones.
    if (FCache.size() >= MaxEntries)
        FCache.clear();
    FCache.insert(key, encoded);
    return encoded;
}

std::vector<std::shared_ptr<const TEncodedBarcode>> EncodeBarcodes(const QString& kindName, const QStringList& texts,
                                                                   bool calcCheckSum, bool showText)
{
    // Each distinct text once.
    QHash<QString, qsizetype> index;
    // of[i] holds the index in distinct of texts[i]: for "a", "b", "a" it is 0, 1, 0.
    std::vector<qsizetype> of(static_cast<size_t>(texts.size()));
    QStringList distinct;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        auto found = index.constFind(texts[i]);
        if (found == index.constEnd()) {
            found = index.insert(texts[i], distinct.size());
            distinct.append(texts[i]);
        }
        of[static_cast<size_t>(i)] = *found;
    }
    std::vector<std::shared_ptr<const TEncodedBarcode>> encoded(static_cast<size_t>(distinct.size()));
    // The shared counter hands out indices, so each distinct text is encoded by exactly one worker
    // and each slot of encoded is written by one thread only.
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        // zint keeps no state between symbols: each worker encodes its own.
        for (qsizetype i = next++; i < distinct.size(); i = next++) {
            try {
                encoded[static_cast<size_t>(i)] = EncodeBarcode(kindName, distinct[i], calcCheckSum, showText);
            } catch (...) {
                // (an exception must not leave a worker thread)
                auto failed = std::make_shared<TEncodedBarcode>();
                failed->Error = QStringLiteral("the barcode could not be encoded");
                encoded[static_cast<size_t>(i)] = failed;
            }
        }
    };
    // Threads pay off only for a good number of codes.
    const int workers = distinct.size() < 256 ? 1 : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (int w = 1; w < workers; ++w)
        threads.emplace_back(work);
    // The calling thread works too, so workers - 1 extra threads are started.
    work();
    for (std::thread& thread : threads)
        thread.join();
    std::vector<std::shared_ptr<const TEncodedBarcode>> result;
    result.reserve(of.size());
    // Results come back in the order of texts; repeated texts share one encoded object.
    for (qsizetype at : of)
        result.push_back(encoded[static_cast<size_t>(at)]);
    return result;
}

} // namespace layout
