#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

class TXmlStream;
struct zip;

// How far reading a workbook got, in bytes of its parts' XML (done of
// total); the report answers false to cancel.
struct TPackageProgress
{
    std::function<bool(qint64 done, qint64 total)> Report;
    qint64 Done = 0;
    qint64 Total = 0;
    bool Cancelled = false;
    // False once the report asked to stop.
    bool Advance(qint64 bytes);
    // The share of the total read so far, 0 < share <= 1.
    double Share() const;
};

// A zip package (.xlsx, .ods) read from its file: its parts found by name
// as packages name them (letter case ignored), and each XML part streamed
// through a reader as it is decompressed, never held whole.
class TZipPackage
{
public:
    TZipPackage() = default;
    ~TZipPackage();
    TZipPackage(const TZipPackage&) = delete;
    TZipPackage& operator=(const TZipPackage&) = delete;

    bool Open(const QString& path, QString* error);

    // The entry of a part name ("xl/workbook.xml", "/xl/workbook.xml"),
    // letter case ignored; -1 when the package has none.
    qint64 Find(std::string_view partName) const;
    bool Has(std::string_view partName) const { return Find(partName) >= 0; }
    // The uncompressed size the entry declares.
    qint64 Size(qint64 entry) const;

    // Streams the entry through the reader; false with the reason when the
    // entry cannot be read, is not well formed or the reader stopped.
    bool Parse(qint64 entry, TXmlStream& stream, TPackageProgress& progress, QString* error) const;

    // The part a relationship's target names, as the package format
    // resolves it: relative to the folder of the part the relationship
    // belongs to, or absolute from the package root when it starts with
    // "/"; "." and ".." segments and %-escapes resolved.
    static std::string ResolveTarget(std::string_view sourcePart, std::string_view target);
    // The relationships part of a part ("xl/workbook.xml" ->
    // "xl/_rels/workbook.xml.rels"; "" -> "_rels/.rels").
    static std::string RelationshipsPart(std::string_view part);

private:
    zip* FArchive = nullptr;
    std::unordered_map<std::string, qint64> FEntries; // lower-case part name -> entry
};
