// The print journal shared: numbers that stay a label's after pruning,
// journals of an earlier version, and a PostgreSQL server that stations
// write, prune and reach with their own options at once.

#include "print_journal_fixture.h"

#include "support/test_environment.h"

#include <QFile>
#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

namespace {

class PrintJournalNumbersTest : public PrintJournalTest
{
};

// A journal that holds a run it writes between choosing its templates and
// writing its labels, to do something else meanwhile.
class THeldJournal : public TPrintJournal
{
public:
    std::function<void()> WhileHeld;

protected:
    void TemplatesChosen() override
    {
        auto hold = std::move(WhileHeld);
        WhileHeld = nullptr;
        if (hold)
            hold();
    }
};

// Sets an environment variable for the test's time.
class TEnvironmentValue
{
public:
    TEnvironmentValue(const char* name, const QByteArray& value)
        : FName(name)
        , FWas(qgetenv(name))
        , FWasSet(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~TEnvironmentValue()
    {
        if (FWasSet)
            qputenv(FName, FWas);
        else
            qunsetenv(FName);
    }

private:
    const char* FName;
    QByteArray FWas;
    bool FWasSet;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Places, PrintJournalNumbersTest, testing::Values("sqlite", "postgres"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Once pruning had removed every run, labels were numbered from 1 again:
// an old number printed another part's label, and the search index, whose
// bookmark had passed those numbers, left the new labels out.
TEST_P(PrintJournalNumbersTest, ANumberIsNeverGivenTwiceWhateverWasPruned)
{
    QString error;
    TJournalRun old = OldRun(QStringLiteral("старая деталь"), "<t/>", 800);
    ASSERT_TRUE(Journal().WriteRun(old, &error)) << error.toStdString();
    std::vector<TJournalLabel> found;
    ASSERT_TRUE(Journal().Search(QStringLiteral("деталь"), 10, found, &error)) << error.toStdString();
    EXPECT_EQ(found.size(), 2u);
    int removed = 0;
    ASSERT_TRUE(Journal().Prune(QDateTime::currentDateTimeUtc().addDays(1), &removed, &error)) << error.toStdString();
    EXPECT_EQ(removed, 1);

    TJournalRun fresh = OldRun(QStringLiteral("новая деталь"), "<t/>", 0);
    ASSERT_TRUE(Journal().WriteRun(fresh, &error)) << error.toStdString();
    EXPECT_GT(fresh.Id, old.Id);
    EXPECT_GT(fresh.Labels[0].Id, old.Labels[1].Id);
    EXPECT_GT(fresh.Labels[0].TemplateId, old.Labels[0].TemplateId) << "the same content, kept again under a new number";
    found.clear();
    ASSERT_TRUE(Journal().Search(QStringLiteral("деталь"), 10, found, &error)) << error.toStdString();
    EXPECT_EQ(IdsOf(found), (std::vector<qint64>{fresh.Labels[1].Id, fresh.Labels[0].Id})) << "the index takes the new labels";

    // An old number is not in the journal: nothing is printed.
    const QString pdf = Path(QStringLiteral("again.pdf"));
    Workspace->FSilentMode = true;
    Workspace->FExportPdfFile = pdf;
    EXPECT_EQ(Workspace->ReprintLabels({old.Labels[0].Id}), TTavkaWorkspace::prUnknownLabels);
    EXPECT_FALSE(QFile::exists(pdf));
    std::vector<TJournalLabel> labels;
    std::vector<qint64> missing;
    ASSERT_TRUE(Journal().LabelsById({old.Labels[0].Id, fresh.Labels[0].Id}, labels, missing, &error));
    EXPECT_EQ(missing, std::vector<qint64>{old.Labels[0].Id});
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].Value(QStringLiteral("Код")), QStringLiteral("новая деталь"));
}

// A journal file as version 1 of the program left it, pruned down to a
// run whose labels took numbers the search index had already passed: it
// opens upgraded, keeps its runs, finds their labels, and goes on after
// the highest number it ever gave.
TEST(PrintJournalUpgrade, AJournalOfVersion1OpensWithItsRunsAndNeverGivesTheirNumbersAgain)
{
    const QString file = TTestEnvironment::TempFolder() + QStringLiteral("/v1.sqlite");
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
        database.setDatabaseName(file);
        ASSERT_TRUE(database.open());
        QSqlQuery query(database);
        for (const char* statement :
             {"PRAGMA journal_mode=WAL",
              "CREATE TABLE journal_schema(version INTEGER NOT NULL)",
              "CREATE TABLE journal_templates(id INTEGER PRIMARY KEY, hash TEXT NOT NULL UNIQUE, file_name TEXT, "
              "content BLOB NOT NULL, variables TEXT NOT NULL)",
              "CREATE TABLE journal_runs(id INTEGER PRIMARY KEY, printed_at TEXT NOT NULL, user_name TEXT, machine TEXT, "
              "program_version TEXT, output_kind TEXT, output_target TEXT, output_options TEXT, template_file TEXT, "
              "data_file TEXT, filter_text TEXT, reprint_of TEXT, label_count INTEGER NOT NULL)",
              "CREATE TABLE journal_labels(id INTEGER PRIMARY KEY, run_id INTEGER NOT NULL, template_id INTEGER NOT NULL, "
              "page INTEGER NOT NULL, position INTEGER NOT NULL, copy_number INTEGER NOT NULL, "
              "record INTEGER NOT NULL, label_values TEXT NOT NULL)",
              "CREATE INDEX journal_labels_run ON journal_labels(run_id)",
              "CREATE INDEX journal_runs_time ON journal_runs(printed_at)",
              "CREATE TABLE journal_search_state(indexed_until INTEGER NOT NULL)",
              "CREATE VIRTUAL TABLE journal_search USING fts5(label_values, content='journal_labels', content_rowid='id', "
              "tokenize='trigram')",
              "INSERT INTO journal_schema(version) VALUES (1)",
              "INSERT INTO journal_templates VALUES (1, 'h1', '/shop/label.tv', CAST('<old/>' AS BLOB), 'Код' || char(30))",
              "INSERT INTO journal_runs VALUES (1, '2025-03-01T08:00:00.000Z', 'ivan', 'st1', '1.0', 'pdf', '/out/a.pdf', '', "
              "'/shop/label.tv', '/shop/parts.tav', '', '', 2)",
              "INSERT INTO journal_labels VALUES (1, 1, 1, 1, 1, 1, 0, 'З-1-1' || char(30)), "
              "(2, 1, 1, 1, 2, 1, 1, 'З-1-2' || char(30))",
              // Labels up to 10 had been indexed and pruned since.
              "INSERT INTO journal_search_state(indexed_until) VALUES (10)"}) {
            ASSERT_TRUE(query.exec(QString::fromUtf8(statement))) << statement << query.lastError().text().toStdString();
        }
        query.finish();
        database.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v1"));

    TPrintJournal journal;
    QString error;
    ASSERT_TRUE(journal.Open({true, file, QString()}, &error)) << error.toStdString();
    TJournalRun run;
    ASSERT_TRUE(journal.Run(1, run, &error)) << error.toStdString();
    EXPECT_EQ(run.User, QStringLiteral("ivan"));
    EXPECT_EQ(run.DataFile, QStringLiteral("/shop/parts.tav"));
    EXPECT_EQ(run.PrintedAt, QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC));
    TJournalTemplate stored;
    ASSERT_TRUE(journal.Template(1, stored, &error));
    EXPECT_EQ(stored.Content, QByteArray("<old/>"));
    std::vector<TJournalLabel> labels;
    ASSERT_TRUE(journal.LabelsOfRun(1, labels, &error));
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[1].Value(QStringLiteral("Код")), QStringLiteral("З-1-2"));
    EXPECT_EQ(labels[1].Position, 2);

    std::vector<TJournalLabel> found;
    ASSERT_TRUE(journal.Search(QStringLiteral("з-1-2"), 10, found, &error)) << error.toStdString();
    EXPECT_EQ(IdsOf(found), std::vector<qint64>{2}) << "the index holds the labels its bookmark had passed";

    TJournalRun fresh = OldRun(QStringLiteral("З-2-1"), "<new/>", 0);
    ASSERT_TRUE(journal.WriteRun(fresh, &error)) << error.toStdString();
    EXPECT_GT(fresh.Labels[0].Id, 10) << "after every number given before";
    EXPECT_GT(fresh.Id, 1);
    found.clear();
    ASSERT_TRUE(journal.Search(QStringLiteral("З-2-1"), 10, found, &error));
    EXPECT_EQ(found.size(), 2u);
    journal.Close();

    // Opened again: nothing more to upgrade.
    ASSERT_TRUE(journal.Open({true, file, QString()}, &error)) << error.toStdString();
    labels.clear();
    ASSERT_TRUE(journal.LabelsOfRun(fresh.Id, labels, &error));
    EXPECT_EQ(IdsOf(labels), IdsOf(fresh.Labels));
}

// A server's journal of version 1: its tables stay as they are, and only a
// program that knows the locks between writing and pruning writes it now.
TEST(PrintJournalUpgrade, AServerJournalOfVersion1OpensAndIsMarkedForTheLocks)
{
    TAVKA_NEED_POSTGRES();
    TPostgresDatabase server;
    QString error;
    ASSERT_TRUE(server.Create(&error)) << error.toStdString();
    {
        TPostgresConnection database(server.Uri);
        ASSERT_TRUE(database.Error.isEmpty()) << database.Error.toStdString();
        for (const char* statement :
             {"CREATE TABLE journal_schema(version INTEGER NOT NULL)",
              "CREATE TABLE journal_templates(id BIGSERIAL PRIMARY KEY, hash TEXT NOT NULL UNIQUE, file_name TEXT, "
              "content BYTEA NOT NULL, variables TEXT NOT NULL)",
              "CREATE TABLE journal_runs(id BIGSERIAL PRIMARY KEY, printed_at TEXT NOT NULL, user_name TEXT, machine TEXT, "
              "program_version TEXT, output_kind TEXT, output_target TEXT, output_options TEXT, template_file TEXT, "
              "data_file TEXT, filter_text TEXT, reprint_of TEXT, label_count INTEGER NOT NULL)",
              "CREATE TABLE journal_labels(id BIGSERIAL PRIMARY KEY, run_id BIGINT NOT NULL, template_id BIGINT NOT NULL, "
              "page INTEGER NOT NULL, position INTEGER NOT NULL, copy_number INTEGER NOT NULL, "
              "record INTEGER NOT NULL, label_values TEXT NOT NULL)",
              "CREATE INDEX journal_labels_run ON journal_labels(run_id)",
              "CREATE INDEX journal_runs_time ON journal_runs(printed_at)",
              "INSERT INTO journal_schema(version) VALUES (1)",
              "INSERT INTO journal_templates(hash, file_name, content, variables) VALUES ('h1', '/shop/label.tv', "
              "'<old/>'::bytea, 'Код' || chr(30))",
              "INSERT INTO journal_runs(printed_at, user_name, output_kind, output_target, label_count) VALUES "
              "('2025-03-01T08:00:00.000Z', 'ivan', 'pdf', '/out/a.pdf', 1)",
              "INSERT INTO journal_labels(run_id, template_id, page, position, copy_number, record, label_values) VALUES "
              "(1, 1, 1, 1, 1, 0, 'З-1-1' || chr(30))"}) {
            ASSERT_TRUE(database.Execute(QString::fromUtf8(statement), &error)) << statement << error.toStdString();
        }
    }
    TPrintJournal journal;
    ASSERT_TRUE(journal.Open({true, QString(), server.Uri}, &error)) << error.toStdString();
    std::vector<TJournalLabel> labels;
    ASSERT_TRUE(journal.LabelsOfRun(1, labels, &error)) << error.toStdString();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].Value(QStringLiteral("Код")), QStringLiteral("З-1-1"));
    TJournalRun fresh = OldRun(QStringLiteral("З-2-1"), "<new/>", 0);
    ASSERT_TRUE(journal.WriteRun(fresh, &error)) << error.toStdString();
    EXPECT_GT(fresh.Labels[0].Id, labels[0].Id);
    EXPECT_EQ(TPostgresConnection(server.Uri).Value(QStringLiteral("SELECT MAX(version) FROM journal_schema")).toInt(), 2)
        << "a program of version 1 no longer writes it";
}

// One station prunes while another writes a run with a template only old
// runs used: the pruning waits for that run, and its labels keep their
// template. Two connections, each in a thread of its own (a Qt connection
// belongs to the thread that opened it).
TEST(PrintJournalStations, PruningOnAnotherStationKeepsTheTemplateOfARunBeingWritten)
{
    TAVKA_NEED_POSTGRES();
    TPostgresDatabase server;
    QString error;
    ASSERT_TRUE(server.Create(&error)) << error.toStdString();
    THeldJournal station;
    ASSERT_TRUE(station.Open({true, QString(), server.Uri}, &error)) << error.toStdString();
    TJournalRun old = OldRun(QStringLiteral("старая деталь"), "<shared/>", 800);
    ASSERT_TRUE(station.WriteRun(old, &error)) << error.toStdString();

    std::atomic<bool> pruneEnded{false};
    bool pruned = false;
    QString pruneError;
    int removed = 0;
    std::thread other;
    TPostgresConnection watch(server.Uri);
    ASSERT_TRUE(watch.Error.isEmpty()) << watch.Error.toStdString();
    station.WhileHeld = [&] {
        other = std::thread([&] {
            TPrintJournal journal;
            pruned = journal.Open({true, QString(), server.Uri}, &pruneError) &&
                     journal.Prune(QDateTime::currentDateTimeUtc().addDays(-730), &removed, &pruneError);
            pruneEnded = true;
        });
        // The run goes on once the pruning is done, or waits for it.
        const QString waiting = QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted AND "
                                               "database = (SELECT oid FROM pg_database WHERE datname = current_database())");
        while (!pruneEnded && watch.Value(waiting).toInt() == 0)
            QThread::msleep(10);
    };
    TJournalRun fresh = OldRun(QStringLiteral("новая деталь"), "<shared/>", 0);
    const bool written = station.WriteRun(fresh, &error);
    if (other.joinable())
        other.join();
    ASSERT_TRUE(written) << error.toStdString();
    EXPECT_TRUE(pruned) << pruneError.toStdString();
    EXPECT_EQ(removed, 1);

    TJournalTemplate stored;
    EXPECT_TRUE(station.Template(fresh.Labels[0].TemplateId, stored, &error)) << "the new run's labels keep their template";
    EXPECT_EQ(stored.Content, QByteArray("<shared/>"));
    TPrintJournal reader;
    ASSERT_TRUE(reader.Open({true, QString(), server.Uri}, &error)) << error.toStdString();
    std::vector<TJournalLabel> labels;
    ASSERT_TRUE(reader.LabelsOfRun(fresh.Id, labels, &error));
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].Value(QStringLiteral("Код")), QStringLiteral("новая деталь"));
    std::vector<qint64> missing;
    labels.clear();
    ASSERT_TRUE(reader.LabelsById(IdsOf(old.Labels), labels, missing, &error));
    EXPECT_EQ(missing.size(), 2u) << "the old run went";
}

// Every option of the address reaches libpq. libpq takes no SSL over a
// socket: these go over the test server's loopback TCP port, as a role
// with a password of the test's own ("tavka" has none there).
TEST(PrintJournalStations, TheAddressOptionsReachTheServer)
{
    TAVKA_NEED_POSTGRES();
    TPostgresConnection admin(PostgresUri());
    ASSERT_TRUE(admin.Error.isEmpty()) << admin.Error.toStdString();
    ASSERT_FALSE(admin.Value(QStringLiteral("SHOW listen_addresses")).toString().isEmpty())
        << "the test server listens on no TCP port (scripts/postgres.sh)";
    const int port = admin.Value(QStringLiteral("SHOW port")).toInt();
    const QString role = QStringLiteral("tavka_tcp_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QByteArray password = QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    QString error;
    ASSERT_TRUE(admin.Execute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, QString::fromLatin1(password)), &error))
        << error.toStdString();
    struct TRoleDrop
    {
        TPostgresConnection& Admin;
        QString Role;
        ~TRoleDrop() { Admin.Execute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(Role)); }
    } dropRole{admin, role};
    {
        TPostgresDatabase server;
        ASSERT_TRUE(server.Create(&error)) << error.toStdString();
        ASSERT_TRUE(admin.Execute(QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(server.Name, role), &error))
            << error.toStdString();
        TEnvironmentValue passwordGiven("PGPASSWORD", password);
        const QString tcp = QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(role).arg(port).arg(server.Name);
        TPostgresConnection inDatabase(server.Uri);

        // The server has no SSL: an address that asks for it is refused,
        // and nothing is written.
        for (const char* options : {"?sslmode=require", "?sslmode=verify-full&sslrootcert=/nonexistent/root.crt"}) {
            TPrintJournal journal;
            EXPECT_FALSE(journal.Open({true, QString(), tcp + QString::fromLatin1(options)}, &error)) << options;
            EXPECT_TRUE(error.contains(QStringLiteral("SSL"))) << options << ": " << error.toStdString();
        }
        EXPECT_EQ(inDatabase.Value(QStringLiteral("SELECT COUNT(*) FROM pg_tables WHERE tablename LIKE 'journal%'")).toInt(), 0);

        // Without SSL, as the address says: the journal is written, and the
        // server sees the other options too.
        TPrintJournal journal;
        ASSERT_TRUE(journal.Open({true, QString(), tcp + QStringLiteral("?sslmode=disable&application_name=station%203")}, &error))
            << error.toStdString();
        TJournalRun run = OldRun(QStringLiteral("деталь"), "<t/>", 0);
        ASSERT_TRUE(journal.WriteRun(run, &error)) << error.toStdString();
        EXPECT_EQ(inDatabase.Value(QStringLiteral("SELECT COUNT(*) FROM journal_runs")).toInt(), 1);
        EXPECT_EQ(admin.Value(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE usename = '%1' AND "
                                             "application_name = 'station 3'")
                                  .arg(role))
                      .toInt(),
                  1);
        journal.Close();
    }
}
