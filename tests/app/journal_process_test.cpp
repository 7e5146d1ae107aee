// The print journal used by several tavka processes at once, as two
// terminals or a host and a person do, and listed on a terminal.

#include "domain/files/program_paths.h"
#include "journal/print_journal.h"
#include "layout/layout_objects.h"
#include "layout/units.h"
#include "support/scripted_user_interface.h"
#include "support/test_environment.h"
#include "support/tools.h"
#include "workspace/tavka_workspace.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

using namespace layout;

namespace {

// Gives each test a temp folder with its own home, config and runtime folders, a saved template
// and a 20-record data file. Start launches the built program with that environment and keeps
// every process so TearDown can kill and delete it.
class JournalProcessTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Folder = TTestEnvironment::TempFolder();
        Home = Folder + QStringLiteral("/home");
        const QString runtime = Folder + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        // Owner-only (0700), as the XDG base directory rules require of a runtime folder.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The folder JournalFile points into exists before any process runs, so a test can write a
        // journal file there itself.
        QDir().mkpath(Home + QStringLiteral("/.config/Torel10"));
        // The processes' settings, log and journal live in their own home.
        Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(QStringLiteral("HOME"), Home);
        Environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Home + QStringLiteral("/.config"));
        Environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // With the offscreen platform and neither display variable, the processes run with no
        // window system.
        Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Environment.remove(QStringLiteral("DISPLAY"));
        Environment.remove(QStringLiteral("WAYLAND_DISPLAY"));

        // A label of the part's name, and 20 parts P1 ... P20.
        TProgramPaths::SetExePath(Folder + QStringLiteral("/program"));
        // The workspace below runs in this process only to save the template, with exe and app
        // data paths inside the temp folder.
        TProgramPaths::SetAppDataPath(Folder + QStringLiteral("/appdata"));
        TScriptedUserInterface ui;
        TTavkaWorkspace workspace(ui);
        auto memo = std::make_unique<TMemoView>();
        memo->Name = QStringLiteral("Memo1");
        memo->Width = MmToUnits(70);
        memo->Height = MmToUnits(10);
        // [Деталь] takes each record's value of the Деталь column, so record 17 prints "Деталь
        // P17", the text the searches look for.
        memo->Text = QStringLiteral("Деталь [Деталь]");
        workspace.Shablon().FirstReportPage()->AddChild(std::move(memo));
        workspace.ParamTavka.Page.Margin = {5, 5, 5, 5};
        Template = Path(QStringLiteral("label.tv"));
        ASSERT_TRUE(workspace.SaveShablonToFile(Template));
        QString text = QStringLiteral("Деталь\r\n");
        // A header line and rows P1 to P20, each ended by CR LF.
        for (int i = 1; i <= 20; ++i)
            text += QStringLiteral("P%1\r\n").arg(i);
        Data = Path(QStringLiteral("data.tav"));
        WriteTestFile(Data, "\xEF\xBB\xBF" + text.toUtf8());
    }

    void TearDown() override
    {
        // A process still running is killed and given up to 5 s to end before it is deleted,
        // whether or not its test passed.
        for (QProcess* process : Started) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
            delete process;
        }
    }

    QString Path(const QString& name) const { return Folder + u'/' + name; }
    QString JournalFile() const { return Home + QStringLiteral("/.config/Torel10/PrintJournal.sqlite"); }

    QProcess* Start(const QStringList& arguments)
    {
        // Waits up to 10 s for the start but does not check it; a process that failed to start is
        // still kept and returned.
        auto* process = new QProcess;
        process->setProcessEnvironment(Environment);
        process->setProgram(QStringLiteral(TAVKA_BIN_DIR "/tavka"));
        process->setArguments(arguments);
        process->start();
        process->waitForStarted(10000);
        Started.push_back(process);
        return process;
    }

    // A batch run printing every record of Data through Template into the given PDF.
    QProcess* StartPrint(const QString& pdf)
    {
        return Start({QStringLiteral("--batch"), QStringLiteral("/DATAFILE=") + Data, QStringLiteral("/SHABLONFILE=") + Template,
                      QStringLiteral("/PRINT_ALL"), QStringLiteral("/EX_PDF=") + pdf});
    }

    static bool Ended(QProcess* process)
    {
        // Never blocks for long: a running process gets at most 10 ms to finish, so the polling
        // loop keeps serving the other processes.
        return process->state() == QProcess::NotRunning || process->waitForFinished(10);
    }

    // What a process that ended said, when it did not end well.
    static QString Failure(QProcess* process)
    {
        if (process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0)
            return QString();
        // Arguments, exit code and standard error together, so a failure names which run it was.
        return process->arguments().join(u' ') + QStringLiteral(": status %1: ").arg(process->exitCode()) +
               QString::fromUtf8(process->readAllStandardError());
    }

    QString Folder, Home, Template, Data;
    QProcessEnvironment Environment;
    std::vector<QProcess*> Started;
};

} // namespace

// Four processes print three runs each, all at once, while two searches
// at a time bring the search index up to date: every run is journaled,
// every process ends with status 0, and every label is found.
TEST_F(JournalProcessTest, FourProcessesPrintingAtOnceLoseNoRun)
{
    // 4 stations x 3 runs = 12 print runs, each into a PDF of its own.
    constexpr int kProcesses = 4;
    constexpr int kRunsEach = 3;
    struct TStation
    {
        int Started = 0;
        QProcess* Running = nullptr;
    };
    std::vector<TStation> stations(kProcesses);
    QSet<QString> outputs;
    auto print = [&](int index) {
        TStation& station = stations[static_cast<size_t>(index)];
        // The run number goes up before the name is made, so station 2's third run writes
        // station2-run3.pdf; outputs collects every name asked for.
        const QString pdf = Path(QStringLiteral("station%1-run%2.pdf").arg(index).arg(++station.Started));
        outputs.insert(pdf);
        station.Running = StartPrint(pdf);
    };
    for (int i = 0; i < kProcesses; ++i)
        print(i);
    // Two searches start while the first four prints are under way, so index updates overlap
    // journal writes.
    std::vector<QProcess*> searches{Start({QStringLiteral("--journal"), QStringLiteral("P17")}),
                                    Start({QStringLiteral("--journal"), QStringLiteral("P3")})};
    QStringList failures;
    // Counts search processes started, the first two included.
    int searched = 2;
    for (bool printing = true; printing || !searches.empty();) {
        printing = false;
        for (int i = 0; i < kProcesses; ++i) {
            TStation& station = stations[static_cast<size_t>(i)];
            if (station.Running && Ended(station.Running)) {
                if (const QString failure = Failure(station.Running); !failure.isEmpty())
                    failures.append(failure);
                station.Running = nullptr;
                // A station starts its next run only once its last one ended, so no more than four
                // prints run at a time and each station does exactly three.
                if (station.Started < kRunsEach)
                    print(i);
            }
            // True while any station still has a process after this pass; it decides whether
            // searches restart and whether the loop goes on.
            printing = printing || station.Running;
        }
        for (auto search = searches.begin(); search != searches.end();) {
            if (!Ended(*search)) {
                ++search;
                continue;
            }
            if (const QString failure = Failure(*search); !failure.isEmpty())
                failures.append(failure);
            // Searched again while runs end.
            if (printing) {
                *search = Start((*search)->arguments());
                // Counting the restart lets the check below prove that at least one search ran
                // again while prints were still ending.
                ++searched;
                ++search;
            } else {
                // Once no station prints, an ended search is dropped instead of restarted, so the
                // loop ends after the last print and the last search.
                search = searches.erase(search);
            }
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    EXPECT_GT(searched, 2);

    TPrintJournal journal;
    QString error;
    // The journal the processes wrote, opened from this process once all of them have ended.
    ASSERT_TRUE(journal.Open({true, JournalFile(), QString()}, &error)) << error.toStdString();
    std::vector<TJournalRun> runs;
    ASSERT_TRUE(journal.Runs(100, runs, &error)) << error.toStdString();
    QSet<QString> journaled;
    for (const TJournalRun& run : runs) {
        // Each run is keyed by its output target, the PDF name given on its command line.
        journaled.insert(run.OutputTarget);
        std::vector<TJournalLabel> labels;
        ASSERT_TRUE(journal.LabelsOfRun(run.Id, labels, &error));
        EXPECT_EQ(labels.size(), 20u) << run.OutputTarget.toStdString();
    }
    // Equal counts and equal sets together mean no run was lost and none was journaled twice: a
    // duplicate would make 13 runs for 12 names.
    EXPECT_EQ(runs.size(), outputs.size());
    EXPECT_EQ(journaled, outputs);
    journal.Close();

    // A fresh search after all prints ended: one output line for each run whose P17 the index
    // holds.
    QProcess* search = Start({QStringLiteral("--journal"), QStringLiteral("P17")});
    ASSERT_TRUE(search->waitForFinished(60000));
    EXPECT_EQ(search->exitCode(), 0) << search->readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(search->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).size(), kProcesses * kRunsEach)
        << "the index holds every run's P17";
}

// The labels went out, but the journal could not keep them: a batch run
// says so and ends with status 3.
TEST_F(JournalProcessTest, ABatchPrintTheJournalCannotKeepEndsWithStatus3)
{
    // The journal file becomes 4096 'x' bytes, which the journal cannot open as its database.
    WriteTestFile(JournalFile(), QByteArray(4096, 'x'));
    const QString pdf = Path(QStringLiteral("labels.pdf"));
    QProcess* process = StartPrint(pdf);
    ASSERT_TRUE(process->waitForFinished(60000));
    // Status 3 although the PDF was written.
    EXPECT_EQ(process->exitCode(), 3);
    EXPECT_TRUE(QFile::exists(pdf)) << "the print itself went on";
    EXPECT_TRUE(QString::fromUtf8(process->readAllStandardError()).contains(QStringLiteral("журнал печати")));
}

// A value may hold any character: "tavka --journal" shows control
// characters escaped, so that none reaches the terminal as a command.
TEST_F(JournalProcessTest, TheListShowsControlCharactersEscaped)
{
    // A value as stored, and the escaped text the list must show for it.
    struct TShownCase
    {
        QString Value;
        const char* Shown;
    };
    // Escape sequences, a bell, CR, LF and tab, a C1 control (U+009B), DEL and NUL must come out
    // escaped. A backslash is doubled so a literal "\x1b" in a value cannot pass for an escape,
    // and plain text comes out unchanged.
    const TShownCase cases[] = {
        {QStringLiteral("\x1b[2J\x1b[31mкрасный"), "\\x1b[2J\\x1b[31mкрасный"},
        {QStringLiteral("звонок\a"), "звонок\\x07"},
        {QStringLiteral("строка\r\nвторая\tстолбец"), "строка\\r\\nвторая\\tстолбец"},
        {QChar(0x9B) + QStringLiteral("31m"), "\\u009b31m"},
        {QStringLiteral("\x7f") + QChar(0) + QStringLiteral("конец"), "\\x7f\\x00конец"},
        {QStringLiteral("C:\\temp\\x1b"), "C:\\\\temp\\\\x1b"},
        {QStringLiteral("З-103-12 «обычный»"), "З-103-12 «обычный»"},
    };
    // A run made by hand, one label per case and every label tied to template 0, so the values
    // reach the journal without printing.
    TJournalRun run;
    run.PrintedAt = QDateTime::currentDateTimeUtc();
    run.OutputKind = QStringLiteral("pdf");
    run.OutputTarget = Path(QStringLiteral("labels.pdf"));
    run.Templates.push_back({Template, "<t/>", {QStringLiteral("V")}});
    for (const TShownCase& c : cases) {
        TJournalLabel label;
        label.Values = {{QStringLiteral("V"), c.Value}};
        run.Labels.push_back(label);
        run.LabelTemplates.push_back(0);
    }
    {
        // This journal object lives only inside the block, so it is gone before the listing
        // process reads the file.
        TPrintJournal journal;
        QString error;
        ASSERT_TRUE(journal.Open({true, JournalFile(), QString()}, &error)) << error.toStdString();
        ASSERT_TRUE(journal.WriteRun(run, &error)) << error.toStdString();
    }

    // With no search text the list shows the last run's labels, here one line per case.
    QProcess* list = Start({QStringLiteral("--journal")});
    ASSERT_TRUE(list->waitForFinished(60000));
    EXPECT_EQ(list->exitCode(), 0);
    const QByteArray output = list->readAllStandardOutput();
    for (qsizetype i = 0; i < output.size(); ++i) {
        const auto byte = static_cast<unsigned char>(output[i]);
        // Tab and newline are allowed because they separate fields and lines. C1 controls are
        // caught in their UTF-8 form: 0xC2 followed by a byte from 0x80 to 0x9F.
        const bool control = (byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F ||
                             (byte == 0xC2 && i + 1 < output.size() && static_cast<unsigned char>(output[i + 1]) >= 0x80 &&
                              static_cast<unsigned char>(output[i + 1]) < 0xA0);
        EXPECT_FALSE(control) << "a control character at byte " << i;
    }
    const QStringList lines = QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QStringList fields = lines[static_cast<qsizetype>(i)].split(u'\t');
        // The last tab-separated field holds the label's values, here only "V=" and the escaped
        // value.
        EXPECT_EQ(fields.last(), QStringLiteral("V=") + QString::fromUtf8(cases[i].Shown)) << "case " << i;
    }
}
