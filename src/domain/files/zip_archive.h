#pragma once

#include <QString>
#include <QStringList>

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

// Writes every plain top-level entry into the folder. Entries with a
// folder part, "..", an absolute name, links and folders are refused and
// listed: nothing is ever written outside the folder. False with the
// reason when the archive cannot be read (damaged, truncated, not a zip);
// files written before the failure stay in the folder.
bool ExtractZip(const QString& zipPath, const QString& folder, TZipExtraction& result, QString* error = nullptr);

// The names of an archive's entries, in order.
bool ZipEntryNames(const QString& zipPath, QStringList& names, QString* error = nullptr);
