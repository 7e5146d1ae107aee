// The print journal's cost and speed:
//  1. a 10,000-label silent PDF run with the shipped template, with the
//     journal off and on (SQLite, and PostgreSQL when an address is
//     given), runs alternated: the medians, what journaling adds in
//     milliseconds and in per cent of the run, and the journal write alone;
//  2. a search for a part's code among one million journaled labels
//     (SQLite), and the first search after a 10,000-label run, which
//     brings the search index up to date first.
//
//   tavka_journal_bench [ROUNDS, default 5] [postgresql://... address]
//   (bench/journal_bench.sh starts a PostgreSQL server for it)

#include "furniture_data.h"
#include "quiet_user_interface.h"

#include "domain/files/program_options.h"
#include "domain/files/program_paths.h"
#include "journal/print_journal.h"
#include "layout/print_layout.h"
#include "workspace/tavka_workspace.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// One silent PDF run of the loaded data; its wall time.
double PdfRun(TTavkaWorkspace& workspace, const QString& pdf)
{
    workspace.FSilentMode = true;
    workspace.FExportPdfFile = pdf;
    const auto start = TClock::now();
    if (workspace.ActionShowPreviewExecute() != TTavkaWorkspace::prPrinted)
        std::fprintf(stderr, "the run failed\n");
    return MsSince(start);
}

void RunCost(const QString& folder, const QString& place, const char* name, int rounds)
{
    TQuietUserInterface ui;
    TTavkaWorkspace workspace(ui);
    workspace.LoadParamTavka();
    workspace.OpenDefaultShablon();
    if (!workspace.OpenDataFile(folder + QStringLiteral("/orders.tav"))) {
        std::fprintf(stderr, "no data\n");
        return;
    }
    const QString pdf = folder + QStringLiteral("/run.pdf");
    std::vector<double> off, on;
    PdfRun(workspace, pdf); // warm: fonts, the journal's schema
    workspace.OptionProgram().FJournalDatabase = place;
    PdfRun(workspace, pdf);
    for (int round = 0; round < rounds; ++round) {
        workspace.OptionProgram().FJournalDatabase = QStringLiteral("off");
        off.push_back(PdfRun(workspace, pdf));
        workspace.OptionProgram().FJournalDatabase = place;
        on.push_back(PdfRun(workspace, pdf));
    }
    // The journal write alone, of the same prepared labels.
    layout::TPreparedReport report;
    workspace.ViewFinalReport(report);
    std::vector<double> write;
    for (int round = 0; round < rounds; ++round) {
        const auto start = TClock::now();
        workspace.JournalOutput(report, workspace.RunJournalSource(), {QStringLiteral("pdf"), pdf, QString()});
        write.push_back(MsSince(start));
    }
    if (workspace.JournalFailed())
        std::fprintf(stderr, "%s: the journal could not be written\n", name);
    const double added = Median(on) - Median(off);
    std::printf("%-10s 10,000-label PDF run: journal off %.0f ms, on %.0f ms: +%.0f ms (%+.1f %%); the write alone %.0f ms "
                "(medians of %d)\n",
                name, Median(off), Median(on), added, 100.0 * added / Median(off), Median(write), rounds);
}

void SearchSpeed(const QString& folder)
{
    TPrintJournal journal;
    QString error;
    if (!journal.Open({true, folder + QStringLiteral("/million.sqlite"), QString()}, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return;
    }
    // A hundred runs of 10,000 labels: the data's 74 values, of which a
    // label keeps the dozen its template prints.
    const QStringList columns = TFurnitureData::ColumnNames();
    std::vector<int> kept;
    for (const char* name : {"Номер заказа", "Наименование", "Материал", "Длина детали", "Ширина детали", "Толщина",
                             "Кромка L1 обозн.", "Кромка L2 обозн.", "Кромка W1 обозн.", "Кромка W2 обозн.", "Имя модели",
                             "ID детали", "N п/п"})
        kept.push_back(static_cast<int>(columns.indexOf(QString::fromUtf8(name))));
    TFurnitureData data;
    QString sought;
    const auto start = TClock::now();
    for (int run = 0; run < 100; ++run) {
        TJournalRun journalRun;
        journalRun.PrintedAt = QDateTime::currentDateTimeUtc();
        journalRun.OutputKind = QStringLiteral("pdf");
        journalRun.Templates.push_back({QStringLiteral("TavkiShab.tv"), QByteArray("<template/>"), {}});
        for (int label = 0; label < 10000; ++label) {
            const QStringList record = data.NextRecord();
            TJournalLabel journalLabel;
            for (int column : kept)
                journalLabel.Values.emplace_back(columns.value(column), record.value(column));
            if (run == 37 && label == 4242)
                sought = journalLabel.Value(QStringLiteral("ID детали"));
            journalRun.Labels.push_back(std::move(journalLabel));
            journalRun.LabelTemplates.push_back(0);
        }
        if (!journal.WriteRun(journalRun, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return;
        }
    }
    const double writing = MsSince(start);
    auto indexStart = TClock::now();
    journal.UpdateSearchIndex(&error);
    const double indexing = MsSince(indexStart);
    std::vector<double> searches;
    size_t found = 0;
    for (int round = 0; round < 20; ++round) {
        std::vector<TJournalLabel> labels;
        const auto searchStart = TClock::now();
        journal.Search(sought, 1000, labels, &error);
        searches.push_back(MsSince(searchStart));
        found = labels.size();
    }
    // A run of 10,000 labels more, then the first search (index catch-up).
    TJournalRun more;
    more.PrintedAt = QDateTime::currentDateTimeUtc();
    more.Templates.push_back({QStringLiteral("TavkiShab.tv"), QByteArray("<template/>"), {}});
    for (int label = 0; label < 10000; ++label) {
        const QStringList record = data.NextRecord();
        TJournalLabel journalLabel;
        for (int column : kept)
            journalLabel.Values.emplace_back(columns.value(column), record.value(column));
        more.Labels.push_back(std::move(journalLabel));
        more.LabelTemplates.push_back(0);
    }
    journal.WriteRun(more, &error);
    std::vector<TJournalLabel> labels;
    const auto firstStart = TClock::now();
    journal.Search(sought, 1000, labels, &error);
    const double first = MsSince(firstStart);
    std::vector<double> shortSearches;
    for (int round = 0; round < 5; ++round) {
        labels.clear();
        const auto shortStart = TClock::now();
        journal.Search(QStringLiteral("З-"), 1000, labels, &error);
        shortSearches.push_back(MsSince(shortStart));
    }
    std::printf("sqlite     1,000,000 labels written in %.1f s, indexed in %.1f s; a search for %s: %.1f ms (median of 20, "
                "%zu found); the first search after a 10,000-label run: %.1f ms; a two-letter search (looked through, "
                "first 1000): %.1f ms\n",
                writing / 1000, indexing / 1000, qPrintable(sought), Median(searches), found, first, Median(shortSearches));
    std::printf("           the journal file: %.0f MB\n",
                (QFileInfo(folder + QStringLiteral("/million.sqlite")).size() +
                 QFileInfo(folder + QStringLiteral("/million.sqlite-wal")).size()) /
                    1e6);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    TProgramPaths::SetAppDataPath(folder.path());
    TProgramPaths::SetExePath(QStringLiteral(TAVKA_BIN_DIR) + u'/');
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString postgres = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    WriteFurnitureLabelFile(folder.path() + QStringLiteral("/orders.tav"), 10000);
    RunCost(folder.path(), folder.path() + QStringLiteral("/journal.sqlite"), "sqlite", rounds);
    if (!postgres.isEmpty())
        RunCost(folder.path(), postgres, "postgresql", rounds);
    // (TAVKA_BENCH_RUN_ONLY=1: the run's cost only, for profiling.)
    if (!qEnvironmentVariableIsSet("TAVKA_BENCH_RUN_ONLY"))
        SearchSpeed(folder.path());
    return 0;
}
