/*
 * Assembles dBase III table bytes for tests: a 32-byte header holding record count, header length
 * and record length in the machine's byte order, one 32-byte descriptor per TDbfField, a carriage
 * return, fixed-width records each led by a deletion flag, then a 0x1A end byte.
 */
#pragma once

#include <QByteArray>
#include <QList>

#include <cstring>

// Builds dBase III files byte by byte for tests.
struct TDbfField
{
    QByteArray Name;
    char Type;
    quint8 Length;
};

inline QByteArray BuildDbf(const QList<TDbfField>& fields, const QList<QList<QByteArray>>& records,
                           const QList<bool>& deleted = {}, qint32 declaredCount = -1)
{
    // Two fields give 32 + 64 + 1 = 97 bytes: header, descriptors and the closing carriage return.
    const quint16 headerLength = static_cast<quint16>(32 + 32 * fields.size() + 1);
    quint16 recordLength = 1;
    for (const TDbfField& f : fields)
        recordLength = static_cast<quint16>(recordLength + f.Length);
    QByteArray bytes(32, '\0');
    bytes[0] = 3;
    bytes[1] = 124;
    bytes[2] = 12;
    bytes[3] = 13;
    // A non-negative declaredCount is written in place of the real count, so a header can disagree
    // with its records.
    const qint32 count = declaredCount >= 0 ? declaredCount : static_cast<qint32>(records.size());
    std::memcpy(bytes.data() + 4, &count, 4);
    std::memcpy(bytes.data() + 8, &headerLength, 2);
    std::memcpy(bytes.data() + 10, &recordLength, 2);
    for (const TDbfField& f : fields) {
        QByteArray descriptor(32, '\0');
        std::memcpy(descriptor.data(), f.Name.constData(), static_cast<size_t>(std::min<qsizetype>(f.Name.size(), 11)));
        descriptor[11] = f.Type;
        descriptor[16] = static_cast<char>(f.Length);
        bytes += descriptor;
    }
    bytes += '\r';
    for (qsizetype r = 0; r < records.size(); ++r) {
        bytes += (r < deleted.size() && deleted[r]) ? '*' : ' ';
        for (qsizetype i = 0; i < fields.size(); ++i) {
            QByteArray value = i < records[r].size() ? records[r][i] : QByteArray();
            // Short values are padded with spaces and long ones cut, so every record stays
            // recordLength bytes.
            value = value.leftJustified(fields[i].Length, ' ', true);
            bytes += value;
        }
    }
    bytes += '\x1A';
    return bytes;
}
