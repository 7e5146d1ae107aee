#include "print_journal_fixture.h"

#include "domain/files/program_options.h"
#include "domain/files/program_paths.h"
#include "workspace/journal_reprint.h"

#include <QFile>
#include <QFileInfo>

using namespace layout;

INSTANTIATE_TEST_SUITE_P(Places, PrintJournalTest, testing::Values("sqlite", "postgres"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_P(PrintJournalTest, ARunReprintsTheSamePagesAfterItsDataAndTemplateAreChangedAndGone)
{
    const QString shablon = Path(QStringLiteral("program/label.tv"));
    MakeLabel(QStringLiteral("[Деталь] [Код]"), shablon);
    ASSERT_TRUE(Workspace->OpenShablonFile(shablon, true, true));
    LoadData(QStringLiteral("Деталь\tКод\tTAVCopies\r\nБок левый\tЗ-103-1\t2\r\nПолка\tЗ-103-2\t1\r\n"
                            "Дно\tЗ-103-12\t1\r\nКрыша\tЗ-103-4\t1\r\nЦоколь\tЗ-103-5\t1\r\n"));
    PrintImages(QStringLiteral("first"));
    ASSERT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prPrinted);
    ASSERT_FALSE(Workspace->JournalFailed()) << ReadTestFile(TProgramPaths::LogFilePath()).toStdString();
    const std::vector<QImage> first = Images(QStringLiteral("first"));
    ASSERT_EQ(first.size(), 2u) << "6 labels, 4 to a sheet";

    std::vector<TJournalRun> runs;
    QString error;
    ASSERT_TRUE(Journal().Runs(10, runs, &error)) << error.toStdString();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].OutputKind, QStringLiteral("images"));
    EXPECT_EQ(runs[0].OutputTarget, Path(QStringLiteral("first")));
    EXPECT_EQ(runs[0].TemplateFile, shablon);
    EXPECT_EQ(runs[0].DataFile, Path(QStringLiteral("data.tav")));
    EXPECT_EQ(runs[0].LabelCount, 6);
    std::vector<TJournalLabel> labels;
    ASSERT_TRUE(Journal().LabelsOfRun(runs[0].Id, labels, &error));
    ASSERT_EQ(labels.size(), 6u);
    EXPECT_EQ(labels[1].Value(QStringLiteral("Деталь")), QStringLiteral("Бок левый"));
    EXPECT_EQ(labels[1].Copy, 2) << "the second copy of its record";
    EXPECT_EQ(labels[4].Page, 2);
    EXPECT_EQ(labels[4].Position, 1);
    EXPECT_EQ(labels[3].Record, 2);
    EXPECT_EQ(labels[3].Value(QStringLiteral("TV:Код")), QStringLiteral("Z-103-12")) << "what the barcode encoded";

    // The next order: another template and other data, then both gone.
    MakeLabel(QStringLiteral("Другая [Деталь]"), shablon);
    LoadData(QStringLiteral("Деталь\tКод\r\nДверь\tЗ-200-1\r\n"));
    QFile::remove(shablon);
    QFile::remove(Path(QStringLiteral("data.tav")));

    PrintImages(QStringLiteral("again"));
    EXPECT_EQ(Workspace->ReprintLabels(IdsOf(labels)), TTavkaWorkspace::prPrinted);
    const std::vector<QImage> again = Images(QStringLiteral("again"));
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_TRUE(again[i] == first[i]) << "page " << i + 1 << " differs";

    runs.clear();
    ASSERT_TRUE(Journal().Runs(10, runs, &error));
    ASSERT_EQ(runs.size(), 2u);
    QStringList ids;
    for (const TJournalLabel& label : labels)
        ids.append(QString::number(label.Id));
    EXPECT_EQ(runs[0].ReprintOf, ids.join(u',')) << "the reprint is a run of its own, marked";
}

TEST_P(PrintJournalTest, TwoLabelsOfAThousandAreFoundAndPrintedAgain)
{
    MakeLabel(QStringLiteral("[Деталь] [Код]"), QString());
    QString data = QStringLiteral("Деталь\tКод\r\n");
    for (int i = 1; i <= 1000; ++i)
        data += QStringLiteral("Деталь %1\tЗ-%2\r\n").arg(i).arg(1000 + i);
    LoadData(data);
    Workspace->FSilentMode = true;
    Workspace->FExportPdfFile = Path(QStringLiteral("run.pdf"));
    ASSERT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prPrinted);

    // Found by a part's code typed in other letter case, or by three
    // letters, or by two (looked through).
    struct TSearchCase
    {
        const char* Text;
        size_t Found;
    };
    for (const TSearchCase& search : {TSearchCase{"з-1512", 1}, TSearchCase{"Деталь 99", 11}, TSearchCase{"Z-", 1000},
                                      TSearchCase{"%", 0}, TSearchCase{"\"", 0}, TSearchCase{"ь 7", 111}}) {
        std::vector<TJournalLabel> found;
        QString error;
        ASSERT_TRUE(Journal().Search(QString::fromUtf8(search.Text), 5000, found, &error)) << search.Text << error.toStdString();
        EXPECT_EQ(found.size(), search.Found) << search.Text;
    }
    // A value that is the text itself comes first, though older.
    std::vector<TJournalLabel> exact;
    ASSERT_TRUE(Journal().Search(QStringLiteral("деталь 99"), 100, exact, nullptr));
    ASSERT_EQ(exact.size(), 11u);
    EXPECT_EQ(exact.front().Value(QStringLiteral("Деталь")), QStringLiteral("Деталь 99"));
    EXPECT_EQ(exact[1].Value(QStringLiteral("Деталь")), QStringLiteral("Деталь 999")) << "then newest first";

    std::vector<TJournalLabel> found;
    ASSERT_TRUE(Journal().Search(QStringLiteral("З-1003"), 10, found, nullptr));
    ASSERT_EQ(found.size(), 1u);
    std::vector<TJournalLabel> last;
    ASSERT_TRUE(Journal().Search(QStringLiteral("З-1998"), 10, last, nullptr));
    ASSERT_EQ(last.size(), 1u);

    layout::TPreparedReport report;
    TTavkaWorkspace::TJournalRunSource source;
    std::vector<qint64> missing;
    QString error;
    ASSERT_TRUE(Workspace->PrepareReprint({last[0].Id, found[0].Id}, report, source, missing, &error)) << error.toStdString();
    EXPECT_TRUE(missing.empty());
    ASSERT_EQ(report.LabelCount(), 2);
    EXPECT_EQ(report.PageCount(), 1);
    QString value;
    ASSERT_TRUE(report.Source(0).Value(0, QStringLiteral("Код"), value));
    EXPECT_EQ(value, QStringLiteral("З-1998")) << "in the order asked";
    ASSERT_TRUE(report.Source(0).Value(1, QStringLiteral("Деталь"), value));
    EXPECT_EQ(value, QStringLiteral("Деталь 3"));

    Workspace->FExportPdfFile = Path(QStringLiteral("again.pdf"));
    EXPECT_EQ(Workspace->ReprintLabels({last[0].Id, found[0].Id}), TTavkaWorkspace::prPrinted);
    const QString text = RunTool(QStringLiteral("pdftotext"), {Path(QStringLiteral("again.pdf")), QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Деталь 998 З-1998"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Деталь 3 З-1003")));
    EXPECT_FALSE(text.contains(QStringLiteral("Деталь 4 ")));

    // An id the journal does not hold prints nothing and is named.
    QFile::remove(Path(QStringLiteral("again.pdf")));
    EXPECT_EQ(Workspace->ReprintLabels({found[0].Id, 987654321}), TTavkaWorkspace::prUnknownLabels);
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("again.pdf"))));
    EXPECT_TRUE(QString::fromUtf8(ReadTestFile(TProgramPaths::LogFilePath())).contains(QStringLiteral("987654321")));
}

TEST_P(PrintJournalTest, OldRunsArePrunedWithTheTemplatesNoRunUses)
{
    QString error;
    TJournalRun old = OldRun(QStringLiteral("старая деталь"), "<old/>", 800);
    TJournalRun shared = OldRun(QStringLiteral("общий шаблон"), "<shared/>", 800);
    TJournalRun recent = OldRun(QStringLiteral("новая деталь"), "<shared/>", 10);
    for (TJournalRun* run : {&old, &shared, &recent})
        ASSERT_TRUE(Journal().WriteRun(*run, &error)) << error.toStdString();
    EXPECT_EQ(recent.Labels[0].TemplateId, shared.Labels[0].TemplateId) << "one content, kept once";
    for (const TJournalRun* run : {&old, &shared, &recent}) {
        std::vector<TJournalLabel> written;
        ASSERT_TRUE(Journal().LabelsOfRun(run->Id, written, &error));
        EXPECT_EQ(written.size(), 2u) << run->Id;
    }
    std::vector<TJournalLabel> found;
    ASSERT_TRUE(Journal().Search(QStringLiteral("деталь"), 100, found, &error));
    EXPECT_EQ(found.size(), 4u);

    // The days to keep apply when a session first opens the journal.
    Workspace->OptionProgram().FJournalDays = 730;
    const QString setting = Workspace->OptionProgram().FJournalDatabase;
    Workspace = std::make_unique<TTavkaWorkspace>(UI);
    Workspace->OptionProgram().FJournalDatabase = setting;
    std::vector<TJournalRun> runs;
    ASSERT_TRUE(Journal().Runs(10, runs, &error));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Id, recent.Id);
    std::vector<TJournalLabel> kept;
    ASSERT_TRUE(Journal().LabelsOfRun(recent.Id, kept, &error));
    EXPECT_EQ(kept.size(), 2u);
    found.clear();
    ASSERT_TRUE(Journal().Search(QStringLiteral("деталь"), 100, found, &error));
    ASSERT_EQ(found.size(), 2u) << "the search forgets the pruned labels";
    EXPECT_EQ(found[0].Value(QStringLiteral("Код")), QStringLiteral("новая деталь"));
    TJournalTemplate stored;
    EXPECT_FALSE(Journal().Template(old.Labels[0].TemplateId, stored, &error)) << "no run uses it";
    EXPECT_TRUE(Journal().Template(recent.Labels[0].TemplateId, stored, &error));
    EXPECT_EQ(stored.Content, QByteArray("<shared/>"));
}

// PostgreSQL's text cannot hold a NUL: a value (or a name) with one is
// kept escaped and given back as it was, and its run is journaled whole.
TEST_P(PrintJournalTest, AValueWithANulIsJournaledAndGivenBackExactly)
{
    const QChar nul(0);
    const QString values[] = {
        QString(nul),
        QStringLiteral("З-103") + nul + QStringLiteral("12"),
        nul + QStringLiteral("начало"),
        QStringLiteral("конец") + nul + nul,
        QStringLiteral("escape ") + QChar(0x1B) + QStringLiteral("1 is no NUL"),
    };
    TJournalRun run = OldRun(QString(), "<t/>", 0);
    run.Labels.clear();
    run.LabelTemplates.clear();
    for (const QString& value : values) {
        TJournalLabel label;
        label.Values = {{QStringLiteral("Код"), value}, {QStringLiteral("Имя") + nul, QStringLiteral("x")}};
        run.Labels.push_back(label);
        run.LabelTemplates.push_back(0);
    }
    QString error;
    ASSERT_TRUE(Journal().WriteRun(run, &error)) << error.toStdString();
    std::vector<TJournalLabel> labels;
    ASSERT_TRUE(Journal().LabelsOfRun(run.Id, labels, &error)) << error.toStdString();
    ASSERT_EQ(labels.size(), std::size(values));
    for (size_t i = 0; i < labels.size(); ++i)
        EXPECT_EQ(labels[i].Values, run.Labels[i].Values) << "label " << i;
    std::vector<TJournalLabel> found;
    ASSERT_TRUE(Journal().Search(QStringLiteral("начало"), 10, found, &error)) << error.toStdString();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Value(QStringLiteral("Код")), values[2]);
}

// A run that starts on a partly used sheet ("/START_POS="): each label is
// journaled at the place it printed on its sheet.
TEST_P(PrintJournalTest, EachLabelIsJournaledAtItsPlaceOnTheSheet)
{
    MakeLabel(QStringLiteral("[Деталь]"), QString());
    LoadData(QStringLiteral("Деталь\tКод\r\nА\t1\r\nБ\t2\r\nВ\t3\r\n"));
    using TPlaces = std::vector<std::pair<int, int>>; // page, place
    struct TStartCase
    {
        int Start;
        TPlaces Places;
    };
    // Four places a sheet, two across.
    for (const TStartCase& c : {TStartCase{1, {{1, 1}, {1, 2}, {1, 3}}}, TStartCase{2, {{1, 2}, {1, 3}, {1, 4}}},
                                TStartCase{4, {{1, 4}, {2, 1}, {2, 2}}}}) {
        Workspace->FSilentMode = true;
        Workspace->FExportPdfFile = Path(QStringLiteral("start.pdf"));
        Workspace->FStartPosition = c.Start;
        ASSERT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prPrinted);
        std::vector<TJournalRun> runs;
        QString error;
        ASSERT_TRUE(Journal().Runs(1, runs, &error)) << error.toStdString();
        ASSERT_EQ(runs.size(), 1u);
        std::vector<TJournalLabel> labels;
        ASSERT_TRUE(Journal().LabelsOfRun(runs[0].Id, labels, &error));
        TPlaces places;
        for (const TJournalLabel& label : labels)
            places.emplace_back(label.Page, label.Position);
        EXPECT_EQ(places, c.Places) << "from place " << c.Start;
    }
}

// The journal cannot be used: the print goes on, the log says why, and a
// window says it once.
TEST(PrintJournalUnavailable, PrintingGoesOnAndTheFailureIsSaidOnce)
{
    const QString folder = TTestEnvironment::TempFolder();
    WriteTestFile(folder + QStringLiteral("/garbage.sqlite"), QByteArray(4096, 'x'));
    WriteTestFile(folder + QStringLiteral("/file"), "not a folder");
    const QString noServer = QStringLiteral("postgresql://tavka@localhost/tavka_test?host=") + folder + QStringLiteral("/no-server");
    for (const QString& place : {folder + QStringLiteral("/garbage.sqlite"), folder + QStringLiteral("/file/journal.sqlite"), noServer}) {
        TScriptedUserInterface ui;
        TTavkaWorkspace workspace(ui);
        workspace.OptionProgram().FJournalDatabase = place;
        WriteTestFile(folder + QStringLiteral("/data.tav"), "\xEF\xBB\xBF" + QStringLiteral("Деталь\r\nБок\r\n").toUtf8());
        workspace.SetDataFile(QString());
        ASSERT_TRUE(workspace.OpenDataFile(folder + QStringLiteral("/data.tav")));
        auto memo = std::make_unique<TMemoView>();
        memo->Name = QStringLiteral("Memo1");
        memo->Width = MmToUnits(20);
        memo->Height = MmToUnits(5);
        memo->Text = QStringLiteral("[Деталь]");
        workspace.Shablon().FirstReportPage()->AddChild(std::move(memo));
        workspace.FSilentMode = true;
        const QString pdf = folder + QStringLiteral("/out.pdf");
        QFile::remove(pdf);
        workspace.FExportPdfFile = pdf;
        EXPECT_EQ(workspace.ActionShowPreviewExecute(), TTavkaWorkspace::prPrinted) << place.toStdString();
        EXPECT_TRUE(QFile::exists(pdf)) << place.toStdString();
        EXPECT_TRUE(QString::fromUtf8(ReadTestFile(TProgramPaths::LogFilePath())).contains(QStringLiteral("журнал печати")));
        EXPECT_TRUE(ui.Messages.isEmpty()) << "silent: the log only";

        // From a window (the preview's outputs): said once a session.
        workspace.FSilentMode = false;
        layout::TPreparedReport report;
        ASSERT_TRUE(workspace.ViewFinalReport(report));
        for (int i = 0; i < 2; ++i)
            workspace.JournalOutput(report, workspace.RunJournalSource(), {QStringLiteral("pdf"), pdf, QString()});
        EXPECT_EQ(ui.Texts(TScriptedUserInterface::TMessage::Information).size(), 1) << place.toStdString();
        EXPECT_TRUE(workspace.JournalFailed());
    }
}

TEST(PrintJournalPlace, AddressesAndSchemaVersions)
{
    // What libpq is handed (every option of the address, a timeout unless
    // one is given), or the reason the address is refused, naming the
    // option.
    struct TAddressCase
    {
        const char* Uri;
        const char* Options; // nullptr: refused
        const char* Reason;
    };
    for (const TAddressCase& c :
         {TAddressCase{"postgresql://tavka@db.shop/journal", "connect_timeout=5;user='tavka';dbname='journal';host='db.shop'", ""},
          TAddressCase{"postgresql://tavka@localhost/j?host=/run/postgresql", "connect_timeout=5;user='tavka';dbname='j';host='/run/postgresql'", ""},
          TAddressCase{"postgres://tavka@db.shop:5433/journal?sslmode=verify-full&sslrootcert=/etc/shop%20ca.crt&connect_timeout=3&"
                       "application_name=station%273",
                       "user='tavka';dbname='journal';host='db.shop';port='5433';connect_timeout='3';sslmode='verify-full';"
                       "sslrootcert='/etc/shop ca.crt';application_name='station\\'3'",
                       ""},
          TAddressCase{"postgresql://tavka@db.shop/journal?sslmod=require", nullptr, "sslmod"},
          TAddressCase{"postgresql://tavka@db.shop/journal?application_name=a%3Bb", nullptr, "application_name"},
          TAddressCase{"postgresql://tavka:secret@db.shop/journal", nullptr, "~/.pgpass"},
          TAddressCase{"postgresql://tavka@db.shop/journal?password=secret", nullptr, "~/.pgpass"},
          TAddressCase{"postgresql://tavka@db.shop", nullptr, "no database"},
          TAddressCase{"mysql://tavka@db.shop/journal", nullptr, "postgresql://"}}) {
        TPostgresAddress address;
        QString error;
        EXPECT_EQ(ParsePostgresUri(QString::fromUtf8(c.Uri), address, &error), c.Options != nullptr) << c.Uri;
        if (c.Options) {
            // In whatever order libpq lists its options.
            QStringList given = address.ConnectOptions().split(u';');
            QStringList expected = QString::fromUtf8(c.Options).split(u';');
            given.sort();
            expected.sort();
            EXPECT_EQ(given, expected) << c.Uri;
        }
        else
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.Reason))) << c.Uri << ": " << error.toStdString();
    }

    // Values keep every character; an empty value is not a missing one.
    {
        TPrintJournal journal;
        QString error;
        ASSERT_TRUE(journal.Open({true, TTestEnvironment::TempFolder() + QStringLiteral("/values.sqlite"), QString()}, &error));
        TJournalRun run = OldRun(QString(), "<t/>", 0);
        run.Templates[0].Variables = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        const QString odd = QStringLiteral("x") + QChar(0x1E) + QStringLiteral("y") + QChar(0x1B) + QStringLiteral("9\tz");
        run.Labels[0].Values = {{QStringLiteral("A"), odd}, {QStringLiteral("B"), QString()}};
        run.Labels[1].Values = {{QStringLiteral("D"), QStringLiteral("новое имя")}};
        ASSERT_TRUE(journal.WriteRun(run, &error)) << error.toStdString();
        std::vector<TJournalLabel> labels;
        ASSERT_TRUE(journal.LabelsOfRun(run.Id, labels, &error));
        ASSERT_EQ(labels.size(), 2u);
        EXPECT_EQ(labels[0].Values, (TJournalValues{{QStringLiteral("A"), odd}, {QStringLiteral("B"), QString()}}));
        EXPECT_EQ(labels[1].Values, (TJournalValues{{QStringLiteral("D"), QStringLiteral("новое имя")}}))
            << "a name the template did not list is kept too";
    }

    // A journal a newer program wrote is not touched.
    const QString file = TTestEnvironment::TempFolder() + QStringLiteral("/journal.sqlite");
    {
        TPrintJournal journal;
        QString error;
        ASSERT_TRUE(journal.Open({true, file, QString()}, &error)) << error.toStdString();
        TJournalRun run = OldRun(QStringLiteral("a"), "<t/>", 0);
        ASSERT_TRUE(journal.WriteRun(run, &error));
        journal.Close();
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
        database.setDatabaseName(file);
        ASSERT_TRUE(database.open());
        QSqlQuery(database).exec(QStringLiteral("UPDATE journal_schema SET version = 99"));
        database.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("newer"));
    TPrintJournal journal;
    QString error;
    EXPECT_FALSE(journal.Open({true, file, QString()}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("newer"))) << error.toStdString();
}

// A run's template names the file its labels printed with; a reprint of
// labels of two templates names both (each label keeps its own).
TEST_P(PrintJournalTest, ARunNamesEveryTemplateItsLabelsPrintedWith)
{
    const QString lbl = Path(QStringLiteral("program/lbl58.tv"));
    const QString sheet = Path(QStringLiteral("program/sheet58.tv"));
    LoadData(QStringLiteral("Деталь\tКод\r\nБок\tЗ-1\r\nПолка\tЗ-2\r\n"));
    std::vector<std::vector<TJournalLabel>> printed;
    for (const QString& shablon : {lbl, sheet}) {
        MakeLabel(QFileInfo(shablon).baseName() + QStringLiteral(" [Деталь]"), shablon);
        ASSERT_TRUE(Workspace->OpenShablonFile(shablon, true, true));
        PrintImages(QFileInfo(shablon).baseName());
        ASSERT_EQ(Workspace->ActionShowPreviewExecute(), TTavkaWorkspace::prPrinted);
        std::vector<TJournalRun> runs;
        ASSERT_TRUE(Journal().Runs(1, runs, nullptr));
        EXPECT_EQ(runs[0].TemplateFile, shablon);
        printed.emplace_back();
        ASSERT_TRUE(Journal().LabelsOfRun(runs[0].Id, printed.back(), nullptr));
        ASSERT_EQ(printed.back().size(), 2u);
    }
    struct TCase
    {
        std::vector<qint64> Ids;
        QString TemplateFile;
    };
    const TCase cases[] = {
        {{printed[0][0].Id, printed[1][1].Id}, lbl + u'\n' + sheet},
        {{printed[1][0].Id, printed[0][1].Id, printed[1][1].Id}, sheet + u'\n' + lbl},
        {{printed[1][0].Id, printed[1][1].Id}, sheet},
    };
    int round = 0;
    for (const TCase& c : cases) {
        PrintImages(QStringLiteral("again%1").arg(++round));
        ASSERT_EQ(Workspace->ReprintLabels(c.Ids), TTavkaWorkspace::prPrinted);
        std::vector<TJournalRun> runs;
        ASSERT_TRUE(Journal().Runs(1, runs, nullptr));
        EXPECT_EQ(runs[0].TemplateFile, c.TemplateFile) << round;
    }
}
