#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Zip archives whose entries all lie at the top level, named by their file
// names (the parameter archive).

// Adds files as top-level entries named by their file names, replacing
// entries of those names; the other entries of an existing archive stay.
// The archive is written beside the target and renamed into place, so a
// failure leaves an existing archive as it was. An archive may end up with
// no entries.
bool AddFilesToZip(const QString& zipPath, const QStringList& files, QString* error = nullptr);

struct TZipExtraction
{
    QStringList Files;   // the names written into the folder
    QStringList Skipped; // entries refused, each with its reason
};

// What an archive of settings, templates and label data may hold: more is
// refused before anything is written (an archive that expands a thousand
// times, or holds a flood of entries).
struct TZipLimits
{
    qint64 MaxTotalBytes = qint64(256) << 20;
    qint64 MaxEntryBytes = qint64(64) << 20;
    qint64 MaxEntries = 10000;
};

// Told the bytes written so far and the declared total; false stops the
// extraction (cancelled).
using TZipProgress = std::function<bool(qint64 done, qint64 total)>;

// Writes every plain top-level entry into the folder. Entries with a
// folder part, "..", an absolute name, links, folders and other non-regular
// kinds are refused and listed: nothing is ever written outside the folder.
// Each file is created new (never through an existing file or link) and
// private to the user. An archive beyond the limits (declared or found while
// reading), one that names a file twice, or one that cannot be read
// (damaged, truncated, not a zip) gives false with the reason, and then
// nothing it wrote stays in the folder.
bool ExtractZip(const QString& zipPath, const QString& folder, TZipExtraction& result, QString* error = nullptr,
                const TZipLimits& limits = {}, const TZipProgress& progress = {});

// The names of an archive's entries, in order.
bool ZipEntryNames(const QString& zipPath, QStringList& names, QString* error = nullptr);
