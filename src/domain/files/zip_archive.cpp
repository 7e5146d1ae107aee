#include "zip_archive.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <zip.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace {

QString ZipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString ArchiveErrorText(zip_t* archive)
{
    return QString::fromLocal8Bit(zip_error_strerror(zip_get_error(archive)));
}

struct TZipCloser
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using TZipHandle = std::unique_ptr<zip_t, TZipCloser>;

struct TZipFileCloser
{
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

TZipHandle OpenZip(const QString& path, int flags, QString* error)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), flags, &code);
    if (!archive && error)
        *error = ZipErrorText(code);
    return TZipHandle(archive);
}

// Why an entry may not be written into the folder, or nothing.
QString RefusalOf(zip_t* archive, zip_uint64_t index, const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("the entry has no name");
    if (name.endsWith(u'/') || name.endsWith(u'\\'))
        return QStringLiteral("a folder");
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(u':'))
        return QStringLiteral("the name holds a folder part");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("not a file name");
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
        const mode_t mode = attributes >> 16;
        if (S_ISLNK(mode))
            return QStringLiteral("a link");
        if (mode != 0 && !S_ISREG(mode))
            return QStringLiteral("not a plain file");
    }
    return QString();
}

} // namespace

bool AddFilesToZip(const QString& zipPath, const QStringList& files, QString* error)
{
    const QFileInfo target(zipPath);
    QTemporaryFile temporary(target.absolutePath() + u'/' + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!temporary.open()) {
        if (error)
            *error = QStringLiteral("cannot write into %1: %2").arg(target.absolutePath(), temporary.errorString());
        return false;
    }
    const bool exists = target.exists();
    if (exists) {
        // An existing archive is updated in a copy: its other entries stay.
        QFile original(zipPath);
        if (!original.open(QIODevice::ReadOnly)) {
            if (error)
                *error = original.errorString();
            return false;
        }
        while (!original.atEnd()) {
            const QByteArray chunk = original.read(1 << 20);
            if (chunk.isEmpty() || temporary.write(chunk) != chunk.size()) {
                if (error)
                    *error = QStringLiteral("cannot copy %1: %2").arg(zipPath, temporary.errorString());
                return false;
            }
        }
    }
    temporary.close();

    TZipHandle archive = OpenZip(temporary.fileName(), exists ? 0 : ZIP_CREATE | ZIP_TRUNCATE, error);
    if (!archive)
        return false;
    for (const QString& file : files) {
        const QByteArray name = QFileInfo(file).fileName().toUtf8();
        zip_source_t* source = zip_source_file(archive.get(), QFile::encodeName(file).constData(), 0, -1);
        const zip_int64_t index =
            source ? zip_file_add(archive.get(), name.constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (error)
                *error = QStringLiteral("cannot add %1: %2").arg(file, ArchiveErrorText(archive.get()));
            if (source)
                zip_source_free(source);
            return false;
        }
        // Label data are large and repetitive: the fastest deflate level
        // already shrinks them several times, at a fraction of the time.
        zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    }
    const bool empty = zip_get_num_entries(archive.get(), 0) == 0;
    if (zip_close(archive.get()) != 0) {
        if (error)
            *error = ArchiveErrorText(archive.get());
        return false;
    }
    archive.release();
    if (empty) {
        // libzip removes an archive without entries; an empty archive is
        // still an archive: the end record alone.
        QFile blank(temporary.fileName());
        const QByteArray endRecord = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
        if (!blank.open(QIODevice::WriteOnly | QIODevice::Truncate) || blank.write(endRecord) != endRecord.size()) {
            if (error)
                *error = blank.errorString();
            return false;
        }
    }
    // An archive is for carrying to other computers: readable like any
    // document, not private like the temporary file it was.
    QFile::setPermissions(temporary.fileName(), exists ? QFile::permissions(zipPath)
                                                       : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(zipPath).constData()) != 0) {
        if (error)
            *error = QStringLiteral("cannot replace %1").arg(zipPath);
        return false;
    }
    temporary.setAutoRemove(false);
    return true;
}

bool ExtractZip(const QString& zipPath, const QString& folder, TZipExtraction& result, QString* error)
{
    TZipHandle archive = OpenZip(zipPath, ZIP_RDONLY | ZIP_CHECKCONS, error);
    if (!archive)
        return false;
    const QDir target(folder);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const char* raw = zip_get_name(archive.get(), static_cast<zip_uint64_t>(index), ZIP_FL_ENC_GUESS);
        if (!raw) {
            if (error)
                *error = ArchiveErrorText(archive.get());
            return false;
        }
        const QString name = QString::fromUtf8(raw);
        if (const QString refusal = RefusalOf(archive.get(), static_cast<zip_uint64_t>(index), name); !refusal.isEmpty()) {
            result.Skipped.append(QStringLiteral("%1: %2").arg(name, refusal));
            continue;
        }
        std::unique_ptr<zip_file_t, TZipFileCloser> entry(zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(index), 0));
        if (!entry) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(name, ArchiveErrorText(archive.get()));
            return false;
        }
        QSaveFile file(target.filePath(name));
        if (!file.open(QIODevice::WriteOnly)) {
            if (error)
                *error = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
            return false;
        }
        QByteArray buffer(1 << 16, Qt::Uninitialized);
        for (;;) {
            // The entry's checksum is compared when its end is read.
            const zip_int64_t read = zip_fread(entry.get(), buffer.data(), static_cast<zip_uint64_t>(buffer.size()));
            if (read < 0) {
                if (error)
                    *error = QStringLiteral("%1: %2").arg(name, QString::fromLocal8Bit(zip_error_strerror(zip_file_get_error(entry.get()))));
                file.cancelWriting();
                return false;
            }
            if (read == 0)
                break;
            if (file.write(buffer.constData(), read) != read) {
                if (error)
                    *error = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
                file.cancelWriting();
                return false;
            }
        }
        if (!file.commit()) {
            if (error)
                *error = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
            return false;
        }
        result.Files.append(name);
    }
    return true;
}

bool ZipEntryNames(const QString& zipPath, QStringList& names, QString* error)
{
    TZipHandle archive = OpenZip(zipPath, ZIP_RDONLY, error);
    if (!archive)
        return false;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const char* raw = zip_get_name(archive.get(), static_cast<zip_uint64_t>(index), ZIP_FL_ENC_GUESS);
        names.append(raw ? QString::fromUtf8(raw) : QString());
    }
    return true;
}
