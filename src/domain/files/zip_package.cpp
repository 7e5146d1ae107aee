/*
 * Opens a zip package read-only with libzip and indexes its entries by lower-cased name with
 * leading slashes stripped. It then streams a chosen entry in 256 KiB pieces into a TXmlStream,
 * while a shared TPackageProgress counts the bytes and may cancel. Open must succeed before Find,
 * Size or Parse are used, because all three go through the archive handle and the index that Open
 * fills. ResolveTarget and RelationshipsPart are pure string helpers that turn relationship
 * targets and part names into the keys Find looks up.
 */
#include "zip_package.h"

#include "xml_stream.h"

#include <QFile>

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <vector>

namespace {

// Only ASCII letters are folded. Indexing and lookup both use this same folding, so their keys
// always agree.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& ch : lower) {
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    }
    return lower;
}

} // namespace

bool TPackageProgress::Advance(qint64 bytes)
{
    Done += bytes;
    // The report sees Done capped at Total, so a declared size smaller than the bytes actually
    // read never reports past the total, though Done itself keeps growing. Once Cancelled is set
    // it stays set.
    if (Report && !Report(std::min(Done, Total), Total))
        Cancelled = true;
    return !Cancelled;
}

double TPackageProgress::Share() const
{
    // With no declared total or nothing read yet the share is 1; otherwise the ratio is kept
    // within [1e-6, 1], e.g. Done 50 of 200 gives 0.25, and Done 300 of 200 gives 1.
    if (Total <= 0 || Done <= 0)
        return 1;
    return std::clamp(static_cast<double>(Done) / static_cast<double>(Total), 1e-6, 1.0);
}

TZipPackage::~TZipPackage()
{
    if (FArchive)
        zip_discard(FArchive);
}

bool TZipPackage::Open(const QString& path, QString* error)
{
    int code = 0;
    // QFile::encodeName gives the path in the file system's local encoding, which is what libzip
    // expects.
    FArchive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!FArchive) {
        zip_error_t why;
        zip_error_init_with_code(&why, code);
        if (error)
            *error = QString::fromUtf8(zip_error_strerror(&why));
        zip_error_fini(&why);
        return false;
    }
    const zip_int64_t entries = zip_get_num_entries(FArchive, 0);
    // A negative count reserves nothing, and the loop below then runs zero times.
    FEntries.reserve(static_cast<size_t>(std::max<zip_int64_t>(entries, 0)));
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* name = zip_get_name(FArchive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!name)
            continue;
        std::string_view part(name);
        while (part.starts_with('/'))
            part.remove_prefix(1);
        // emplace leaves an existing key untouched, e.g. "/Xl/Book.xml" and "xl/book.xml" both map
        // to "xl/book.xml" and the lower index is kept.
        FEntries.emplace(Lower(part), i); // the first of equal names counts
    }
    return true;
}

qint64 TZipPackage::Find(std::string_view partName) const
{
    while (partName.starts_with('/'))
        partName.remove_prefix(1);
    const auto found = FEntries.find(Lower(partName));
    return found == FEntries.end() ? -1 : found->second;
}

qint64 TZipPackage::Size(qint64 entry) const
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (entry < 0 || zip_stat_index(FArchive, static_cast<zip_uint64_t>(entry), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return 0;
    // The size is capped at 2^50 so the unsigned value always fits a qint64; an unknown size or a
    // bad entry gives 0.
    return static_cast<qint64>(std::min<zip_uint64_t>(stat.size, 1ull << 50));
}

bool TZipPackage::Parse(qint64 entry, TXmlStream& stream, TPackageProgress& progress, QString* error) const
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (entry < 0)
        return fail(QStringLiteral("missing part"));
    zip_file_t* file = zip_fopen_index(FArchive, static_cast<zip_uint64_t>(entry), 0);
    if (!file)
        return fail(QString::fromUtf8(zip_strerror(FArchive)));
    // The unique_ptr closes the entry on every return path, including the early failures inside
    // the loop.
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(file, zip_fclose);
    constexpr zip_uint64_t kPiece = 256 * 1024;
    std::vector<char> buffer(kPiece);
    for (;;) {
        const zip_int64_t read = zip_fread(file, buffer.data(), kPiece);
        if (read < 0)
            return fail(QString::fromUtf8(zip_file_strerror(file)));
        if (read == 0)
            break;
        // Each piece is handed over as soon as it is read, so memory stays at one buffer whatever
        // the entry's size.
        if (!stream.Feed(buffer.data(), static_cast<size_t>(read)))
            return fail(stream.Error());
        // A cancel returns false with an empty reason, which tells it apart from read or parse
        // failures.
        if (!progress.Advance(read))
            return fail(QString());
    }
    // Finish lets the reader report a document that ended early, after the last piece.
    if (!stream.Finish())
        return fail(stream.Error());
    return true;
}

std::string TZipPackage::ResolveTarget(std::string_view sourcePart, std::string_view target)
{
    std::string decoded;
    decoded.reserve(target.size());
    for (size_t i = 0; i < target.size(); ++i) {
        const char ch = target[i];
        int code = 0;
        // A "%" followed by two hex digits becomes one byte; the sign checks keep a sign from
        // being read as part of the number, and the ptr test requires both characters to be
        // consumed, e.g. "%20" becomes a space while "%2G" stays as text.
        if (ch == '%' && i + 2 < target.size() && target[i + 1] != '-' && target[i + 1] != '+' &&
            std::from_chars(target.data() + i + 1, target.data() + i + 3, code, 16).ptr == target.data() + i + 3) {
            decoded += static_cast<char>(code);
            i += 2;
        } else {
            decoded += ch == '\\' ? '/' : ch;
        }
    }
    std::vector<std::string_view> segments;
    std::string_view rest(decoded);
    std::string base;
    // Only a relative target starts from the source part's folder; an absolute one starts at the
    // root, and the empty segment its leading slash leaves is dropped by push.
    if (!rest.starts_with('/')) {
        const size_t slash = sourcePart.rfind('/');
        base = slash == std::string_view::npos ? std::string() : std::string(sourcePart.substr(0, slash));
    }
    auto push = [&segments](std::string_view segment) {
        if (segment.empty() || segment == ".")
            return;
        // A ".." above the root is dropped, so the result never starts with "..", e.g. source
        // "xl/workbook.xml" with target "../../a.xml" resolves to "a.xml".
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
            return;
        }
        segments.push_back(segment);
    };
    auto split = [&push](std::string_view path) {
        size_t start = 0;
        // The "<=" lets a trailing empty segment be visited, and push skips empty segments from
        // doubled or trailing slashes, e.g. "xl/workbook.xml" with "worksheets/sheet1.xml" gives
        // "xl/worksheets/sheet1.xml".
        while (start <= path.size()) {
            size_t end = path.find('/', start);
            if (end == std::string_view::npos)
                end = path.size();
            push(path.substr(start, end - start));
            start = end + 1;
        }
    };
    split(base);
    // A fragment or a query is not part of the name.
    const size_t cut = rest.find_first_of("#?");
    // When neither "#" nor "?" occurs, cut is npos and the whole rest is kept.
    split(rest.substr(0, cut));
    std::string resolved;
    for (std::string_view segment : segments) {
        if (!resolved.empty())
            resolved += '/';
        resolved += segment;
    }
    return resolved;
}

std::string TZipPackage::RelationshipsPart(std::string_view part)
{
    const size_t slash = part.rfind('/');
    // A part at the root keeps its relationships in the root "_rels" folder.
    if (slash == std::string_view::npos)
        return "_rels/" + std::string(part) + ".rels";
    return std::string(part.substr(0, slash)) + "/_rels/" + std::string(part.substr(slash + 1)) + ".rels";
}
