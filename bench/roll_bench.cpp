// Thermal rolls against A4 sheets: 10,000 labels of the shipped template
// (80 x 50 mm) to PDF, on an 80 x 50 mm roll (one label a page, no
// margins) and on A4 (2 x 5 labels a sheet); the time and the PDF's size
// per label, and the time until a printer queue has taken the job.
//
//   tavka_roll_bench [LABELS, default 10000] [PRINTER, default none]

#include "furniture_data.h"
#include "quiet_user_interface.h"

#include "domain/files/program_options.h"
#include "domain/files/program_paths.h"
#include "domain/table/data_table.h"
#include "workspace/tavka_workspace.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Takes the values by copy, so the caller's order is kept. With an even count it picks the upper
// of the two middle values, and with none it gives 0; 2.1, 1.9 and 2.4 give 2.1.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct TRun
{
    double Seconds = 0;
    qint64 Bytes = 0;
    int Pages = 0;
};

// Sets the page for the roll or for A4, then runs the workspace's output silently and times it.
// With a printer named, no PDF file is set, the job goes to that printer and no bytes are counted.
TRun Output(TTavkaWorkspace& workspace, bool roll, const QString& pdf, const QString& printer)
{
    TPageParam& page = workspace.ParamTavka.Page;
    if (roll) {
        page = {0, 256, 80, 50, {0, 0, 0, 0}};
        workspace.ParamTavka.dx = 0;
        workspace.ParamTavka.dy = 0;
    } else {
        page = {0, 9, 210, 297, {20, 10, 20, 10}};
        workspace.ParamTavka.dx = 5;
        workspace.ParamTavka.dy = 2;
    }
    workspace.FSilentMode = true;
    workspace.FExportPdfFile = printer.isEmpty() ? pdf : QString();
    workspace.FPrinterName = printer;
    const auto start = std::chrono::steady_clock::now();
    // A failed run is reported, but its time is still returned and counted.
    if (workspace.ActionShowPreviewExecute() != TTavkaWorkspace::prPrinted)
        std::fprintf(stderr, "the run failed\n");
    TRun run;
    run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Every run rewrites the same PDF path, so the size read here is that of this run alone.
    run.Bytes = printer.isEmpty() ? QFileInfo(pdf).size() : 0;
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    // Forced offscreen here, whatever the environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    TProgramPaths::SetAppDataPath(folder.path());
    // The program path is the build's binary folder with a trailing slash.
    TProgramPaths::SetExePath(QStringLiteral(TAVKA_BIN_DIR) + u'/');
    // A count below 1, or one atoi cannot read, is raised to 1.
    const int labels = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const QString printer = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    const QString data = folder.path() + QStringLiteral("/orders.tav");
    WriteFurnitureLabelFile(data, labels);
    TQuietUserInterface ui;
    TTavkaWorkspace workspace(ui);
    workspace.LoadParamTavka();
    workspace.OptionProgram().FJournalDatabase = QStringLiteral("off");
    workspace.OpenDefaultShablon();
    if (!workspace.OpenDataFile(data))
        return 1;
    // One label a record, whatever the data's copies say.
    TDataTable& table = workspace.Table();
    // Setting every record's copies to 1 makes the table's record count equal the number of labels
    // printed.
    for (int r = 0; r < table.RecordCount(); ++r)
        table.SetCellText(r, table.Copies(), QStringLiteral("1"));

    const QString pdf = folder.path() + QStringLiteral("/run.pdf");
    // A first roll run is discarded so that one-off start-up costs stay out of the figures.
    Output(workspace, true, pdf, QString()); // warm
    std::vector<double> rollSeconds, sheetSeconds;
    qint64 rollBytes = 0, sheetBytes = 0;
    // Roll and A4 runs alternate in each of the three rounds, so a slow spell on the machine
    // touches both. The medians use all three times, and the byte counts come from the last round.
    for (int round = 0; round < 3; ++round) {
        const TRun roll = Output(workspace, true, pdf, QString());
        rollSeconds.push_back(roll.Seconds);
        rollBytes = roll.Bytes;
        const TRun sheet = Output(workspace, false, pdf, QString());
        sheetSeconds.push_back(sheet.Seconds);
        sheetBytes = sheet.Bytes;
    }
    // The label count is read back from the table, not taken from the argument.
    const int count = table.RecordCount();
    std::printf("%d labels to PDF: roll 80 x 50 %.2f s (%.0f labels/s), %.2f KB a label; A4 2 x 5 %.2f s (%.0f labels/s), %.2f KB a label\n",
                count, Median(rollSeconds), count / Median(rollSeconds), rollBytes / 1024.0 / count, Median(sheetSeconds),
                count / Median(sheetSeconds), sheetBytes / 1024.0 / count);
    // The A4 byte count is held to at least 1, so the ratio cannot divide by zero.
    std::printf("  roll against A4: %.2f x the time a label, %.2f x the bytes a label\n", Median(rollSeconds) / Median(sheetSeconds),
                static_cast<double>(rollBytes) / static_cast<double>(std::max<qint64>(1, sheetBytes)));
    // Only when a printer is named: one roll run and one A4 run are timed up to the hand-over, and
    // then cancel -a removes every job from that queue.
    if (!printer.isEmpty()) {
        const TRun roll = Output(workspace, true, pdf, printer);
        const TRun sheet = Output(workspace, false, pdf, printer);
        std::printf("  handed to the queue %s: roll %.2f s, A4 %.2f s\n", qPrintable(printer), roll.Seconds, sheet.Seconds);
        // The queue would spend minutes turning 20,000 pages into files.
        QProcess::execute(QStringLiteral("cancel"), {QStringLiteral("-a"), printer});
    }
    return 0;
}
