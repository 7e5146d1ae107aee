// Spreadsheets and CSV as label data: opening 100,000 records x 74
// columns (the cutting module's furniture data) from .xlsx, .ods and .csv
// into the table, and the peak memory of the open against the sheet's
// uncompressed size. One format per process, so that each peak is its own:
//
//   tavka_sheet_file_bench xlsx|ods|csv [RECORDS, default 100000]

#include "furniture_data.h"
#include "quiet_user_interface.h"

#include "domain/files/program_paths.h"
#include "domain/files/workbook_reader.h"
#include "domain/table/data_table.h"
#include "workspace/tavka_workspace.h"

#include "process_memory.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unordered_map>

namespace {

// HTML escaping keeps characters such as & and < in a cell from breaking the XML element the text
// is placed in. The result is UTF-8 so it can be appended to the byte-array builders.
QByteArray Escaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

// Turns a zero-based column into spreadsheet letters, working from the last letter to the first in
// bijective base 26. For column 0, c = 1 gives "A". For column 26, c = 27 gives 'A' and then c = 1
// gives another 'A', so "AA". For column 73, the last of 74, c = 74 gives 'V' and then c = 2 gives
// 'B', so "BV".
QByteArray ColumnName(int column)
{
    QByteArray name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(static_cast<char>('A' + (c - 1) % 26));
    return name;
}

bool IsNumber(const QString& text, double* value)
{
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok && !text.startsWith(u'0') && !text.isEmpty();
}

// Each entry becomes one archive member, added in the order given. zip_source_buffer with 0 as its
// last argument does not take ownership, and libzip reads the data when zip_close writes the
// archive. The byte arrays in entries must therefore live until zip_close, which they do because
// they outlive this call. ZIP_TRUNCATE replaces any file already at the path.
void WriteZip(const QString& path, const std::vector<std::pair<QByteArray, QByteArray>>& entries)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    for (const auto& [name, content] : entries) {
        zip_source_t* source = zip_source_buffer(archive, content.constData(), static_cast<zip_uint64_t>(content.size()), 0);
        zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
    }
    zip_close(archive);
}

// The rows: the header and the records.
std::vector<QStringList> Table(int records)
{
    // The header is row 0, so rows holds records + 1 entries. This is why the writers test r > 0
    // before treating a value as a number.
    std::vector<QStringList> rows{TFurnitureData::ColumnNames()};
    TFurnitureData data;
    for (int r = 0; r < records; ++r)
        rows.push_back(data.NextRecord());
    return rows;
}

// An .xlsx as a spreadsheet program writes it: texts as shared strings,
// numbers as numbers. Its uncompressed sheet size is returned.
qint64 WriteXlsx(const QString& path, const std::vector<QStringList>& rows)
{
    // index gives each distinct text its position in the shared strings, and count is the next
    // free position. strings gains one <si> per new text in the same order, so the number written
    // into a cell is the zero-based index of its <si>. For example, the first text gets 0 and the
    // next different text gets 1, while a repeat of the first text refers to 0 again.
    std::unordered_map<std::string, int> index;
    QByteArray strings;
    int count = 0;
    QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    for (size_t r = 0; r < rows.size(); ++r) {
        // Sheet rows are numbered from 1, so the header row r = 0 becomes "1".
        const QByteArray rowNumber = QByteArray::number(static_cast<int>(r) + 1);
        sheet += "<row r=\"" + rowNumber + "\">";
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString& text = rows[r][c];
            // Empty cells are left out entirely. Because every written cell carries its own
            // reference, the cells after a gap keep their columns.
            if (text.isEmpty())
                continue;
            // A reference such as column index 2 in row 5 gives "C5".
            const QByteArray ref = ColumnName(c) + rowNumber;
            double value = 0;
            if (r > 0 && IsNumber(text, &value)) {
                // A number keeps its original text and has no t attribute, which makes it a
                // numeric cell.
                sheet += "<c r=\"" + ref + "\"><v>" + text.toUtf8() + "</v></c>";
                continue;
            }
            const std::string key = text.toStdString();
            auto found = index.find(key);
            if (found == index.end()) {
                found = index.emplace(key, count++).first;
                strings += "<si><t>" + Escaped(text) + "</t></si>";
            }
            // t="s" marks the value as an index into the shared strings rather than the text
            // itself.
            sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" + QByteArray::number(found->second) + "</v></c>";
        }
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray sst = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + main + "\">" + strings + "</sst>";
    // The package consists of content types for every part, a root relationship to the workbook, a
    // workbook with one sheet bound to rId1, and workbook relationships that map rId1 to
    // sheet1.xml and rId2 to the shared strings.
    WriteZip(path,
             {{"[Content_Types].xml",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
               "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
               "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
               "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
               "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/></Types>"},
              {"_rels/.rels", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                              "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
              {"xl/workbook.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                                      "\"><sheets><sheet name=\"Детали\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
              {"xl/_rels/workbook.xml.rels", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                             "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                                             "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
              {"xl/worksheets/sheet1.xml", sheet},
              {"xl/sharedStrings.xml", sst}});
    // Only the sheet and shared-string XML are counted, not the package parts. This sum is the
    // divisor of the memory ratio that main prints.
    return sheet.size() + sst.size();
}

// Unlike the .xlsx writer, every cell is written, including empty ones as an empty table-cell,
// because ODS cells have no references and a cell's column follows from its order in the row. A
// numeric cell carries its value both as office:value and as shown text.
qint64 WriteOds(const QString& path, const std::vector<QStringList>& rows)
{
    QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "office:version=\"1.2\"><office:body><office:spreadsheet><table:table table:name=\"Детали\">";
    for (size_t r = 0; r < rows.size(); ++r) {
        content += "<table:table-row>";
        for (const QString& text : rows[r]) {
            double value = 0;
            if (text.isEmpty())
                content += "<table:table-cell/>";
            else if (r > 0 && IsNumber(text, &value))
                content += "<table:table-cell office:value-type=\"float\" office:value=\"" + text.toUtf8() + "\"><text:p>" +
                           text.toUtf8() + "</text:p></table:table-cell>";
            else
                content += "<table:table-cell office:value-type=\"string\"><text:p>" + Escaped(text) + "</text:p></table:table-cell>";
        }
        content += "</table:table-row>";
    }
    content += "</table:table></office:spreadsheet></office:body></office:document-content>";
    // The mimetype entry goes first, and the archive keeps the order in which entries are added.
    WriteZip(path, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                    {"META-INF/manifest.xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                     "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
                     "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/></manifest:manifest>"},
                    {"content.xml", content}});
    // Only content.xml counts toward the uncompressed size.
    return content.size();
}

// Writes semicolon-separated fields with CRLF line ends. A field is quoted only if it contains ';'
// or '"', and any quotes inside it are doubled, so a"b is written as "a""b". The returned size
// equals the file's size because nothing is compressed.
qint64 WriteCsv(const QString& path, const std::vector<QStringList>& rows)
{
    QByteArray text;
    for (const QStringList& row : rows) {
        QStringList fields;
        for (const QString& field : row)
            fields.append(field.contains(u';') || field.contains(u'"') ? u'"' + QString(field).replace(u'"', QStringLiteral("\"\"")) + u'"'
                                                                      : field);
        text += fields.join(u';').toUtf8() + "\r\n";
    }
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return text.size();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray kind = argc > 1 ? QByteArray(argv[1]) : QByteArray("xlsx");
    // The record count is at least 1: an argument that atoi cannot read yields 0 and is raised to
    // 1.
    const int records = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;
    // The program paths point into a temporary folder, which is removed when temporary goes out of
    // scope at the end of main.
    QTemporaryDir temporary;
    TProgramPaths::SetAppDataPath(temporary.path());
    TProgramPaths::SetExePath(temporary.path() + QStringLiteral("/program"));
    // TAVKA_SHEET_BENCH_FOLDER keeps the files written for the next run
    // (profiling the open without the writing).
    const QString kept = qEnvironmentVariable("TAVKA_SHEET_BENCH_FOLDER");
    const QString folder = kept.isEmpty() ? temporary.path() : kept;
    // The name of the file to read or write, for example "<folder>/parts-100000.xlsx". Any kind
    // other than "ods" or "csv" is written as .xlsx but keeps the given extension.
    const QString path = folder + QStringLiteral("/parts-%1.").arg(records) + QString::fromLatin1(kind);
    qint64 uncompressed = 0;
    // The ".size" file is written only after the data file, and it is the only sign that a kept
    // file can be reused. Without a kept folder, or without the sign, the file is written again.
    if (kept.isEmpty() || !QFileInfo::exists(path + QStringLiteral(".size"))) {
        const std::vector<QStringList> rows = Table(records);
        // rows is destroyed at the end of this block, so the generated table is freed before
        // anything is measured.
        uncompressed = kind == "ods" ? WriteOds(path, rows) : kind == "csv" ? WriteCsv(path, rows) : WriteXlsx(path, rows);
        QFile size(path + QStringLiteral(".size"));
        size.open(QIODevice::WriteOnly);
        size.write(QByteArray::number(uncompressed));
    } else {
        QFile size(path + QStringLiteral(".size"));
        size.open(QIODevice::ReadOnly);
        uncompressed = size.readAll().toLongLong();
    }
    // (A third argument "read": the workbook's reading alone.)
    if (argc > 3 && std::strcmp(argv[3], "read") == 0) {
        // VmHWM is the process's peak resident size, so in a run that also wrote the file, the
        // printed peak can be the writing's own. A kept folder avoids this by skipping the
        // writing.
        const double before = StatusMb("VmRSS");
        const auto start = std::chrono::steady_clock::now();
        TWorkbook workbook;
        QString error;
        // read is printed with %d, as 1 or 0.
        const bool read = workbook.Read(path, &error);
        std::printf("%s read %d in %.2f s, peak %.0f MB above\n", kind.constData(), read,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), StatusMb("VmHWM") - before);
        return 0;
    }
    // The writing's memory is given back before the open is measured.
    TQuietUserInterface ui;
    TTavkaWorkspace workspace(ui);
    // The parameters are loaded before the baseline is taken, so their memory is not counted
    // toward the open.
    workspace.LoadParamTavka();
    const double before = StatusMb("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    if (!workspace.OpenDataFile(path)) {
        std::fprintf(stderr, "the file did not open\n");
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double peak = StatusMb("VmHWM");
    // The ratio multiplies the MB above the baseline by 1048576 to get bytes and divides by the
    // sheet's bytes. For example, 300 MB above a 150,000,000-byte sheet gives 314,572,800 /
    // 150,000,000, printed as 2.10. The file and sheet sizes are printed in units of 1e6 bytes.
    std::printf("%-4s %d records x %lld columns: opened in %.2f s; file %.1f MB, uncompressed sheet %.1f MB; peak memory %.0f MB "
                "(%.0f MB above the process before the open: %.2f x the sheet)\n",
                kind.constData(), workspace.Table().RecordCount(), static_cast<long long>(TFurnitureData::ColumnNames().size()),
                seconds, QFileInfo(path).size() / 1e6, uncompressed / 1e6, peak, peak - before, (peak - before) * 1048576.0 / uncompressed);
    return 0;
}
