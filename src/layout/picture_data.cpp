/*
 * Reads and writes the hex text of a picture property stream: a name-length byte, the name "Data",
 * a value-kind byte, a little-endian 32-bit payload length, then the payload. The payload is the
 * graphic class name behind its own length byte, then the image bytes. For the classes that
 * HasSizePrefix accepts, the image bytes sit behind a 4-byte length. Decoding peels these layers
 * off in order, and encoding builds them again, choosing the class from the image's first bytes
 * when none is given.
 */
#include "picture_data.h"

#include <QtEndian>

namespace layout {

namespace {

// Expected at offset 5 when decoding and written at the same place when encoding, right after the
// four letters of the name.
constexpr char kBinaryValue = 0x0A;

// Only these three classes put a 4-byte length before the image bytes; any other name, TPngImage
// included, takes the rest of the payload as it is.
bool HasSizePrefix(const QString& className)
{
    return className == QLatin1String("TJPEGImage") || className == QLatin1String("TBitmap") ||
           className == QLatin1String("TMetafile");
}

} // namespace

// Bytes that match none of the signatures, an empty array included, fall back to TBitmap.
QString PictureClassFor(const QByteArray& bytes)
{
    if (bytes.startsWith("\x89PNG"))
        return QStringLiteral("TPngImage");
    if (bytes.startsWith("\xFF\xD8"))
        return QStringLiteral("TJPEGImage");
    if (bytes.startsWith("\xD7\xCD\xC6\x9A") || bytes.startsWith(QByteArray("\x01\x00\x00\x00", 4)))
        return QStringLiteral("TMetafile");
    return QStringLiteral("TBitmap");
}

TPictureData DecodePicturePropData(const QString& hex)
{
    TPictureData result;
    const QByteArray stream = QByteArray::fromHex(hex.toLatin1());
    const auto* data = reinterpret_cast<const uchar*>(stream.constData());
    const qsizetype size = stream.size();
    // 04 "Data" 0A <length> <payload>
    if (size < 10 || data[0] != 4 || stream.mid(1, 4) != "Data" || stream[5] != kBinaryValue)
        return result;
    const quint32 payloadLength = qFromLittleEndian<quint32>(data + 6);
    // Compared in 64 bits so a length near 2^32 cannot wrap; a payload longer than the bytes after
    // the header is rejected, while bytes after it, such as the closing zero the encoder writes,
    // are ignored.
    if (payloadLength > static_cast<quint64>(size - 10))
        return result;
    const QByteArray payload = stream.mid(10, payloadLength);
    if (payload.isEmpty())
        return result;
    const int nameLength = static_cast<uchar>(payload[0]);
    // Example: a payload starting with 9 and "TPngImage" must hold at least 10 bytes.
    if (1 + nameLength > payload.size())
        return result;
    result.ClassName = QString::fromLatin1(payload.mid(1, nameLength));
    QByteArray rest = payload.mid(1 + nameLength);
    if (HasSizePrefix(result.ClassName)) {
        if (rest.size() < 4)
            return result;
        quint32 length = qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(rest.constData()));
        // A metafile's length counts its own four bytes.
        if (result.ClassName == QLatin1String("TMetafile") && length >= 4)
            length -= 4;
        // mid stops at the end of the array, so a stated length longer than what remains takes
        // only what is there.
        rest = rest.mid(4, length);
    }
    result.Bytes = rest;
    result.Valid = true;
    return result;
}

QString EncodePicturePropData(const QString& className, const QByteArray& imageBytes)
{
    const QString graphicClass = className.isEmpty() ? PictureClassFor(imageBytes) : className;
    QByteArray payload;
    const QByteArray name = graphicClass.toLatin1();
    payload += static_cast<char>(name.size());
    payload += name;
    if (HasSizePrefix(graphicClass)) {
        quint32 length = static_cast<quint32>(imageBytes.size());
        // The inverse of the decoder's subtraction: a 100-byte metafile is stored with the length
        // 104.
        if (graphicClass == QLatin1String("TMetafile"))
            length += 4;
        uchar prefix[4];
        qToLittleEndian(length, prefix);
        payload.append(reinterpret_cast<const char*>(prefix), 4);
    }
    payload += imageBytes;

    QByteArray stream;
    stream += '\x04';
    stream += "Data";
    stream += kBinaryValue;
    uchar length[4];
    qToLittleEndian(static_cast<quint32>(payload.size()), length);
    stream.append(reinterpret_cast<const char*>(length), 4);
    stream += payload;
    stream += '\0'; // end of the property list
    return QString::fromLatin1(stream.toHex().toUpper());
}

} // namespace layout
