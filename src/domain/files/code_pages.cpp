/*
 * Converts between bytes and text for the program's code pages. One process-wide pair of ANSI and
 * OEM code page names, set from the interface language or directly, drives DecodeAnsi, DecodeOem
 * and EncodeAnsi. Detection looks for a byte-order mark first, then tests whether the bytes are
 * valid UTF-8, then weighs a windows-1251 guess, and falls back to the ANSI name. Decoders are
 * kept per thread by name, while encoders are made fresh for each call.
 */
#include "code_pages.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <vector>

namespace {

struct TCodePageNames
{
    // These defaults hold until SetFromLanguage or a setter changes them.
    QByteArray Ansi = "windows-1251";
    QByteArray Oem = "IBM866";
};

TCodePageNames& Names()
{
    static TCodePageNames names;
    return names;
}

// Opening a converter by name is costly (dBase imports decode every
// distinct field value): one decoder per code page is kept.
QString DecodeWith(const QByteArray& codec, QByteArrayView bytes)
{
    struct TCachedDecoder
    {
        QByteArray Name;
        QStringDecoder Decoder;
    };
    // thread_local because a QStringDecoder keeps state between calls; the list grows by one entry
    // for each distinct name asked for, invalid names included.
    static thread_local std::vector<TCachedDecoder> decoders;
    auto found = std::find_if(decoders.begin(), decoders.end(), [&](const auto& d) { return d.Name == codec; });
    if (found == decoders.end()) {
        decoders.push_back({codec, QStringDecoder(codec.constData())});
        found = decoders.end() - 1;
    }
    // An unknown code page name gives each byte as the Latin-1 character of the same value.
    if (!found->Decoder.isValid())
        return QString::fromLatin1(bytes.data(), bytes.size());
    // Drops any partial sequence left by the previous call, so each call decodes its bytes on
    // their own.
    found->Decoder.resetState();
    return found->Decoder.decode(bytes);
}

const char kUtf8Bom[] = "\xEF\xBB\xBF";

// The letters of windows-1251: А..я, and Ё ё Є є Ї ї І і Ґ ґ Ў ў.
bool IsCyrillicLetter1251(unsigned char ch)
{
    switch (ch) {
    case 0xA8: case 0xB8: case 0xAA: case 0xBA: case 0xAF: case 0xBF:
    case 0xB2: case 0xB3: case 0xA5: case 0xB4: case 0xA1: case 0xA2:
        return true;
    default:
        return ch >= 0xC0;
    }
}

bool IsLatinLetter(unsigned char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

} // namespace

QByteArray TCodePages::AnsiName() { return Names().Ansi; }
QByteArray TCodePages::OemName() { return Names().Oem; }
void TCodePages::SetAnsiName(const QByteArray& name) { Names().Ansi = name; }
void TCodePages::SetOemName(const QByteArray& name) { Names().Oem = name; }

void TCodePages::SetFromLanguage(const QString& languageCode)
{
    struct Pair { const char* Language; const char* Ansi; const char* Oem; };
    static const Pair pairs[] = {
        {"ru", "windows-1251", "IBM866"}, {"ua", "windows-1251", "IBM866"},
        {"bg", "windows-1251", "IBM866"}, {"lt", "windows-1257", "IBM775"},
        {"lv", "windows-1257", "IBM775"}, {"ro", "windows-1250", "IBM852"},
        {"en", "windows-1252", "IBM437"}, {"vm", "windows-1258", "IBM437"},
    };
    for (const Pair& pair : pairs) {
        // Codes match case-insensitively; an unknown code leaves both names as they were.
        if (languageCode.compare(QLatin1String(pair.Language), Qt::CaseInsensitive) == 0) {
            SetAnsiName(pair.Ansi);
            SetOemName(pair.Oem);
            return;
        }
    }
}

bool TCodePages::IsKnownCodePage(const QByteArray& name)
{
    return QStringDecoder(name.constData()).isValid();
}

QString TCodePages::DecodeAnsi(QByteArrayView bytes) { return DecodeWith(Names().Ansi, bytes); }
QString TCodePages::DecodeOem(QByteArrayView bytes) { return DecodeWith(Names().Oem, bytes); }

QString TCodePages::Decode(const QByteArray& codePage, QByteArrayView bytes)
{
    // UTF-8 is decoded directly, without a cached decoder.
    if (codePage == "UTF-8")
        return QString::fromUtf8(bytes);
    return DecodeWith(codePage, bytes);
}

bool TCodePages::IsUtf8(QByteArrayView bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    // Checks structure only: each lead byte sets how many continuation bytes of the form 10xxxxxx
    // follow. For example D0 9F passes, since D0 asks for one and 9F has that form. Empty input
    // and pure ASCII both pass.
    qsizetype i = 0;
    while (i < size) {
        const unsigned char lead = data[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int follow = 0;
        if ((lead & 0xE0) == 0xC0 && lead >= 0xC2)
            follow = 1;
        else if ((lead & 0xF0) == 0xE0)
            follow = 2;
        else if ((lead & 0xF8) == 0xF0 && lead <= 0xF4)
            follow = 3;
        else
            return false;
        for (int k = 1; k <= follow; ++k) {
            // A sequence cut short by the end of the input fails the whole check.
            if (i + k >= size || (data[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += follow + 1;
    }
    return true;
}

bool TCodePages::LooksLikeCyrillic1251(QByteArrayView bytes)
{
    // Cyrillic words are runs of letters above 0x7F; the accented letters
    // of the Latin code pages (1250, 1252, 1257 ...) stand one at a time
    // between Latin ones. Letters next to letters of their own kind
    // against letters next to Latin ones decide.
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype pairs = 0;
    qsizetype mixed = 0;
    // Example: a four-letter Cyrillic word gives 3 pairs and 0 mixed, while one accented letter
    // between Latin ones gives 0 pairs and 1 mixed.
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char ch = data[i];
        if (ch < 0x80 || !IsCyrillicLetter1251(ch))
            continue;
        const unsigned char before = i > 0 ? data[i - 1] : ' ';
        const unsigned char after = i + 1 < size ? data[i + 1] : ' ';
        if (after >= 0x80 && IsCyrillicLetter1251(after))
            ++pairs;
        if (IsLatinLetter(before) || IsLatinLetter(after))
            ++mixed;
    }
    // Equal counts, including none at all, answer false.
    return pairs > mixed;
}

QByteArray TCodePages::DetectCodePage(QByteArrayView bytes)
{
    // Pure ASCII is valid UTF-8, so it is reported as UTF-8 before the heuristic runs.
    if (IsUtf8(bytes))
        return QByteArrayLiteral("UTF-8");
    if (LooksLikeCyrillic1251(bytes))
        return QByteArrayLiteral("windows-1251");
    return AnsiName();
}

QByteArray TCodePages::DetectFileCodePage(QByteArrayView bytes)
{
    qsizetype bom = 0;
    // A byte-order mark decides over the content; with none, the content decides.
    switch (DetectBom(bytes, &bom)) {
    case teUtf8:
        return QByteArrayLiteral("UTF-8");
    case teUtf16LE:
        return QByteArrayLiteral("UTF-16LE");
    case teUtf16BE:
        return QByteArrayLiteral("UTF-16BE");
    case teAnsi:
        break;
    }
    return DetectCodePage(bytes);
}

QList<QByteArray> TCodePages::ChoosableCodePages()
{
    QList<QByteArray> names;
    for (const char* name : {"UTF-8", "UTF-16LE", "UTF-16BE", "windows-1251", "IBM866", "KOI8-R", "windows-1252",
                             "windows-1250", "windows-1257", "windows-1258"}) {
        if (IsKnownCodePage(name))
            names.append(name);
    }
    // An ANSI name outside the fixed list is offered too, if Qt knows it.
    if (!names.contains(AnsiName()) && IsKnownCodePage(AnsiName()))
        names.append(AnsiName());
    return names;
}

QByteArray TCodePages::EncodeAnsi(const QString& text)
{
    QStringEncoder encoder(Names().Ansi.constData());
    if (!encoder.isValid())
        return text.toLatin1();
    // Encode character by character only where needed: the common case is a
    // text the code page holds completely.
    QByteArray bytes = encoder.encode(text);
    // When the whole text encodes without error, that single result is used.
    if (!encoder.hasError())
        return bytes;
    bytes.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is encoded as one character so that the pair is not split into two
        // failures.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        // A fresh encoder for each character keeps one failure from marking the others; each
        // character the code page lacks becomes "?".
        QStringEncoder single(Names().Ansi.constData());
        const QByteArray one = single.encode(QStringView(text).mid(i, length));
        bytes += single.hasError() ? QByteArray("?") : one;
        i += length - 1;
    }
    return bytes;
}

TTextEncoding TCodePages::DetectBom(QByteArrayView bytes, qsizetype* bomLength)
{
    TTextEncoding encoding = teAnsi;
    qsizetype length = 0;
    if (bytes.startsWith(QByteArrayView(kUtf8Bom, 3))) {
        encoding = teUtf8;
        length = 3;
    } else if (bytes.startsWith("\xFF\xFE")) {
        encoding = teUtf16LE;
        length = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding = teUtf16BE;
        length = 2;
    }
    // The length is 0 when there is no mark, so slicing by it keeps every byte.
    if (bomLength)
        *bomLength = length;
    return encoding;
}

TDecodedText TCodePages::DecodeWithBom(QByteArrayView bytes)
{
    TDecodedText result;
    qsizetype bom = 0;
    result.Encoding = DetectBom(bytes, &bom);
    const QByteArrayView text = bytes.sliced(bom);
    switch (result.Encoding) {
    case teUtf8:
        result.Text = QString::fromUtf8(text);
        break;
    case teUtf16LE:
        result.Text = QStringDecoder(QStringDecoder::Utf16LE).decode(text);
        break;
    case teUtf16BE:
        result.Text = QStringDecoder(QStringDecoder::Utf16BE).decode(text);
        break;
    case teAnsi:
        result.Text = DecodeAnsi(text);
        break;
    }
    return result;
}

QByteArray TCodePages::Encode(const QString& text, TTextEncoding encoding)
{
    switch (encoding) {
    case teUtf8:
        return EncodeUtf8WithBom(text);
    case teUtf16LE: {
        // The UTF-16 forms are written with their byte-order mark, as the UTF-8 form is, so
        // DecodeWithBom reads them back in the same encoding; only the ANSI form has no mark.
        QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        return encoder.encode(text);
    }
    case teUtf16BE: {
        QStringEncoder encoder(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
        return encoder.encode(text);
    }
    case teAnsi:
        break;
    }
    return EncodeAnsi(text);
}

QByteArray TCodePages::EncodeUtf8WithBom(const QString& text)
{
    QByteArray bytes(kUtf8Bom, 3);
    bytes += text.toUtf8();
    return bytes;
}
