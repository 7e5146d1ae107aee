#include "code_pages.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <vector>

namespace {

struct TCodePageNames
{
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
QString Decode(const QByteArray& codec, QByteArrayView bytes)
{
    struct TCachedDecoder
    {
        QByteArray Name;
        QStringDecoder Decoder;
    };
    static thread_local std::vector<TCachedDecoder> decoders;
    auto found = std::find_if(decoders.begin(), decoders.end(), [&](const auto& d) { return d.Name == codec; });
    if (found == decoders.end()) {
        decoders.push_back({codec, QStringDecoder(codec.constData())});
        found = decoders.end() - 1;
    }
    if (!found->Decoder.isValid())
        return QString::fromLatin1(bytes.data(), bytes.size());
    found->Decoder.resetState();
    return found->Decoder.decode(bytes);
}

const char kUtf8Bom[] = "\xEF\xBB\xBF";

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

QString TCodePages::DecodeAnsi(QByteArrayView bytes) { return Decode(Names().Ansi, bytes); }
QString TCodePages::DecodeOem(QByteArrayView bytes) { return Decode(Names().Oem, bytes); }

QByteArray TCodePages::EncodeAnsi(const QString& text)
{
    QStringEncoder encoder(Names().Ansi.constData());
    if (!encoder.isValid())
        return text.toLatin1();
    // Encode character by character only where needed: the common case is a
    // text the code page holds completely.
    QByteArray bytes = encoder.encode(text);
    if (!encoder.hasError())
        return bytes;
    bytes.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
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
