// The journal's tables: made in a new journal, and those of earlier
// versions upgraded in place (a version table says which).

#include "print_journal.h"

#include "journal_sql.h"

#include <QSqlDatabase>

namespace {

// 1: the first tables. 2: SQLite gives numbers with AUTOINCREMENT (never
// again after pruning); PostgreSQL's tables are unchanged, but a station
// of version 1 prunes without the lock that keeps the templates of runs
// being written, so it must not write the journal any more.
constexpr int kSchemaVersion = 2;

} // namespace

bool TPrintJournal::SchemaVersion(int& version, QString* error)
{
    QSqlDatabase database = QSqlDatabase::database(FConnection, false);
    version = 0;
    if (!database.tables().contains(QStringLiteral("journal_schema")))
        return true;
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral("SELECT MAX(version) FROM journal_schema")) || !query.next()) {
        if (error)
            *error = ErrorOf(query);
        return false;
    }
    version = query.value(0).toInt();
    return true;
}

bool TPrintJournal::CreateSchema(QString* error)
{
    int version = 0;
    if (!SchemaVersion(version, error))
        return false;
    auto newer = [&] {
        if (error)
            *error = QStringLiteral("the journal was written by a newer version of the program (schema %1)").arg(version);
        return false;
    };
    if (version > kSchemaVersion)
        return newer();
    if (version == kSchemaVersion)
        return true;
    // One process makes or upgrades the tables; another that waited finds
    // them done.
    if (!BeginWrite(error))
        return false;
    bool ok = !FPostgres || Exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kSchemaLock), error);
    ok = ok && SchemaVersion(version, error);
    if (ok && version > kSchemaVersion) {
        Rollback();
        return newer();
    }
    if (ok && version == kSchemaVersion)
        return Commit(error);
    if (ok && version == 0)
        ok = CreateTables(error);
    else if (ok && version == 1)
        ok = FPostgres || UpgradeToAutoIncrement(error);
    ok = ok && Exec(QStringLiteral("DELETE FROM journal_schema"), error) &&
         Exec(QStringLiteral("INSERT INTO journal_schema(version) VALUES (%1)").arg(kSchemaVersion), error);
    if (!ok) {
        Rollback();
        return false;
    }
    return Commit(error);
}

namespace {

// The tables of runs, templates and labels in their present form.
QStringList TableStatements(bool postgres, const QString& suffix = QString())
{
    const QString id = postgres ? QStringLiteral("BIGSERIAL PRIMARY KEY") : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    const QString reference = postgres ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER");
    const QString bytes = postgres ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    return {
        QStringLiteral("CREATE TABLE journal_templates%3(id %1, hash TEXT NOT NULL UNIQUE, file_name TEXT, "
                       "content %2 NOT NULL, variables TEXT NOT NULL)")
            .arg(id, bytes, suffix),
        QStringLiteral("CREATE TABLE journal_runs%2(id %1, printed_at TEXT NOT NULL, user_name TEXT, machine TEXT, "
                       "program_version TEXT, output_kind TEXT, output_target TEXT, output_options TEXT, template_file TEXT, "
                       "data_file TEXT, filter_text TEXT, reprint_of TEXT, label_count INTEGER NOT NULL)")
            .arg(id, suffix),
        QStringLiteral("CREATE TABLE journal_labels%3(id %1, run_id %2 NOT NULL, template_id %2 NOT NULL, "
                       "page INTEGER NOT NULL, position INTEGER NOT NULL, copy_number INTEGER NOT NULL, "
                       "record INTEGER NOT NULL, label_values TEXT NOT NULL)")
            .arg(id, reference, suffix),
    };
}

const QStringList kIndexStatements = {
    QStringLiteral("CREATE INDEX IF NOT EXISTS journal_labels_run ON journal_labels(run_id)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS journal_runs_time ON journal_runs(printed_at)"),
};

} // namespace

bool TPrintJournal::CreateTables(QString* error)
{
    QStringList statements = {QStringLiteral("CREATE TABLE IF NOT EXISTS journal_schema(version INTEGER NOT NULL)")};
    for (QString statement : TableStatements(FPostgres))
        statements.append(statement.replace(QLatin1String("CREATE TABLE "), QLatin1String("CREATE TABLE IF NOT EXISTS ")));
    statements += kIndexStatements;
    if (!FPostgres) {
        // The search index: trigrams of the values (letter case folded),
        // built when searched, up to the label the bookmark names.
        statements += {
            QStringLiteral("CREATE TABLE IF NOT EXISTS journal_search_state(indexed_until INTEGER NOT NULL)"),
            QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS journal_search USING fts5(label_values, "
                           "content='journal_labels', content_rowid='id', tokenize='trigram')"),
            QStringLiteral("INSERT INTO journal_search_state(indexed_until) SELECT 0 WHERE NOT EXISTS "
                           "(SELECT 1 FROM journal_search_state)"),
        };
    }
    for (const QString& statement : std::as_const(statements)) {
        if (!Exec(statement, error))
            return false;
    }
    return true;
}

// SQLite of version 1 gave a label the number after the highest one left:
// once pruning had removed the newest runs, their numbers came again, and
// the search index, whose bookmark had passed them, left the new labels
// out. The tables are made again with AUTOINCREMENT, keeping every number;
// the labels' numbers go on after the highest ever given (as far as the
// bookmark knows), and the index is built again whole.
bool TPrintJournal::UpgradeToAutoIncrement(QString* error)
{
    const QStringList tables = {QStringLiteral("journal_templates"), QStringLiteral("journal_runs"), QStringLiteral("journal_labels")};
    const QStringList created = TableStatements(false, QStringLiteral("_new"));
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const QString& table = tables[i];
        if (!Exec(created[i], error) ||
            !Exec(QStringLiteral("INSERT INTO %1_new SELECT * FROM %1").arg(table), error) ||
            !Exec(QStringLiteral("DROP TABLE %1").arg(table), error) ||
            !Exec(QStringLiteral("ALTER TABLE %1_new RENAME TO %1").arg(table), error))
            return false;
    }
    for (const QString& statement : kIndexStatements) {
        if (!Exec(statement, error))
            return false;
    }
    return Exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = 'journal_labels'"), error) &&
           Exec(QStringLiteral("INSERT INTO sqlite_sequence(name, seq) SELECT 'journal_labels', MAX("
                               "(SELECT COALESCE(MAX(id), 0) FROM journal_labels), "
                               "(SELECT COALESCE(MAX(indexed_until), 0) FROM journal_search_state))"),
                error) &&
           Exec(QStringLiteral("INSERT INTO journal_search(journal_search) VALUES ('rebuild')"), error) &&
           Exec(QStringLiteral("UPDATE journal_search_state SET indexed_until = (SELECT COALESCE(MAX(id), 0) FROM journal_labels)"),
                error);
}
