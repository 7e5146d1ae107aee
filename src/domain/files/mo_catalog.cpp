/*
 * Parses a gettext binary catalog held in memory. The magic number at the start decides the byte
 * order, and the header gives the entry count and the offsets of two tables of (length, offset)
 * pairs, one for originals and one for translations. Each pair locates a string elsewhere in the
 * file. The caller's map is replaced only when every entry lies within the file; on any failure it
 * keeps its old content.
 */
#include "mo_catalog.h"

#include "../common/atomic_file.h"

#include <QtEndian>

namespace {

constexpr quint32 kMagic = 0x950412de;

} // namespace

bool ReadMoCatalog(const QString& path, QHash<QString, QString>& catalog)
{
    QByteArray bytes;
    // The header words read below sit at offsets 8, 12 and 16, so anything shorter than the
    // 28-byte header cannot be a catalog.
    if (!ReadWholeFile(path, bytes) || bytes.size() < 28)
        return false;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const quint32 magicLE = qFromLittleEndian<quint32>(data);
    const bool littleEndian = magicLE == kMagic;
    if (!littleEndian && qFromBigEndian<quint32>(data) != kMagic)
        return false;
    const quint64 size = static_cast<quint64>(bytes.size());
    auto word = [&](quint64 offset) -> quint32 {
        return littleEndian ? qFromLittleEndian<quint32>(data + offset) : qFromBigEndian<quint32>(data + offset);
    };
    const quint32 count = word(8);
    const quint32 originals = word(12);
    const quint32 translations = word(16);
    // Each table entry takes 8 bytes, so both tables must end inside the file; e.g. a count of 10
    // at offset 28 needs at least 108 bytes. This lets text() read any entry's two words without
    // further checks.
    if (static_cast<quint64>(originals) + 8ull * count > size || static_cast<quint64>(translations) + 8ull * count > size)
        return false;

    auto text = [&](quint32 table, quint32 index, QString& out) {
        const quint32 length = word(table + 8ull * index);
        const quint32 offset = word(table + 8ull * index + 4);
        if (static_cast<quint64>(offset) + length > size)
            return false;
        QByteArray raw(bytes.constData() + offset, static_cast<qsizetype>(length));
        const qsizetype nul = raw.indexOf('\0'); // plural forms follow the first
        if (nul >= 0)
            raw.truncate(nul);
        out = QString::fromUtf8(raw);
        return true;
    };

    QHash<QString, QString> result;
    for (quint32 i = 0; i < count; ++i) {
        QString original;
        QString translation;
        if (!text(originals, i, original) || !text(translations, i, translation))
            return false;
        if (!original.isEmpty() && !translation.isEmpty())
            result.insert(original, translation);
    }
    catalog = std::move(result);
    return true;
}
