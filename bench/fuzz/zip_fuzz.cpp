// libFuzzer target: the archive reader on any bytes. Whatever it answers,
// the folder holds exactly the files it names (none after a refusal).

#include "domain/files/zip_archive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The scratch folder lives across inputs; each input overwrites the same input.zip.
    static QTemporaryDir scratch;
    const QString zip = scratch.filePath(QStringLiteral("input.zip"));
    {
        QFile file(zip);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    // A new out folder per input, removed when it goes out of scope, so files from one input never
    // count for the next.
    QTemporaryDir folder(scratch.filePath(QStringLiteral("out-XXXXXX")));
    TZipLimits limits;
    // Limits: 1 MiB in all, 512 KiB per entry, 64 entries.
    limits.MaxTotalBytes = 1 << 20;
    limits.MaxEntryBytes = 1 << 19;
    limits.MaxEntries = 64;
    TZipExtraction result;
    QString error;
    const bool ok = ExtractZip(zip, folder.path(), result, &error, limits);
    // Hidden and system entries are listed too, and both lists are sorted, so only the set of
    // names is compared.
    QStringList found = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    QStringList named = ok ? result.Files : QStringList();
    found.sort();
    named.sort();
    if (found != named || (!ok && error.isEmpty()))
        __builtin_trap();
    return 0;
}
