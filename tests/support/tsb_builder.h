/*
 * Produces the older binary template format: a 4-byte item count, then one fixed 888-byte record
 * per item, each followed by a length-prefixed BMP when the item has a picture, and last one
 * 88-byte page record. Each field is placed at a fixed offset by copying its bytes in the
 * machine's own byte order; bytes not set stay zero.
 */
#pragma once

#include <QByteArray>
#include <QList>

#include <cstring>

// Builds files of the older binary template format for tests, byte by byte
// after the format's tables.
struct TTsbItem
{
    // Defaults give a 10 by 5 item at the origin that shows its text.
    double Left = 0, Top = 0, Width = 10, Height = 5;
    bool BarCode = false, Linia = false, Kvadrat = false, Oval = false;
    qint32 LineDirection = 0;
    quint8 CheckSum = 0, ShowText = 1, BarType = 0;
    QByteArray DataCell, Caption; // single-byte text
    quint16 Border = 0;
    double BorderWidth = 1;
    qint32 BorderColor = 0;
    QByteArray Picture; // BMP file; empty: no picture
};

struct TTsbPage
{
    double LabelWidth = 80, LabelHeight = 50, Dx = 2, Dy = 3;
    quint8 FrameLines = 0;
    double FrameWidth = 1;
    qint32 FrameColor = 0;
    bool Portrait = true;
    qint32 Size = 9, Width = 210, Height = 297;
    qint32 MarginTop = 1, MarginLeft = 2, MarginBottom = 3, MarginRight = 4;
};

namespace tsb_detail {
template <typename T>
void Put(QByteArray& bytes, int at, T value)
{
    // Copies the value's bytes as they lie in memory; the caller must keep at + sizeof(T) inside
    // the array.
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}
inline void PutCounted(QByteArray& bytes, int at, const QByteArray& text)
{
    // One length byte comes before the text, so the text must fit in 255 bytes and in the space
    // before the next field.
    bytes[at] = static_cast<char>(text.size());
    std::memcpy(bytes.data() + at + 1, text.constData(), static_cast<size_t>(text.size()));
}
} // namespace tsb_detail

inline QByteArray BuildTsb(const QList<TTsbItem>& items, const TTsbPage& page, qint32 declaredCount = -1)
{
    using namespace tsb_detail;
    QByteArray bytes(4, '\0');
    // A non-negative declaredCount replaces the real count, so a test can write a header that
    // disagrees with its records; the default -1 writes items.size().
    Put<qint32>(bytes, 0, declaredCount >= 0 ? declaredCount : static_cast<qint32>(items.size()));
    for (const TTsbItem& item : items) {
        QByteArray record(888, '\0');
        Put<double>(record, 0, item.Left);
        Put<double>(record, 8, item.Top);
        Put<double>(record, 16, item.Width);
        Put<double>(record, 24, item.Height);
        record[37] = item.BarCode;
        record[39] = item.Linia;
        Put<qint32>(record, 40, item.LineDirection);
        record[44] = item.Kvadrat;
        record[45] = item.Oval;
        // The picture flag follows from whether Picture has bytes, so it always matches the block
        // appended after the record.
        record[46] = !item.Picture.isEmpty();
        record[47] = static_cast<char>(item.CheckSum);
        record[48] = static_cast<char>(item.ShowText);
        record[50] = static_cast<char>(item.BarType);
        PutCounted(record, 71, item.DataCell);
        PutCounted(record, 327, item.Caption);
        // Every item is written with the font name Arial.
        PutCounted(record, 588, "Arial");
        Put<quint16>(record, 860, item.Border);
        Put<double>(record, 864, item.BorderWidth);
        Put<qint32>(record, 872, item.BorderColor);
        bytes += record;
        // The picture follows its own record as a 4-byte length and then the BMP bytes, e.g. a
        // 70-byte BMP adds 74 bytes before the next record.
        if (!item.Picture.isEmpty()) {
            QByteArray length(4, '\0');
            Put<qint32>(length, 0, static_cast<qint32>(item.Picture.size()));
            bytes += length + item.Picture;
        }
    }
    // The page record is written once, after all items and their pictures.
    QByteArray record(88, '\0');
    Put<double>(record, 0, page.LabelWidth);
    Put<double>(record, 8, page.LabelHeight);
    Put<double>(record, 16, page.Dx);
    Put<double>(record, 24, page.Dy);
    record[32] = static_cast<char>(page.FrameLines);
    Put<double>(record, 40, page.FrameWidth);
    Put<qint32>(record, 52, page.FrameColor);
    record[56] = page.Portrait;
    Put<qint32>(record, 60, page.Size);
    Put<qint32>(record, 64, page.Width);
    Put<qint32>(record, 68, page.Height);
    Put<qint32>(record, 72, page.MarginTop);
    Put<qint32>(record, 76, page.MarginLeft);
    Put<qint32>(record, 80, page.MarginBottom);
    Put<qint32>(record, 84, page.MarginRight);
    return bytes + record;
}
