#include "system_memory.h"

#include <QFile>

// Adds MemAvailable and SwapFree from /proc/meminfo, each given in kB and converted to bytes.
qint64 AvailableMemoryBytes()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return -1;
    qint64 available = -1;
    qint64 swap = 0;
    // Lines as "MemAvailable:    8012345 kB".
    for (const QByteArray& line : meminfo.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Lines without a numeric second field are skipped.
        if (fields.size() < 2)
            continue;
        bool ok = false;
        const qint64 kilobytes = fields[1].toLongLong(&ok);
        if (!ok)
            continue;
        if (fields[0] == "MemAvailable:")
            available = kilobytes * 1024;
        else if (fields[0] == "SwapFree:")
            swap = kilobytes * 1024;
    }
    // Without a MemAvailable line the result is -1, even when swap was found; a missing SwapFree
    // counts as zero.
    return available < 0 ? -1 : available + swap;
}
