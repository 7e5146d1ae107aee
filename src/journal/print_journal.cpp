#include "print_journal.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <atomic>

namespace {

constexpr int kSchemaVersion = 1;
// Labels go in by this many to a statement: far fewer round trips.
constexpr int kRowsPerInsert = 200;

const QChar kNameEnd(0x1F);
const QChar kPairEnd(0x1E);

QString EncodeValues(const TJournalValues& values)
{
    QString text;
    for (const auto& [name, value] : values) {
        text += name + kNameEnd + value + kPairEnd;
    }
    return text;
}

TJournalValues DecodeValues(const QString& text)
{
    TJournalValues values;
    for (const QString& pair : text.split(kPairEnd, Qt::SkipEmptyParts)) {
        const qsizetype end = pair.indexOf(kNameEnd);
        if (end >= 0)
            values.emplace_back(pair.left(end), pair.mid(end + 1));
    }
    return values;
}

// What a search looks through: the values, letter case folded.
QString SearchText(const TJournalValues& values)
{
    QString text;
    for (const auto& pair : values)
        text += pair.second.toLower() + u'\n';
    return text;
}

QString ErrorOf(const QSqlQuery& query)
{
    return query.lastError().text().trimmed();
}

QString LikePattern(const QString& text)
{
    QString escaped = text.toLower();
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'%', QStringLiteral("\\%"));
    escaped.replace(u'_', QStringLiteral("\\_"));
    return u'%' + escaped + u'%';
}

QString TimeText(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

QString TJournalLabel::Value(const QString& name) const
{
    for (const auto& pair : Values) {
        if (pair.first == name)
            return pair.second;
    }
    return QString();
}

bool ParsePostgresUri(const QString& uri, TPostgresAddress& address, QString* error)
{
    const QUrl url(uri.trimmed(), QUrl::StrictMode);
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!url.isValid() || (url.scheme() != QLatin1String("postgresql") && url.scheme() != QLatin1String("postgres")))
        return fail(QStringLiteral("not a postgresql:// address"));
    if (!url.password().isEmpty())
        return fail(QStringLiteral("a password does not belong in the address: keep it in ~/.pgpass"));
    address.User = url.userName();
    address.Host = url.host();
    address.Port = url.port(5432);
    address.Database = url.path().mid(1);
    // A folder of the server's socket, as libpq takes it: ?host=/run/postgresql.
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("host")))
        address.Host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    if (query.hasQueryItem(QStringLiteral("port")))
        address.Port = query.queryItemValue(QStringLiteral("port")).toInt();
    if (address.Database.isEmpty())
        return fail(QStringLiteral("the address names no database"));
    return true;
}

TPrintJournal::TPrintJournal()
{
    static std::atomic<int> counter{0};
    FConnection = QStringLiteral("tavka-journal-%1").arg(++counter);
}

TPrintJournal::~TPrintJournal()
{
    Close();
}

bool TPrintJournal::IsOpen() const
{
    return FOpen;
}

void TPrintJournal::Close()
{
    if (!QSqlDatabase::contains(FConnection))
        return;
    {
        QSqlDatabase database = QSqlDatabase::database(FConnection, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(FConnection);
    FOpen = false;
}

bool TPrintJournal::Open(const TJournalPlace& place, QString* error)
{
    Close();
    FPostgres = !place.PostgresUri.trimmed().isEmpty();
    {
        QSqlDatabase database;
        if (FPostgres) {
            TPostgresAddress address;
            if (!ParsePostgresUri(place.PostgresUri, address, error))
                return false;
            if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
                if (error)
                    *error = QStringLiteral("the PostgreSQL driver of Qt (QPSQL) is not installed");
                return false;
            }
            database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), FConnection);
            database.setHostName(address.Host);
            database.setPort(address.Port);
            database.setUserName(address.User);
            database.setDatabaseName(address.Database);
            database.setConnectOptions(QStringLiteral("connect_timeout=5"));
        } else {
            database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnection);
            database.setDatabaseName(place.SqliteFile);
            database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        }
        if (!database.open()) {
            if (error)
                *error = database.lastError().text().trimmed();
            database = QSqlDatabase();
            QSqlDatabase::removeDatabase(FConnection);
            return false;
        }
    }
    FOpen = true;
    if (!FPostgres && !(Exec(QStringLiteral("PRAGMA journal_mode=WAL"), error) &&
                        Exec(QStringLiteral("PRAGMA synchronous=NORMAL"), error))) {
        Close();
        return false;
    }
    if (!CreateSchema(error)) {
        Close();
        return false;
    }
    return true;
}

bool TPrintJournal::Exec(const QString& sql, QString* error)
{
    QSqlQuery query(QSqlDatabase::database(FConnection, false));
    if (query.exec(sql))
        return true;
    if (error)
        *error = ErrorOf(query);
    return false;
}

bool TPrintJournal::CreateSchema(QString* error)
{
    QSqlDatabase database = QSqlDatabase::database(FConnection, false);
    QSqlQuery query(database);
    if (database.tables().contains(QStringLiteral("journal_schema"))) {
        if (!query.exec(QStringLiteral("SELECT MAX(version) FROM journal_schema")) || !query.next()) {
            if (error)
                *error = ErrorOf(query);
            return false;
        }
        const int version = query.value(0).toInt();
        if (version > kSchemaVersion) {
            if (error)
                *error = QStringLiteral("the journal was written by a newer version of the program (schema %1)").arg(version);
            return false;
        }
        if (version == kSchemaVersion)
            return true;
        // (Upgrades from older schema versions go here, one step each.)
    }
    const QString id = FPostgres ? QStringLiteral("BIGSERIAL PRIMARY KEY") : QStringLiteral("INTEGER PRIMARY KEY");
    const QString reference = FPostgres ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER");
    const QString bytes = FPostgres ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    const QStringList statements = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS journal_schema(version INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS journal_templates(id %1, hash TEXT NOT NULL UNIQUE, file_name TEXT, "
                       "content %2 NOT NULL)")
            .arg(id, bytes),
        QStringLiteral("CREATE TABLE IF NOT EXISTS journal_runs(id %1, printed_at TEXT NOT NULL, user_name TEXT, machine TEXT, "
                       "program_version TEXT, output_kind TEXT, output_target TEXT, output_options TEXT, template_file TEXT, "
                       "data_file TEXT, filter_text TEXT, reprint_of TEXT, label_count INTEGER NOT NULL)")
            .arg(id),
        QStringLiteral("CREATE TABLE IF NOT EXISTS journal_labels(id %1, run_id %2 NOT NULL, template_id %2 NOT NULL, "
                       "page INTEGER NOT NULL, position INTEGER NOT NULL, copy_number INTEGER NOT NULL, "
                       "record INTEGER NOT NULL, label_values TEXT NOT NULL, search_text TEXT NOT NULL)")
            .arg(id, reference),
        QStringLiteral("CREATE INDEX IF NOT EXISTS journal_labels_run ON journal_labels(run_id)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS journal_runs_time ON journal_runs(printed_at)"),
    };
    if (!Exec(QStringLiteral("BEGIN"), error))
        return false;
    for (const QString& statement : statements) {
        if (!Exec(statement, error)) {
            Exec(QStringLiteral("ROLLBACK"), nullptr);
            return false;
        }
    }
    if (!FPostgres) {
        // The search index: trigrams of the values, built when searched.
        if (!Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS journal_search_state(indexed_until INTEGER NOT NULL)"), error) ||
            !Exec(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS journal_search USING fts5(search_text, "
                                 "content='journal_labels', content_rowid='id', tokenize='trigram')"),
                  error) ||
            !Exec(QStringLiteral("INSERT INTO journal_search_state(indexed_until) SELECT 0 WHERE NOT EXISTS "
                                 "(SELECT 1 FROM journal_search_state)"),
                  error)) {
            Exec(QStringLiteral("ROLLBACK"), nullptr);
            return false;
        }
    }
    if (!Exec(QStringLiteral("DELETE FROM journal_schema"), error) ||
        !Exec(QStringLiteral("INSERT INTO journal_schema(version) VALUES (%1)").arg(kSchemaVersion), error) ||
        !Exec(QStringLiteral("COMMIT"), error)) {
        Exec(QStringLiteral("ROLLBACK"), nullptr);
        return false;
    }
    return true;
}

bool TPrintJournal::WriteRun(TJournalRun& run, QString* error)
{
    if (!FOpen) {
        if (error)
            *error = QStringLiteral("the journal is not open");
        return false;
    }
    QSqlDatabase database = QSqlDatabase::database(FConnection, false);
    QSqlQuery query(database);
    auto fail = [&](const QSqlQuery& failed) {
        if (error)
            *error = ErrorOf(failed);
        Exec(QStringLiteral("ROLLBACK"), nullptr);
        return false;
    };
    // Inserts a row and answers its id.
    auto insert = [&](QSqlQuery& statement, qint64& newId) {
        if (!statement.exec())
            return false;
        if (FPostgres) {
            if (!statement.next())
                return false;
            newId = statement.value(0).toLongLong();
        } else {
            newId = statement.lastInsertId().toLongLong();
        }
        return true;
    };
    const QString returning = FPostgres ? QStringLiteral(" RETURNING id") : QString();
    if (!Exec(QStringLiteral("BEGIN"), error))
        return false;

    // Each template's content once, whatever runs printed it.
    std::vector<qint64> templateIds;
    for (const TJournalTemplate& journalTemplate : run.Templates) {
        const QString hash = QString::fromLatin1(QCryptographicHash::hash(journalTemplate.Content, QCryptographicHash::Sha256).toHex());
        query.prepare(QStringLiteral("SELECT id FROM journal_templates WHERE hash = ?"));
        query.addBindValue(hash);
        if (!query.exec())
            return fail(query);
        qint64 templateId = 0;
        if (query.next()) {
            templateId = query.value(0).toLongLong();
        } else {
            query.prepare(QStringLiteral("INSERT INTO journal_templates(hash, file_name, content) VALUES (?, ?, ?)") + returning);
            query.addBindValue(hash);
            query.addBindValue(journalTemplate.FileName);
            query.addBindValue(journalTemplate.Content);
            if (!insert(query, templateId))
                return fail(query);
        }
        templateIds.push_back(templateId);
    }

    run.LabelCount = static_cast<int>(run.Labels.size());
    query.prepare(QStringLiteral("INSERT INTO journal_runs(printed_at, user_name, machine, program_version, output_kind, "
                                 "output_target, output_options, template_file, data_file, filter_text, reprint_of, "
                                 "label_count) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)") +
                  returning);
    for (const QVariant& value :
         {QVariant(TimeText(run.PrintedAt)), QVariant(run.User), QVariant(run.Machine), QVariant(run.ProgramVersion),
          QVariant(run.OutputKind), QVariant(run.OutputTarget), QVariant(run.OutputOptions), QVariant(run.TemplateFile),
          QVariant(run.DataFile), QVariant(run.Filter), QVariant(run.ReprintOf), QVariant(run.LabelCount)})
        query.addBindValue(value);
    if (!insert(query, run.Id))
        return fail(query);

    // The labels, many to a statement, in order: their ids come out in
    // that order.
    for (size_t start = 0; start < run.Labels.size(); start += kRowsPerInsert) {
        const size_t end = std::min(run.Labels.size(), start + kRowsPerInsert);
        QString sql = QStringLiteral("INSERT INTO journal_labels(run_id, template_id, page, position, copy_number, record, "
                                     "label_values, search_text) VALUES ");
        for (size_t i = start; i < end; ++i)
            sql += i == start ? QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?, ?, ?, ?, ?)");
        query.prepare(sql);
        for (size_t i = start; i < end; ++i) {
            const TJournalLabel& label = run.Labels[i];
            const int templateIndex = i < run.LabelTemplates.size() ? run.LabelTemplates[i] : 0;
            const qint64 templateId =
                templateIndex >= 0 && templateIndex < static_cast<int>(templateIds.size()) ? templateIds[static_cast<size_t>(templateIndex)] : 0;
            query.addBindValue(run.Id);
            query.addBindValue(templateId);
            query.addBindValue(label.Page);
            query.addBindValue(label.Position);
            query.addBindValue(label.Copy);
            query.addBindValue(label.Record);
            query.addBindValue(EncodeValues(label.Values));
            query.addBindValue(SearchText(label.Values));
        }
        if (!query.exec())
            return fail(query);
    }
    query.prepare(QStringLiteral("SELECT id, template_id FROM journal_labels WHERE run_id = ? ORDER BY id"));
    query.addBindValue(run.Id);
    if (!query.exec())
        return fail(query);
    for (size_t i = 0; query.next() && i < run.Labels.size(); ++i) {
        run.Labels[i].Id = query.value(0).toLongLong();
        run.Labels[i].RunId = run.Id;
        run.Labels[i].TemplateId = query.value(1).toLongLong();
    }
    return Exec(QStringLiteral("COMMIT"), error) || fail(query);
}

bool TPrintJournal::UpdateSearchIndex(QString* error)
{
    if (FPostgres)
        return true;
    QSqlQuery query(QSqlDatabase::database(FConnection, false));
    if (!query.exec(QStringLiteral("SELECT indexed_until FROM journal_search_state")) || !query.next()) {
        if (error)
            *error = ErrorOf(query);
        return false;
    }
    const qint64 until = query.value(0).toLongLong();
    if (!query.exec(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM journal_labels")) || !query.next()) {
        if (error)
            *error = ErrorOf(query);
        return false;
    }
    const qint64 last = query.value(0).toLongLong();
    if (last <= until)
        return true;
    if (!Exec(QStringLiteral("BEGIN"), error))
        return false;
    query.prepare(QStringLiteral("INSERT INTO journal_search(rowid, search_text) SELECT id, search_text FROM journal_labels "
                                 "WHERE id > ? AND id <= ?"));
    query.addBindValue(until);
    query.addBindValue(last);
    bool ok = query.exec();
    if (ok) {
        query.prepare(QStringLiteral("UPDATE journal_search_state SET indexed_until = ?"));
        query.addBindValue(last);
        ok = query.exec();
    }
    if (!ok) {
        if (error)
            *error = ErrorOf(query);
        Exec(QStringLiteral("ROLLBACK"), nullptr);
        return false;
    }
    return Exec(QStringLiteral("COMMIT"), error);
}

bool TPrintJournal::ReadLabels(const QString& where, const QVariantList& bind, std::vector<TJournalLabel>& labels,
                               QString* error)
{
    QSqlQuery query(QSqlDatabase::database(FConnection, false));
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT id, run_id, template_id, page, position, copy_number, record, label_values "
                                 "FROM journal_labels ") +
                  where);
    for (const QVariant& value : bind)
        query.addBindValue(value);
    if (!query.exec()) {
        if (error)
            *error = ErrorOf(query);
        return false;
    }
    while (query.next()) {
        TJournalLabel label;
        label.Id = query.value(0).toLongLong();
        label.RunId = query.value(1).toLongLong();
        label.TemplateId = query.value(2).toLongLong();
        label.Page = query.value(3).toInt();
        label.Position = query.value(4).toInt();
        label.Copy = query.value(5).toInt();
        label.Record = query.value(6).toInt();
        label.Values = DecodeValues(query.value(7).toString());
        labels.push_back(std::move(label));
    }
    return true;
}

bool TPrintJournal::LabelsOfRun(qint64 runId, std::vector<TJournalLabel>& labels, QString* error)
{
    return ReadLabels(QStringLiteral("WHERE run_id = ? ORDER BY id"), {runId}, labels, error);
}

bool TPrintJournal::Search(const QString& text, int limit, std::vector<TJournalLabel>& labels, QString* error)
{
    const QString wanted = text.trimmed().toLower();
    if (wanted.isEmpty())
        return true;
    // Three letters and more: the trigram index finds the labels; fewer:
    // their texts are looked through.
    if (!FPostgres && wanted.size() >= 3) {
        if (!UpdateSearchIndex(error))
            return false;
        QSqlQuery query(QSqlDatabase::database(FConnection, false));
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT rowid FROM journal_search WHERE journal_search MATCH ? ORDER BY rowid DESC LIMIT ?"));
        query.addBindValue(u'"' + QString(wanted).replace(u'"', QStringLiteral("\"\"")) + u'"');
        query.addBindValue(limit);
        if (!query.exec()) {
            if (error)
                *error = ErrorOf(query);
            return false;
        }
        std::vector<qint64> ids;
        while (query.next())
            ids.push_back(query.value(0).toLongLong());
        std::vector<qint64> missing;
        return LabelsById(ids, labels, missing, error);
    }
    return ReadLabels(QStringLiteral("WHERE search_text LIKE ? ESCAPE '\\' ORDER BY id DESC LIMIT ?"),
                      {LikePattern(wanted), limit}, labels, error);
}

bool TPrintJournal::LabelsById(const std::vector<qint64>& ids, std::vector<TJournalLabel>& labels,
                               std::vector<qint64>& missing, QString* error)
{
    std::vector<TJournalLabel> found;
    for (size_t start = 0; start < ids.size(); start += kRowsPerInsert) {
        const size_t end = std::min(ids.size(), start + kRowsPerInsert);
        QString marks;
        QVariantList bind;
        for (size_t i = start; i < end; ++i) {
            marks += i == start ? QStringLiteral("?") : QStringLiteral(", ?");
            bind.append(ids[i]);
        }
        if (!ReadLabels(QStringLiteral("WHERE id IN (%1)").arg(marks), bind, found, error))
            return false;
    }
    for (qint64 id : ids) {
        const auto at = std::find_if(found.begin(), found.end(), [id](const TJournalLabel& label) { return label.Id == id; });
        if (at == found.end())
            missing.push_back(id);
        else
            labels.push_back(*at);
    }
    return true;
}

bool TPrintJournal::Runs(int limit, std::vector<TJournalRun>& runs, QString* error)
{
    QSqlQuery query(QSqlDatabase::database(FConnection, false));
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT id, printed_at, user_name, machine, program_version, output_kind, output_target, "
                                 "output_options, template_file, data_file, filter_text, reprint_of, label_count "
                                 "FROM journal_runs ORDER BY printed_at DESC, id DESC LIMIT ?"));
    query.addBindValue(limit);
    if (!query.exec()) {
        if (error)
            *error = ErrorOf(query);
        return false;
    }
    while (query.next()) {
        TJournalRun run;
        run.Id = query.value(0).toLongLong();
        run.PrintedAt = QDateTime::fromString(query.value(1).toString(), Qt::ISODateWithMs);
        run.User = query.value(2).toString();
        run.Machine = query.value(3).toString();
        run.ProgramVersion = query.value(4).toString();
        run.OutputKind = query.value(5).toString();
        run.OutputTarget = query.value(6).toString();
        run.OutputOptions = query.value(7).toString();
        run.TemplateFile = query.value(8).toString();
        run.DataFile = query.value(9).toString();
        run.Filter = query.value(10).toString();
        run.ReprintOf = query.value(11).toString();
        run.LabelCount = query.value(12).toInt();
        runs.push_back(std::move(run));
    }
    return true;
}

bool TPrintJournal::Run(qint64 runId, TJournalRun& run, QString* error)
{
    QSqlQuery query(QSqlDatabase::database(FConnection, false));
    query.prepare(QStringLiteral("SELECT printed_at, output_kind, output_target, template_file, data_file "
                                 "FROM journal_runs WHERE id = ?"));
    query.addBindValue(runId);
    if (!query.exec()) {
        if (error)
            *error = ErrorOf(query);
        return false;
    }
    if (!query.next()) {
        if (error)
            *error = QStringLiteral("there is no run %1 in the journal").arg(runId);
        return false;
    }
    run.Id = runId;
    run.PrintedAt = QDateTime::fromString(query.value(0).toString(), Qt::ISODateWithMs);
    run.OutputKind = query.value(1).toString();
    run.OutputTarget = query.value(2).toString();
    run.TemplateFile = query.value(3).toString();
    run.DataFile = query.value(4).toString();
    return true;
}

bool TPrintJournal::Template(qint64 templateId, TJournalTemplate& journalTemplate, QString* error)
{
    QSqlQuery query(QSqlDatabase::database(FConnection, false));
    query.prepare(QStringLiteral("SELECT file_name, content FROM journal_templates WHERE id = ?"));
    query.addBindValue(templateId);
    if (!query.exec() || !query.next()) {
        if (error)
            *error = query.lastError().isValid() ? ErrorOf(query) : QStringLiteral("there is no template %1 in the journal").arg(templateId);
        return false;
    }
    journalTemplate.FileName = query.value(0).toString();
    journalTemplate.Content = query.value(1).toByteArray();
    return true;
}

bool TPrintJournal::Prune(const QDateTime& before, int* removedRuns, QString* error)
{
    const QString cutoff = TimeText(before);
    QSqlQuery query(QSqlDatabase::database(FConnection, false));
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM journal_runs WHERE printed_at < ?"));
    query.addBindValue(cutoff);
    if (!query.exec() || !query.next()) {
        if (error)
            *error = ErrorOf(query);
        return false;
    }
    const int runs = query.value(0).toInt();
    if (removedRuns)
        *removedRuns = runs;
    if (runs == 0)
        return true;
    if (!Exec(QStringLiteral("BEGIN"), error))
        return false;
    auto step = [&](const QString& sql, const QVariantList& bind) {
        query.prepare(sql);
        for (const QVariant& value : bind)
            query.addBindValue(value);
        return query.exec();
    };
    const QString oldRuns = QStringLiteral("SELECT id FROM journal_runs WHERE printed_at < ?");
    bool ok = true;
    if (!FPostgres) {
        // The index forgets the labels it holds (an external-content index
        // is told what it indexed).
        ok = step(QStringLiteral("INSERT INTO journal_search(journal_search, rowid, search_text) SELECT 'delete', id, "
                                 "search_text FROM journal_labels WHERE run_id IN (%1) AND id <= "
                                 "(SELECT indexed_until FROM journal_search_state)")
                      .arg(oldRuns),
                  {cutoff});
    }
    ok = ok && step(QStringLiteral("DELETE FROM journal_labels WHERE run_id IN (%1)").arg(oldRuns), {cutoff}) &&
         step(QStringLiteral("DELETE FROM journal_runs WHERE printed_at < ?"), {cutoff}) &&
         step(QStringLiteral("DELETE FROM journal_templates WHERE id NOT IN (SELECT DISTINCT template_id FROM journal_labels)"), {});
    if (!ok) {
        if (error)
            *error = ErrorOf(query);
        Exec(QStringLiteral("ROLLBACK"), nullptr);
        return false;
    }
    return Exec(QStringLiteral("COMMIT"), error);
}
