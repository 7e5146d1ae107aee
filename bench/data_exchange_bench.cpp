// Data exchange figures: CSV export of 100,000 records x 74 columns (all
// columns, header, in the table's order), and export and import of a
// parameter archive holding settings, template and those data.

#include "furniture_data.h"

#include "domain/files/program_options.h"
#include "domain/files/program_paths.h"
#include "domain/params/param_list.h"
#include "domain/table/csv_export.h"
#include "domain/table/data_column.h"
#include "domain/table/data_table.h"
#include "workspace/tavka_workspace.h"
#include "quiet_user_interface.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <numeric>

namespace {

// Runs the callable once and returns its wall time in seconds from the monotonic steady clock, so
// a change of the system clock during a run cannot skew the figure.
template <typename F>
double Seconds(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Mb(const QString& path)
{
    // Size in mebibytes: a file of 3,145,728 bytes reports 3.0.
    return static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    // TMPDIR points into the benchmark's own temporary folder, so code that takes its temporary
    // location from the environment writes under a folder removed at exit.
    qputenv("TMPDIR", QFile::encodeName(folder.path()));
    TProgramPaths::SetAppDataPath(folder.path() + QStringLiteral("/appdata"));
    TProgramPaths::SetExePath(folder.path() + QStringLiteral("/program"));
    // The program folder must exist before the template is saved into it further down.
    QDir().mkpath(folder.path() + QStringLiteral("/program"));
    const QString dataPath = folder.path() + QStringLiteral("/orders.tav");
    WriteFurnitureLabelFile(dataPath, 100000);

    TQuietUserInterface ui;
    auto workspace = std::make_unique<TTavkaWorkspace>(ui);
    workspace->LoadParamTavka();
    workspace->OpenDataFile(dataPath);
    const TDataTable& table = workspace->Table();

    TCsvExportRequest request;
    request.Path = folder.path() + QStringLiteral("/orders.csv");
    request.Header = true;
    for (const QString& name : TFurnitureData::ColumnNames())
        request.Captions.append(name);
    // Every record index, 0 to 99,999 for 100,000 records, in the table's order, so the export
    // covers each row exactly once.
    request.Records.resize(static_cast<size_t>(table.RecordCount()));
    std::iota(request.Records.begin(), request.Records.end(), 0);
    TCsvExportResult result;
    // Only the ExportCsv call lies inside the timed lambda; the request is built beforehand and
    // the result is kept through the reference capture.
    const double csv = Seconds([&] { result = ExportCsv(table, workspace->Params(), request); });
    std::printf("CSV export, %d records x %d columns: %.2f s (target < 2 s), %.1f MB%s\n", table.RecordCount(),
                static_cast<int>(request.Captions.size()), csv, Mb(request.Path), result.Ok ? "" : " FAILED");

    workspace->SaveShablonToFile(folder.path() + QStringLiteral("/program/label.tv"));
    workspace->OpenShablonFile(folder.path() + QStringLiteral("/program/label.tv"), false, false);
    const QString zip = folder.path() + QStringLiteral("/set-up.zip");
    bool exported = false;
    // All three archive flags are set, for the settings, template and data the printed line names.
    const double out = Seconds([&] { exported = workspace->ExportParameterArchive(zip, {true, true, true}); });
    std::printf("archive export (settings, template, %d records): %.2f s (target < 3 s), %.1f MB%s\n",
                table.RecordCount(), out, Mb(zip), exported ? "" : " FAILED");

    // New paths under other/ and a new workspace give the import a set-up that holds none of the
    // exported files; the old workspace is destroyed once the new one replaces it.
    TProgramPaths::SetAppDataPath(folder.path() + QStringLiteral("/other/appdata"));
    TProgramPaths::SetExePath(folder.path() + QStringLiteral("/other/program"));
    QDir().mkpath(folder.path() + QStringLiteral("/other/program"));
    workspace = std::make_unique<TTavkaWorkspace>(ui);
    workspace->LoadParamTavka();
    bool imported = false;
    const double in = Seconds([&] { imported = workspace->ImportParameterArchive(zip); });
    // The record count is read from the new workspace, so it shows what the import alone brought
    // in.
    std::printf("archive import of it on a fresh set-up: %.2f s (target < 3 s), %d records%s\n", in,
                workspace->Table().RecordCount(), imported ? "" : " FAILED");
    // The exit code is 0 even after a failure; only the FAILED marks in the output show one.
    return 0;
}
