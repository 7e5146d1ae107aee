// Data file figures: opening and saving a label data file of 100,000
// records x 74 columns (Cyrillic UTF-8, furniture data), peak memory of the
// open, and a dBase III import of 100,000 records; then the files that
// used to cost out of proportion: 21 MB of blank lines under a header of
// 10 columns (memory follows the records, not the lines) and a header of
// 60,000 columns (each name checked once).

#include "furniture_data.h"

#include "domain/files/code_pages.h"
#include "domain/files/program_paths.h"
#include "domain/params/param_list.h"
#include "domain/table/data_table.h"
#include "workspace/tavka_workspace.h"
#include "quiet_user_interface.h"

#include "process_memory.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

template <typename F>
double Seconds(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ResetPeak()
{
    // On Linux, writing 5 to clear_refs resets the process's peak resident size (VmHWM) to its
    // current size; the temporary stream is flushed and closed at the end of the statement.
    std::ofstream("/proc/self/clear_refs") << "5";
}

void WriteDbf(const QString& path, int records)
{
    // Source is the index of the generator's value a field takes; -1 marks the logical field and
    // -2 the date field, whose values are made here instead.
    struct Field { const char* Name; char Type; int Length; int Source; };
    const Field fields[] = {
        {"ORDER", 'C', 12, 0}, {"PART", 'C', 20, 1}, {"MATERIAL", 'C', 50, 5}, {"LENGTH", 'N', 6, 7},
        {"WIDTH", 'N', 6, 8}, {"THICK", 'N', 5, 15}, {"QTY", 'N', 3, 16}, {"SERIAL", 'N', 8, 17},
        {"EDGE_L1", 'C', 30, 18}, {"EDGE_W1", 'C', 30, 22}, {"EDGE_L2", 'C', 30, 26}, {"EDGE_W2", 'C', 30, 30},
        {"MODEL", 'C', 20, 45}, {"PROJECT", 'C', 20, 50}, {"ID", 'C', 16, 52}, {"ROTATED", 'L', 1, -1},
        {"MADE", 'D', 8, -2},
    };
    QByteArray bytes(32, '\0');
    // The 32-byte file header, one 32-byte descriptor per field and the terminating byte: 32 + 32
    // × 17 + 1 = 577.
    const quint16 headerLength = static_cast<quint16>(32 + 32 * std::size(fields) + 1);
    // Starts at 1 for each record's deletion flag; with the seventeen field lengths added it comes
    // to 296.
    quint16 recordLength = 1;
    for (const Field& f : fields)
        recordLength = static_cast<quint16>(recordLength + f.Length);
    // Byte 0 is the version, bytes 4 to 7 the record count, 8 and 9 the header length, 10 and 11
    // the record length, each copied in the machine's byte order.
    bytes[0] = 3;
    std::memcpy(bytes.data() + 4, &records, 4);
    std::memcpy(bytes.data() + 8, &headerLength, 2);
    std::memcpy(bytes.data() + 10, &recordLength, 2);
    for (const Field& f : fields) {
        // Each descriptor is 32 bytes: the name from offset 0, the type letter at 11 and the
        // length at 16, the rest zero.
        QByteArray d(32, '\0');
        std::memcpy(d.data(), f.Name, std::strlen(f.Name));
        d[11] = f.Type;
        d[16] = static_cast<char>(f.Length);
        bytes += d;
    }
    // A carriage return ends the descriptor array; it is the +1 counted in the header length.
    bytes += '\r';
    TFurnitureData data;
    for (int r = 0; r < records; ++r) {
        const QStringList values = data.NextRecord();
        // A leading space flags the record as not deleted.
        bytes += ' ';
        for (const Field& f : fields) {
            QByteArray value;
            // Logical values alternate F, T by row; the date is a year text followed by month 10 +
            // r % 3 and day 10 + r % 19, two digits each, so row 20 gives month 12 and day 11;
            // numeric values get a point in place of the comma, so a thickness of 3,2 becomes 3.2.
            if (f.Source == -1)
                value = r % 2 ? "T" : "F";
            else if (f.Source == -2)
                value = "2026" + QByteArray::number(10 + r % 3) + QByteArray::number(10 + r % 19);
            else if (f.Type == 'C')
                value = TCodePages::Encode(values[f.Source], teAnsi); // stands in for the OEM page's bytes
            else
                value = QString(values[f.Source]).replace(u',', u'.').toLatin1();
            // With truncation on, each value takes exactly the field's length: shorter ones are
            // padded with spaces, a material name longer than 50 bytes is cut.
            bytes += value.leftJustified(f.Length, ' ', true);
        }
    }
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    TProgramPaths::SetAppDataPath(folder.path());
    TProgramPaths::SetExePath(folder.path() + QStringLiteral("/program"));
    const QString dataPath = folder.path() + QStringLiteral("/orders.tav");
    const QString dbfPath = folder.path() + QStringLiteral("/orders.dbf");
    WriteFurnitureLabelFile(dataPath, 100000);
    WriteDbf(dbfPath, 100000);
    const double fileMb = static_cast<double>(QFileInfo(dataPath).size()) / (1024.0 * 1024.0);

    TQuietUserInterface ui;
    auto workspace = std::make_unique<TTavkaWorkspace>(ui);
    workspace->LoadParamTavka();
    // The peak is reset just before the open, so VmHWM afterwards less the resident size before is
    // the memory the open added.
    ResetPeak();
    const double rssBefore = StatusMb("VmRSS");
    const double open = Seconds([&] { workspace->OpenDataFile(dataPath); });
    const double peak = StatusMb("VmHWM") - rssBefore;
    const int records = workspace->Table().RecordCount();
    const QString savedPath = folder.path() + QStringLiteral("/saved.tav");
    const double save = Seconds([&] { workspace->SaveTavkaDataToFile(savedPath); });
    const double savedMb = static_cast<double>(QFileInfo(savedPath).size()) / (1024.0 * 1024.0);

    std::printf("label data file %.1f MB, %d records x 74 columns\n", fileMb, records);
    // Throughput is file MB over seconds; the memory ratio divides the added peak by the file's
    // size, e.g. 60 MB added for a 25 MB file gives 2.4.
    std::printf("  open: %.2f s = %.0f MB/s (target >= 50), peak memory +%.0f MB = %.2f x the file (target <= 3)\n",
                open, fileMb / open, peak, peak / fileMb);
    std::printf("  save: %.2f s = %.0f MB/s (target >= 50)\n", save, savedMb / save);

    // A fresh workspace gives the dBase import an empty table; no peak reset precedes it, so no
    // memory figure is printed for it.
    workspace = std::make_unique<TTavkaWorkspace>(ui);
    workspace->LoadParamTavka();
    const double dbf = Seconds([&] { workspace->OpenDataFileDBF(dbfPath); });
    std::printf("dBase III file %.1f MB, %d records x 17 fields: import %.2f s (target < 2 s)\n",
                static_cast<double>(QFileInfo(dbfPath).size()) / (1024.0 * 1024.0), workspace->Table().RecordCount(),
                dbf);

    // Blank lines: a header of 10 columns, two records, 21 MB of line ends.
    const QString blankPath = folder.path() + QStringLiteral("/blank.tav");
    {
        QFile file(blankPath);
        file.open(QIODevice::WriteOnly);
        // After the UTF-8 byte-order mark come the header and one record, each ending CR LF; the
        // second record follows the 21 MiB of bare line feeds, so the file holds two records.
        file.write("\xEF\xBB\xBFA\tB\tC\tD\tE\tF\tG\tH\tI\tJ\r\n1\t2\t3\t4\t5\t6\t7\t8\t9\t10\r\n");
        file.write(QByteArray(21 * 1024 * 1024, '\n'));
        file.write("1\t2\t3\t4\t5\t6\t7\t8\t9\t10\r\n");
    }
    workspace = std::make_unique<TTavkaWorkspace>(ui);
    workspace->LoadParamTavka();
    ResetPeak();
    const double blankBefore = StatusMb("VmRSS");
    const double blank = Seconds([&] { workspace->OpenDataFile(blankPath); });
    std::printf("21 MB of blank lines, 10 columns: %d records, open %.2f s, peak memory +%.0f MB (the file is 21 MB)\n",
                workspace->Table().RecordCount(), blank, StatusMb("VmHWM") - blankBefore);

    // A wide header: 60,000 columns, one record.
    const QString widePath = folder.path() + QStringLiteral("/wide.tav");
    {
        // Every name and value is followed by a tab, so both lines end with a tab after the
        // 60,000th column.
        QByteArray header("\xEF\xBB\xBF");
        QByteArray record;
        for (int c = 0; c < 60000; ++c) {
            header += "Column " + QByteArray::number(c) + '\t';
            record += QByteArray::number(c) + '\t';
        }
        QFile file(widePath);
        file.open(QIODevice::WriteOnly);
        file.write(header + "\r\n" + record + "\r\n");
    }
    workspace = std::make_unique<TTavkaWorkspace>(ui);
    workspace->LoadParamTavka();
    const double wide = Seconds([&] { workspace->OpenDataFile(widePath); });
    // The column count comes from the parameter list's DataList, not from the table.
    std::printf("a header of 60,000 columns: %zu data columns, open %.2f s\n", workspace->Params().DataList().size(), wide);
    return 0;
}
