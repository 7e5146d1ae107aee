/*
 * Encodes a dot picture for ZPL's ^GFA command in whichever of two forms is shorter: ASCII hex
 * with ZPL's repeat-count compression, or zlib-deflated bytes in base64 followed by a CRC-16.
 * Label wraps each graphic in a ^XA…^XZ format. It writes darkness, media, cut or peel mode and
 * speed only on the first call, which FStarted records, but writes home position, width and length
 * every time. TLabelEncoder::For picks the ZPL or TSPL encoder by the setup's printer language.
 */
#include "label_encoder.h"

#include <array>
#include <cstring>

#include <zlib.h>

namespace layout {

namespace {

const char kHex[] = "0123456789ABCDEF";

// A repeat count as ZPL writes it before the repeated character.
void AppendCount(QByteArray& out, int count)
{
    // Counts are letters: each z adds 400, g to y add 20 to 380, and G to Y add 1 to 19. For
    // example, 437 is z (37 left), then g (17 left), then W, giving "zgW".
    while (count >= 400) {
        out += 'z';
        count -= 400;
    }
    if (count >= 20) {
        out += static_cast<char>('g' + count / 20 - 1);
        count %= 20;
    }
    if (count > 0)
        out += static_cast<char>('G' + count - 1);
}

void AppendCompressedRow(QByteArray& out, const uchar* row, int bytes, QByteArray& hex)
{
    hex.resize(qsizetype(bytes) * 2);
    for (int i = 0; i < bytes; ++i) {
        hex[2 * i] = kHex[row[i] >> 4];
        hex[2 * i + 1] = kHex[row[i] & 15];
    }
    qsizetype end = hex.size();
    char tail = 0;
    // A row ending in white (or black) ends with one character.
    if (hex.endsWith('0') || hex.endsWith('F')) {
        tail = hex.back();
        while (end > 0 && hex[end - 1] == tail)
            --end;
    }
    for (qsizetype i = 0; i < end;) {
        const char c = hex[i];
        qsizetype j = i + 1;
        while (j < end && hex[j] == c)
            ++j;
        // A single character goes out bare, and a run gets its count first; "FFF0A" (a row that
        // does not end in 0 or F) becomes "IF0A".
        if (j - i > 1)
            AppendCount(out, static_cast<int>(j - i));
        out += c;
        i = j;
    }
    if (tail == '0')
        out += ',';
    else if (tail == 'F')
        out += '!';
}

} // namespace

quint16 ZplCrc16(const QByteArray& data)
{
    // The table for CRC-16 with polynomial 0x1021 and start value 0 is built once, on the first
    // call, and shared afterwards.
    static const auto table = [] {
        std::array<quint16, 256> t{};
        for (int i = 0; i < 256; ++i) {
            quint16 crc = static_cast<quint16>(i << 8);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x8000) ? static_cast<quint16>((crc << 1) ^ 0x1021) : static_cast<quint16>(crc << 1);
            t[static_cast<size_t>(i)] = crc;
        }
        return t;
    }();
    quint16 crc = 0;
    for (char c : data)
        crc = static_cast<quint16>((crc << 8) ^ table[static_cast<size_t>(((crc >> 8) ^ static_cast<uchar>(c)) & 0xFF)]);
    return crc;
}

QByteArray ZplCompressedHex(const TDotPicture& picture, qsizetype limit)
{
    QByteArray out;
    out.reserve(picture.Bits.size() / 4);
    QByteArray hex;
    const auto* bits = reinterpret_cast<const uchar*>(picture.Bits.constData());
    for (int y = 0; y < picture.Height; ++y) {
        const uchar* row = bits + qsizetype(y) * picture.BytesPerRow;
        // A row identical to the one above is written as a lone ":".
        if (y > 0 && std::memcmp(row, row - picture.BytesPerRow, static_cast<size_t>(picture.BytesPerRow)) == 0) {
            out += ':';
            continue;
        }
        AppendCompressedRow(out, row, picture.BytesPerRow, hex);
        // Once the output passes the limit, the function gives up and returns empty; a negative
        // limit means no limit.
        if (limit >= 0 && out.size() > limit)
            return QByteArray();
    }
    return out;
}

namespace {

// A zlib compressor kept by each thread: setting one up costs more than
// compressing a label, so it is reset between pictures.
class TDeflater
{
public:
    // The fastest level: a label's blank stretches pack as well at it.
    TDeflater() { FReady = deflateInit(&FStream, Z_BEST_SPEED) == Z_OK; }
    ~TDeflater()
    {
        if (FReady)
            deflateEnd(&FStream);
    }
    TDeflater(const TDeflater&) = delete;
    TDeflater& operator=(const TDeflater&) = delete;

    QByteArray Compress(const QByteArray& bytes)
    {
        // qCompress puts a 4-byte length before its zlib stream, so mid(4) leaves a stream of the
        // same kind as deflate's.
        if (!FReady || deflateReset(&FStream) != Z_OK)
            return qCompress(bytes).mid(4);
        // deflateBound is the worst-case size, so a single Z_FINISH call has room to finish.
        QByteArray out(static_cast<qsizetype>(deflateBound(&FStream, static_cast<uLong>(bytes.size()))), '\0');
        FStream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
        FStream.avail_in = static_cast<uInt>(bytes.size());
        FStream.next_out = reinterpret_cast<Bytef*>(out.data());
        FStream.avail_out = static_cast<uInt>(out.size());
        if (deflate(&FStream, Z_FINISH) != Z_STREAM_END)
            return qCompress(bytes).mid(4);
        out.truncate(static_cast<qsizetype>(FStream.total_out));
        return out;
    }

private:
    z_stream FStream{};
    bool FReady = false;
};

} // namespace

QByteArray ZplZ64(const TDotPicture& picture)
{
    // thread_local gives each thread its own stream, so the stream is never shared between
    // threads.
    thread_local TDeflater deflater;
    const QByteArray packed = deflater.Compress(picture.Bits).toBase64();
    // The CRC is taken over the base64 text, not the raw bytes, and written as four uppercase hex
    // digits; 0x3A gives 003A.
    return QByteArrayLiteral(":Z64:") + packed + ':' +
           QByteArray::number(ZplCrc16(packed), 16).toUpper().rightJustified(4, '0');
}

QByteArray TZplEncoder::Graphic(const TDotPicture& picture) const
{
    // The shorter of the two forms; ZPL's own stops once it is longer.
    const QByteArray z64 = ZplZ64(picture);
    // The limit is one below Z64's length, so the hex form wins only when it is strictly shorter;
    // at equal length Z64 is used.
    const QByteArray compressed = ZplCompressedHex(picture, z64.size() - 1);
    // Both size fields get the byte count of the uncompressed bits.
    const QByteArray total = QByteArray::number(picture.Bits.size());
    return QByteArrayLiteral("^GFA,") + total + ',' + total + ',' + QByteArray::number(picture.BytesPerRow) + ',' +
           (compressed.isEmpty() ? z64 : compressed);
}

QByteArray TZplEncoder::Label(const QSize& dots, const QSizeF&, const QByteArray& graphic, int quantity)
{
    QByteArray out;
    if (!FStarted) {
        // Darkness goes out before the first format only, as two digits; 5 gives ~SD05.
        if (FSetup.Darkness >= 0)
            out += "~SD" + QByteArray::number(FSetup.Darkness).rightJustified(2, '0') + '\n';
    }
    out += "^XA";
    if (!FStarted) {
        switch (FSetup.Media) {
        case TLabelMedia::Gap:
            out += "^MNY";
            break;
        case TLabelMedia::BlackMark:
            out += "^MNM";
            break;
        case TLabelMedia::Continuous:
            out += "^MNN";
            break;
        }
        switch (FSetup.After) {
        case TAfterLabel::TearOff:
            out += "^MMT";
            break;
        case TAfterLabel::Peel:
            out += "^MMP";
            break;
        case TAfterLabel::Cut:
            out += "^MMC";
            break;
        }
        if (FSetup.Speed > 0)
            out += "^PR" + QByteArray::number(FSetup.Speed);
        FStarted = true;
    }
    // Every format carries its geometry: a run may change its paper.
    out += "^LH" + QByteArray::number(FHome.X) + ',' + QByteArray::number(FHome.Y);
    out += "^PW" + QByteArray::number(dots.width()) + "^LL" + QByteArray::number(dots.height());
    out += "^FO0,0" + graphic + "^FS";
    out += "^PQ" + QByteArray::number(quantity);
    // ZPL counts the cut among a label's copies.
    if (FSetup.After == TAfterLabel::Cut && FSetup.CutEvery > 1)
        out += ',' + QByteArray::number(FSetup.CutEvery) + ",0,Y";
    out += "^XZ\n";
    return out;
}

std::unique_ptr<TLabelEncoder> TLabelEncoder::For(const TLabelPrinterSetup& setup, const TLabelHome& home)
{
    switch (setup.Language) {
    case TPrinterLanguage::Zpl:
        return std::make_unique<TZplEncoder>(setup, home);
    case TPrinterLanguage::Tspl:
        return std::make_unique<TTsplEncoder>(setup, home);
    case TPrinterLanguage::SystemDriver:
        break;
    }
    // SystemDriver, and any value not listed, gets no encoder; callers must handle the null.
    return nullptr;
}

} // namespace layout
