/*
 * Reads ZPL or TSPL printer bytes back into white RGB32 pictures, one per label, for tests to
 * inspect. DecodeZpl walks ^ and ~ commands, keeps those outside ^XA...^XZ as setup, remembers ^FO
 * positions and decodes each ^GF through GraphicBits, which takes either plain hex via
 * DecodeZplHex or CRC-checked :Z64: data; at ^XZ the graphics are drawn on a blank label.
 * DecodeTspl reads CRLF lines, turns SIZE millimetres into dots, paints BITMAP and BAR on the
 * canvas made by CLS and emits a label at each PRINT. The first error stops decoding and is
 * returned with the labels finished so far.
 */
#include "label_decoder.h"

#include <QPainter>

namespace {

// Gives 0 to 15 for a hexadecimal digit of either case and -1 otherwise, which DecodeZplHex uses
// to tell data from other characters.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// MSB-first CRC-16 with polynomial 0x1021, starting at zero and with no final xor, taken over the
// base64 text itself.
quint16 Crc16Ccitt(const QByteArray& data)
{
    quint16 crc = 0;
    for (char c : data) {
        crc ^= static_cast<quint16>(static_cast<uchar>(c)) << 8;
        for (int i = 0; i < 8; ++i)
            crc = static_cast<quint16>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

QImage BlankLabel(int width, int height)
{
    // A missing width or length gives 0, which would make a null QImage; the floor of 1 keeps the
    // picture valid.
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Draws rows of bits (a set bit black unless inverted) at x, y.
void DrawBits(QImage& image, int x0, int y0, const QByteArray& bits, int bytesPerRow, bool setIsBlack)
{
    // Only whole rows are drawn and bytesPerRow 0 draws nothing; 6 bytes at 2 a row give 3 rows of
    // 16 pixels.
    const int rows = bytesPerRow > 0 ? static_cast<int>(bits.size() / bytesPerRow) : 0;
    for (int r = 0; r < rows; ++r) {
        for (int b = 0; b < bytesPerRow * 8; ++b) {
            // Bit 7 of each byte is the leftmost pixel.
            const bool set = (static_cast<uchar>(bits[r * bytesPerRow + b / 8]) >> (7 - b % 8)) & 1;
            const int x = x0 + b;
            const int y = y0 + r;
            // Dots outside the picture are dropped, and pixels not matching setIsBlack stay white.
            if (set == setIsBlack && x >= 0 && y >= 0 && x < image.width() && y < image.height())
                image.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
}

} // namespace

QByteArray DecodeZplHex(const QByteArray& data, int bytesPerRow, int totalBytes, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    // The total must be a whole number of rows, e.g. 12 bytes at 3 a row.
    if (bytesPerRow <= 0 || totalBytes <= 0 || totalBytes % bytesPerRow != 0)
        return fail(QStringLiteral("bad graphic sizes %1 / %2").arg(totalBytes).arg(bytesPerRow));
    // Each byte is two hex characters, so a row of 3 bytes is 6 characters.
    const int rowChars = bytesPerRow * 2;
    QByteArray hex;       // all rows so far
    QByteArray row;       // the row being read
    QByteArray previous;  // the last whole row
    int count = 0;
    auto endRow = [&] {
        hex += row;
        previous = row;
        row.clear();
    };
    for (char c : data) {
        if (c == '\n' || c == '\r' || c == ' ')
            continue;
        // G to Y count 1 to 19 and g to z count 20 to 400, and counts add up: "gIF" gives 20 + 3 =
        // 23 F characters.
        if (c >= 'G' && c <= 'Y') {
            count += c - 'G' + 1;
        } else if (c >= 'g' && c <= 'z') {
            count += (c - 'g' + 1) * 20;
        } else if (c == ',' || c == '!') {
            if (count)
                return fail(QStringLiteral("a count before '%1'").arg(c));
            // ',' fills the rest of the row with '0' (no dots) and '!' with 'F'; on an empty row
            // this makes a whole row.
            row += QByteArray(rowChars - row.size(), c == ',' ? '0' : 'F');
            endRow();
        } else if (c == ':') {
            // ':' copies the previous whole row, so it is accepted only at a row's start, after a
            // row and without a pending count.
            if (!row.isEmpty() || previous.isEmpty() || count)
                return fail(QStringLiteral("':' not at the start of a row after one"));
            row = previous;
            endRow();
        } else if (HexValue(c) >= 0) {
            // A digit without a count appears once; the count is used up by this digit.
            const int times = count ? count : 1;
            count = 0;
            // A run may not reach into the next row.
            if (row.size() + times > rowChars)
                return fail(QStringLiteral("a run past the row's end"));
            row += QByteArray(times, c);
            if (row.size() == rowChars)
                endRow();
        } else {
            return fail(QStringLiteral("unexpected character '%1'").arg(c));
        }
    }
    // A trailing partial row or a count with no digit after it is rejected.
    if (!row.isEmpty() || count)
        return fail(QStringLiteral("the last row is not whole"));
    // Rows always hold an even number of characters, so every pair becomes one byte.
    QByteArray bytes = QByteArray::fromHex(hex);
    if (bytes.size() != totalBytes)
        return fail(QStringLiteral("%1 bytes instead of %2").arg(bytes.size()).arg(totalBytes));
    return bytes;
}

namespace {

QList<QByteArray> Params(const QByteArray& text)
{
    return text.split(',');
}

// The bits of a ^GF field's data, either form.
QByteArray GraphicBits(const QByteArray& data, int total, int perRow, QString* error)
{
    // Data without the :Z64: prefix is read as hexadecimal rows.
    if (!data.startsWith(":Z64:"))
        return DecodeZplHex(data, perRow, total, error);
    // The CRC is the hex after the last colon, and the base64 lies between the 5-character prefix
    // and that colon.
    const qsizetype crcAt = data.lastIndexOf(':');
    const QByteArray base64 = data.mid(5, crcAt - 5);
    bool ok = false;
    const quint16 crc = static_cast<quint16>(data.mid(crcAt + 1).toUInt(&ok, 16));
    if (!ok || crc != Crc16Ccitt(base64)) {
        *error = QStringLiteral("the :Z64: CRC does not match");
        return QByteArray();
    }
    QByteArray packed = QByteArray::fromBase64(base64, QByteArray::AbortOnBase64DecodingErrors);
    // qUncompress wants the size in front of the zlib stream.
    QByteArray sized(4, '\0');
    sized[0] = static_cast<char>((total >> 24) & 0xFF);
    sized[1] = static_cast<char>((total >> 16) & 0xFF);
    sized[2] = static_cast<char>((total >> 8) & 0xFF);
    sized[3] = static_cast<char>(total & 0xFF);
    const QByteArray bits = qUncompress(sized + packed);
    // The bytes are still returned, but DecodeZpl gives up on any error text.
    if (bits.size() != total)
        *error = QStringLiteral("the :Z64: data gives %1 bytes instead of %2").arg(bits.size()).arg(total);
    return bits;
}

} // namespace

TDecodedJob DecodeZpl(const QByteArray& job)
{
    TDecodedJob result;
    qsizetype at = 0;
    bool inFormat = false;
    // Width, length and field origin are not reset at ^XA, so a later format without ^PW, ^LL or
    // ^FO keeps the earlier values.
    int width = 0, length = 0, fieldX = 0, fieldY = 0;
    TDecodedLabel label;
    // Graphics wait until ^XZ because ^PW and ^LL may come after them.
    struct TGraphic { int X, Y, PerRow; QByteArray Bits; };
    std::vector<TGraphic> graphics;
    while (at < job.size()) {
        const char c = job[at];
        // Only spaces and line breaks may sit between commands.
        if (c != '^' && c != '~') {
            if (c != '\n' && c != '\r' && c != ' ') {
                result.Error = QStringLiteral("stray byte at %1").arg(at);
                return result;
            }
            ++at;
            continue;
        }
        // A name is the prefix and two letters; its arguments run to the next '^' or '~'.
        const QByteArray name = job.mid(at, 3);
        qsizetype end = at + 3;
        while (end < job.size() && job[end] != '^' && job[end] != '~')
            ++end;
        const QByteArray arguments = job.mid(at + 3, end - at - 3).trimmed();
        at = end;
        if (name == "^XA") {
            inFormat = true;
            // ^XA starts a fresh label and drops graphics from any unfinished format.
            label = TDecodedLabel();
            graphics.clear();
            continue;
        }
        if (!inFormat) {
            result.Setup += name + arguments;
            continue;
        }
        // Graphic data is left out so Commands can be compared without it.
        if (name != "^GF")
            label.Commands += name + arguments;
        if (name == "^PW") {
            width = arguments.toInt();
        } else if (name == "^LL") {
            length = arguments.toInt();
        } else if (name == "^LH") {
            label.HomeX = Params(arguments).value(0).toInt();
            label.HomeY = Params(arguments).value(1).toInt();
        } else if (name == "^FO") {
            fieldX = Params(arguments).value(0).toInt();
            fieldY = Params(arguments).value(1).toInt();
        } else if (name == "^PQ") {
            label.Quantity = Params(arguments).value(0).toInt();
        } else if (name == "^GF") {
            // ^GFa,b,c,d,data: the data is everything after the fourth comma.
            const QList<QByteArray> p = arguments.split(',');
            // Only the 'A' form, hexadecimal or :Z64: text, is read.
            if (p.size() < 5 || p[0] != "A") {
                result.Error = QStringLiteral("a ^GF field this decoder does not read");
                return result;
            }
            const int total = p[2].toInt();
            const int perRow = p[3].toInt();
            qsizetype dataAt = 0;
            // Five parameters guarantee four commas; dataAt stops just past the fourth.
            for (int commas = 0; commas < 4; ++dataAt)
                commas += arguments[dataAt] == ',';
            QString error;
            const QByteArray bits = GraphicBits(arguments.mid(dataAt), total, perRow, &error);
            if (!error.isEmpty()) {
                result.Error = error;
                return result;
            }
            graphics.push_back({fieldX, fieldY, perRow, bits});
        } else if (name == "^XZ") {
            inFormat = false;
            // The picture takes the latest ^PW and ^LL, then every graphic is drawn at its own
            // ^FO.
            label.Picture = BlankLabel(width, length);
            for (const TGraphic& g : graphics)
                DrawBits(label.Picture, g.X, g.Y, g.Bits, g.PerRow, true);
            result.Labels.push_back(label);
        }
    }
    if (inFormat)
        result.Error = QStringLiteral("a format without ^XZ");
    return result;
}

TDecodedJob DecodeTspl(const QByteArray& job, int dpi)
{
    TDecodedJob result;
    qsizetype at = 0;
    QImage canvas;
    int homeX = 0, homeY = 0;
    bool labels = false;
    // Cuts the two-character unit: "50 mm" at 203 dpi gives 50 / 25.4 * 203 = 399.6, so 400 dots.
    auto dots = [dpi](const QByteArray& mm) { return qRound(mm.trimmed().chopped(2).trimmed().toDouble() / 25.4 * dpi); };
    QSize size;
    while (at < job.size()) {
        // A last line without CRLF runs to the end of the job.
        qsizetype end = job.indexOf("\r\n", at);
        if (end < 0)
            end = job.size();
        QByteArray line = job.mid(at, end - at);
        // BITMAP is handled before the line is used because its raw bytes may contain CRLF.
        if (line.startsWith("BITMAP ")) {
            // BITMAP x,y,width bytes,height,mode, then the raw bits.
            qsizetype dataAt = at;
            for (int commas = 0; commas < 5 && dataAt < job.size(); ++dataAt)
                commas += job[dataAt] == ',';
            // The parameters lie between the 7-character "BITMAP " and the fifth comma: "BITMAP
            // 10,20,2,3,0," gives 6 raw bytes, then CRLF.
            const QList<QByteArray> p = job.mid(at + 7, dataAt - at - 8).split(',');
            const int perRow = p.value(2).toInt();
            const int rows = p.value(3).toInt();
            const qsizetype bytes = qsizetype(perRow) * rows;
            // Only mode 0 is read, and the raw bytes must fit in the job and be followed by CRLF.
            if (p.size() != 5 || p[4] != "0" || dataAt + bytes + 2 > job.size() || job.mid(dataAt + bytes, 2) != "\r\n") {
                result.Error = QStringLiteral("a BITMAP command this decoder does not read");
                return result;
            }
            if (canvas.isNull()) {
                result.Error = QStringLiteral("BITMAP before CLS");
                return result;
            }
            // A clear bit prints.
            DrawBits(canvas, p[0].toInt(), p[1].toInt(), job.mid(dataAt, bytes), perRow, false);
            // Reading resumes after the raw bytes and their CRLF.
            at = dataAt + bytes + 2;
            continue;
        }
        at = end + 2;
        if (line.isEmpty())
            continue;
        // Lines before the first CLS form the setup; later SIZE lines still apply but are not
        // recorded.
        if (!labels && !line.startsWith("CLS"))
            result.Setup += line + '\n';
        if (line.startsWith("SIZE ")) {
            const QList<QByteArray> p = line.mid(5).split(',');
            size = QSize(dots(p.value(0)), dots(p.value(1)));
        } else if (line.startsWith("REFERENCE ")) {
            homeX = line.mid(10).split(',').value(0).toInt();
        } else if (line.startsWith("SHIFT ")) {
            homeY = line.mid(6).toInt();
        } else if (line.startsWith("BAR ")) {
            const QList<QByteArray> p = line.mid(4).split(',');
            if (canvas.isNull() || p.size() != 4) {
                result.Error = QStringLiteral("a BAR command this decoder does not read");
                return result;
            }
            QPainter painter(&canvas);
            painter.fillRect(QRect(p[0].toInt(), p[1].toInt(), p[2].toInt(), p[3].toInt()), Qt::black);
        } else if (line == "CLS") {
            labels = true;
            canvas = BlankLabel(size.width(), size.height());
        } else if (line.startsWith("PRINT ")) {
            const QList<QByteArray> p = line.mid(6).split(',');
            TDecodedLabel label;
            // QImage detaches on change, so later drawing leaves this label's picture as it was at
            // PRINT.
            label.Picture = canvas;
            // "PRINT 2,3" gives 2 * 3 = 6 labels; "PRINT 2" gives 2.
            label.Quantity = p.value(0).toInt() * (p.size() > 1 ? p[1].toInt() : 1);
            label.HomeX = homeX;
            label.HomeY = homeY;
            result.Labels.push_back(label);
        }
    }
    return result;
}
