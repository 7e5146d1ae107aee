/*
 * Handles zip archives on disk through libzip. AddFilesToZip builds the new archive in a temporary
 * file next to the target, copying any existing archive first, then renames it into place.
 * ExtractZip works in two passes: PlanExtraction checks every entry's name, type, size and
 * uniqueness against the limits before any byte is written, and WriteEntry then streams each
 * planned entry into a newly created file, checking real byte counts again. Files created by a
 * failed extraction are removed. ZipEntryNames only lists names.
 */
#include "zip_archive.h"

#include "localization.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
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
    // zip_discard drops the handle without writing pending changes. A successful write must go
    // through zip_close and then release the handle.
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
    // A trailing separator marks a folder entry. The next check also refuses any name with a
    // separator or colon, such as "docs/a.txt" or "C:x", so every written file stays directly
    // inside the target folder.
    if (name.endsWith(u'/') || name.endsWith(u'\\'))
        return QStringLiteral("a folder");
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(u':'))
        return QStringLiteral("the name holds a folder part");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("not a file name");
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
        // For entries written on Unix, the mode sits in the upper 16 bits of the external
        // attributes. Entries from other systems skip the type checks.
        const mode_t mode = attributes >> 16;
        // Tools that write no file type (type bits 0) mean a plain file.
        if (S_ISLNK(mode))
            return QStringLiteral("a link");
        if ((mode & S_IFMT) != 0 && !S_ISREG(mode))
            return QStringLiteral("not a plain file");
    }
    return QString();
}

} // namespace

bool AddFilesToZip(const QString& zipPath, const QStringList& files, QString* error)
{
    const QFileInfo target(zipPath);
    // The temporary file sits in the target's own folder so the final rename replaces the target
    // there.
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
            // The copy goes in 1 MB chunks. An empty read before atEnd counts as a failure rather
            // than looping forever.
            const QByteArray chunk = original.read(1 << 20);
            if (chunk.isEmpty() || temporary.write(chunk) != chunk.size()) {
                if (error)
                    *error = QStringLiteral("cannot copy %1: %2").arg(zipPath, temporary.errorString());
                return false;
            }
        }
    }
    temporary.close();

    // An existing archive is opened as copied. A new one is created over the empty temporary file.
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
            // The source is freed here only because zip_file_add failed. On success the archive
            // owns it.
            if (source)
                zip_source_free(source);
            return false;
        }
        // Label data are large and repetitive: the fastest deflate level
        // already shrinks them several times, at a fraction of the time.
        zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    }
    // The entry count is read before zip_close, because the handle is gone once the close
    // succeeds.
    const bool empty = zip_get_num_entries(archive.get(), 0) == 0;
    if (zip_close(archive.get()) != 0) {
        if (error)
            *error = ArchiveErrorText(archive.get());
        return false;
    }
    // A successful zip_close has freed the archive, so the handle must not discard it again. After
    // a failed close the handle still owns it and discards it on return.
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
    // Until this rename succeeds, the target is untouched.
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(zipPath).constData()) != 0) {
        if (error)
            *error = QStringLiteral("cannot replace %1").arg(zipPath);
        return false;
    }
    // The file now lives under zipPath, so the temporary object must not try to remove it.
    temporary.setAutoRemove(false);
    return true;
}

namespace {

// An entry to be written: its index, name and declared size.
struct TPlannedEntry
{
    zip_uint64_t Index = 0;
    QString Name;
    qint64 Size = 0;
};

// A limit in words: whole megabytes where it is some, else bytes.
QString SizeText(qint64 bytes)
{
    // Whole megabytes are shown only for exact multiples. For example, 2097152 bytes is shown as 2
    // megabytes, while 2097153 is shown in bytes.
    if (bytes >= (1 << 20) && bytes % (1 << 20) == 0)
        return _("%s МБ", {QString::number(bytes >> 20)});
    return _("%s байт", {QString::number(bytes)});
}

// Reads the archive's directory and decides, before a byte is written,
// which entries go and whether the archive stays within the limits.
bool PlanExtraction(zip_t* archive, const TZipLimits& limits, std::vector<TPlannedEntry>& plan, TZipExtraction& result,
                    QString* error)
{
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // The entry limit counts every entry, including ones that will later be skipped as refused.
    if (count > limits.MaxEntries) {
        if (error)
            *error = _("в архиве %s записей, больше допустимых %s", {QString::number(count), QString::number(limits.MaxEntries)});
        return false;
    }
    qint64 total = 0;
    QSet<QString> names;
    for (zip_int64_t index = 0; index < count; ++index) {
        const auto at = static_cast<zip_uint64_t>(index);
        const char* raw = zip_get_name(archive, at, ZIP_FL_ENC_GUESS);
        if (!raw) {
            if (error)
                *error = ArchiveErrorText(archive);
            return false;
        }
        const QString name = QString::fromUtf8(raw);
        if (const QString refusal = RefusalOf(archive, at, name); !refusal.isEmpty()) {
            // A refused entry is recorded and skipped without failing the archive, and it takes no
            // part in the size, total and duplicate checks.
            result.Skipped.append(QStringLiteral("%1: %2").arg(name, refusal));
            continue;
        }
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, at, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(name, ArchiveErrorText(archive));
            return false;
        }
        // A declared size beyond MaxTotalBytes is clamped to MaxTotalBytes + 1. This keeps a huge
        // 64-bit size from overflowing total, and the clamped value still exceeds a limit below.
        const qint64 size = stat.size > static_cast<zip_uint64_t>(limits.MaxTotalBytes) ? limits.MaxTotalBytes + 1
                                                                                         : static_cast<qint64>(stat.size);
        if (size > limits.MaxEntryBytes) {
            if (error)
                *error = _("файл %s в архиве больше %s", {name, SizeText(limits.MaxEntryBytes)});
            return false;
        }
        total += size;
        if (total > limits.MaxTotalBytes) {
            if (error)
                *error = _("содержимое архива больше %s", {SizeText(limits.MaxTotalBytes)});
            return false;
        }
        // A repeated name stops the whole extraction, since the second file could not be created
        // next to the first.
        if (names.contains(name)) {
            if (error)
                *error = _("файл %s встречается в архиве дважды", {name});
            return false;
        }
        names.insert(name);
        plan.push_back({at, name, size});
    }
    return true;
}

// Writes one entry into a file created new: an existing file or link of
// that name is refused, never written through. Stops when the real bytes
// pass what the entry declared or the limits.
bool WriteEntry(zip_t* archive, const TPlannedEntry& entry, const QString& path, const TZipLimits& limits,
                qint64 declaredTotal, qint64& written, const TZipProgress& progress, bool& created, QString* error)
{
    std::unique_ptr<zip_file_t, TZipFileCloser> source(zip_fopen_index(archive, entry.Index, 0));
    if (!source) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(entry.Name, ArchiveErrorText(archive));
        return false;
    }
    QFile file(path);
    // NewOnly makes opening fail when anything of that name already exists, so an existing file or
    // link is never written through. The new file gets owner-only permissions.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) {
        if (error)
            *error = _("не удалось создать файл %s: %s", {path, file.errorString()});
        return false;
    }
    // Set only once the file exists, so the caller removes only a file this call created.
    created = true;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    qint64 entryBytes = 0;
    for (;;) {
        // The entry's checksum is compared when its end is read.
        const zip_int64_t read = zip_fread(source.get(), buffer.data(), static_cast<zip_uint64_t>(buffer.size()));
        if (read < 0) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(entry.Name,
                                                      QString::fromLocal8Bit(zip_error_strerror(zip_file_get_error(source.get()))));
            return false;
        }
        // A clean end of data means the entry is complete. A shorter stream than declared is
        // accepted here.
        if (read == 0)
            return true;
        entryBytes += read;
        // written runs across all entries of the extraction, so the total limit covers the archive
        // as a whole.
        written += read;
        // Real bytes are checked against the planned size and both limits on every chunk, so an
        // entry that declares fewer bytes than it holds is stopped at once.
        if (entryBytes > entry.Size || entryBytes > limits.MaxEntryBytes || written > limits.MaxTotalBytes) {
            if (error)
                *error = _("файл %s в архиве длиннее, чем указано в архиве", {entry.Name});
            return false;
        }
        if (file.write(buffer.constData(), read) != read) {
            if (error)
                *error = _("не удалось записать файл %s: %s", {path, file.errorString()});
            return false;
        }
        // declaredTotal is the sum of the planned sizes, giving a fixed denominator for the
        // progress callback. A false return cancels the extraction.
        if (progress && !progress(written, declaredTotal)) {
            if (error)
                *error = _("прервано");
            return false;
        }
    }
}

} // namespace

bool ExtractZip(const QString& zipPath, const QString& folder, TZipExtraction& result, QString* error,
                const TZipLimits& limits, const TZipProgress& progress)
{
    // ZIP_CHECKCONS asks libzip to check the archive's consistency when it is opened, so a
    // malformed directory fails here.
    TZipHandle archive = OpenZip(zipPath, ZIP_RDONLY | ZIP_CHECKCONS, error);
    if (!archive)
        return false;
    std::vector<TPlannedEntry> plan;
    // Limits and names are all checked before any file is written, so an archive refused by its
    // directory leaves nothing in the folder.
    if (!PlanExtraction(archive.get(), limits, plan, result, error))
        return false;
    qint64 declaredTotal = 0;
    for (const TPlannedEntry& entry : plan)
        declaredTotal += entry.Size;

    const QDir target(folder);
    qint64 written = 0;
    for (const TPlannedEntry& entry : plan) {
        const QString path = target.filePath(entry.Name);
        bool created = false;
        if (!WriteEntry(archive.get(), entry, path, limits, declaredTotal, written, progress, created, error)) {
            // Nothing of a refused archive stays behind; a file that was
            // there before is not ours to remove.
            if (created)
                QFile::remove(path);
            // Every file already extracted in this call is removed as well, leaving result.Files
            // empty on failure.
            for (const QString& name : result.Files)
                QFile::remove(target.filePath(name));
            result.Files.clear();
            return false;
        }
        result.Files.append(entry.Name);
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
        // An unreadable name becomes an empty string, so names stays aligned with entry indices.
        // Names are appended to what the list already holds.
        names.append(raw ? QString::fromUtf8(raw) : QString());
    }
    return true;
}
