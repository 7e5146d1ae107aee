// Opening the print journal, its transactions, and reading runs, labels
// and templates back.

#include "print_journal.h"

#include "journal_sql.h"
#include "journal_values.h"

#include <QSqlDatabase>
#include <QSqlDriver>

#include <algorithm>
#include <atomic>

namespace {

// Labels are read by this many ids to a statement.
constexpr int kIdsPerQuery = 100;
// How long a write waits for other processes' writes to end. A run of
// 100,000 labels, or the search index catching up with one, holds the
// journal for a second or two, and several may be queued; a print whose
// journal write gives up has lost its record.
constexpr int kSqliteBusyTimeoutMs = 30 * 1000;

} // namespace

// The first value stored under the name; a name the label has no value for, and a value marked
// unknown when read back, both answer an empty string.
QString TJournalLabel::Value(const QString& name) const
{
    for (const auto& pair : Values) {
        if (pair.first == name)
            return pair.second;
    }
    return QString();
}

TPrintJournal::TPrintJournal()
{
    // Each journal object takes its own connection name from a counter shared by all of them, so
    // several can be open at once; the counter is atomic for objects made on different threads.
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
    // The cached variable names of templates are dropped first, since the ids of another journal
    // need not match them.
    FVariables.clear();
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
    // Any non-blank URI chooses PostgreSQL; the SQLite file is then not used.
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
            // Every option of the address goes to libpq (sslmode ...).
            database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), FConnection);
            database.setConnectOptions(address.ConnectOptions());
        } else {
            database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnection);
            database.setDatabaseName(place.SqliteFile);
            // SQLite waits up to 30 s for another process's write lock instead of failing at once.
            database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kSqliteBusyTimeoutMs));
        }
        if (!database.open()) {
            if (error)
                *error = database.lastError().text().trimmed();
            // The local handle is let go before the connection is removed, as in Close.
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

// Runs one statement on the journal's connection; error is written only on failure.
bool TPrintJournal::Exec(const QString& sql, QString* error)
{
    QSqlQuery query(QSqlDatabase::database(FConnection, false));
    if (query.exec(sql))
        return true;
    if (error)
        *error = ErrorOf(query);
    return false;
}

bool TPrintJournal::BeginWrite(QString* error)
{
    if (!FOpen) {
        if (error)
            *error = QStringLiteral("the journal is not open");
        return false;
    }
    // SQLite's BEGIN IMMEDIATE takes the write lock at once, waiting up to the busy timeout, so
    // what a transaction reads before it writes cannot change under it; PostgreSQL's writers order
    // themselves by advisory locks instead.
    return Exec(FPostgres ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"), error);
}

bool TPrintJournal::Commit(QString* error)
{
    // A failed commit is rolled back, so the connection is not left inside the failed transaction.
    if (Exec(QStringLiteral("COMMIT"), error))
        return true;
    Rollback();
    return false;
}

void TPrintJournal::Rollback()
{
    // Its error is dropped.
    Exec(QStringLiteral("ROLLBACK"), nullptr);
}

// The where text follows the FROM clause as it stands, and the bind values fill its ? marks in
// order; labels found are appended to those already in labels.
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
    // Read to the end before the templates' names are asked for: a
    // server's connection answers one query at a time.
    const size_t first = labels.size();
    std::vector<QString> texts;
    while (query.next()) {
        TJournalLabel label;
        label.Id = query.value(0).toLongLong();
        label.RunId = query.value(1).toLongLong();
        label.TemplateId = query.value(2).toLongLong();
        label.Page = query.value(3).toInt();
        label.Position = query.value(4).toInt();
        label.Copy = query.value(5).toInt();
        label.Record = query.value(6).toInt();
        texts.push_back(query.value(7).toString());
        labels.push_back(std::move(label));
    }
    query.finish();
    // texts holds only this call's rows, so label i takes text i - first.
    for (size_t i = first; i < labels.size(); ++i) {
        // A null answer means the template's names could not be read; labels from this one on are
        // left without values.
        const QStringList* variables = VariablesOf(labels[i].TemplateId, error);
        if (!variables)
            return false;
        labels[i].Values = DecodeValues(texts[i - first], *variables);
    }
    return true;
}

// Answers a pointer into FVariables, read from journal_templates the first time an id is asked for
// and kept until Close; null with the error when the query fails.
const QStringList* TPrintJournal::VariablesOf(qint64 templateId, QString* error)
{
    auto known = FVariables.constFind(templateId);
    if (known != FVariables.constEnd())
        return &*known;
    QSqlQuery query(QSqlDatabase::database(FConnection, false));
    query.prepare(QStringLiteral("SELECT variables FROM journal_templates WHERE id = ?"));
    query.addBindValue(templateId);
    if (!query.exec()) {
        if (error)
            *error = ErrorOf(query);
        return nullptr;
    }
    // A label whose template is gone keeps no names (nothing of it prints).
    return &*FVariables.insert(templateId, query.next() ? SplitVariables(query.value(0).toString()) : QStringList());
}

bool TPrintJournal::LabelsOfRun(qint64 runId, std::vector<TJournalLabel>& labels, QString* error)
{
    return ReadLabels(QStringLiteral("WHERE run_id = ? ORDER BY id"), {runId}, labels, error);
}

bool TPrintJournal::LabelsById(const std::vector<qint64>& ids, std::vector<TJournalLabel>& labels,
                               std::vector<qint64>& missing, QString* error)
{
    std::vector<TJournalLabel> found;
    // Ids go kIdsPerQuery to a statement: 250 ids make three statements, of 100, 100 and 50 marks.
    for (size_t start = 0; start < ids.size(); start += kIdsPerQuery) {
        const size_t end = std::min(ids.size(), start + kIdsPerQuery);
        QString marks;
        QVariantList bind;
        for (size_t i = start; i < end; ++i) {
            marks += i == start ? QStringLiteral("?") : QStringLiteral(", ?");
            bind.append(ids[i]);
        }
        if (!ReadLabels(QStringLiteral("WHERE id IN (%1)").arg(marks), bind, found, error))
            return false;
    }
    // The labels are appended in the order of ids, not as the database answered; an id with no row
    // goes to missing, and an id given twice yields its label twice.
    for (qint64 id : ids) {
        const auto at = std::find_if(found.begin(), found.end(), [id](const TJournalLabel& label) { return label.Id == id; });
        if (at == found.end())
            missing.push_back(id);
        else
            labels.push_back(*at);
    }
    return true;
}

namespace {

// The trailing space lets a WHERE or ORDER BY clause be appended; RunOf reads the columns by these
// positions.
const char* const kRunColumns = "SELECT id, printed_at, user_name, machine, program_version, output_kind, output_target, "
                                "output_options, template_file, data_file, filter_text, reprint_of, label_count FROM journal_runs ";

TJournalRun RunOf(const QSqlQuery& query)
{
    TJournalRun run;
    run.Id = query.value(0).toLongLong();
    // printed_at is stored as TimeText wrote it: UTC ISO text with milliseconds.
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
    return run;
}

} // namespace

bool TPrintJournal::Runs(int limit, std::vector<TJournalRun>& runs, QString* error)
{
    QSqlQuery query(QSqlDatabase::database(FConnection, false));
    query.setForwardOnly(true);
    // Newest first; runs of the same time follow by id, newest first.
    query.prepare(QLatin1String(kRunColumns) + QStringLiteral("ORDER BY printed_at DESC, id DESC LIMIT ?"));
    query.addBindValue(limit);
    if (!query.exec()) {
        if (error)
            *error = ErrorOf(query);
        return false;
    }
    while (query.next())
        runs.push_back(RunOf(query));
    return true;
}

bool TPrintJournal::Run(qint64 runId, TJournalRun& run, QString* error)
{
    QSqlQuery query(QSqlDatabase::database(FConnection, false));
    query.prepare(QLatin1String(kRunColumns) + QStringLiteral("WHERE id = ?"));
    query.addBindValue(runId);
    if (!query.exec()) {
        if (error)
            *error = ErrorOf(query);
        return false;
    }
    // An id with no row is an error that names the id.
    if (!query.next()) {
        if (error)
            *error = QStringLiteral("there is no run %1 in the journal").arg(runId);
        return false;
    }
    run = RunOf(query);
    return true;
}

bool TPrintJournal::Template(qint64 templateId, TJournalTemplate& journalTemplate, QString* error)
{
    QSqlQuery query(QSqlDatabase::database(FConnection, false));
    query.prepare(QStringLiteral("SELECT file_name, content, variables FROM journal_templates WHERE id = ?"));
    query.addBindValue(templateId);
    // No error on the query means it ran but found no row, so the message names the missing
    // template.
    if (!query.exec() || !query.next()) {
        if (error)
            *error = query.lastError().isValid() ? ErrorOf(query) : QStringLiteral("there is no template %1 in the journal").arg(templateId);
        return false;
    }
    journalTemplate.FileName = query.value(0).toString();
    journalTemplate.Content = query.value(1).toByteArray();
    journalTemplate.Variables = SplitVariables(query.value(2).toString());
    return true;
}
