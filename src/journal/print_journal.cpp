#include "print_journal.h"

#include "bulk_insert.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <atomic>

namespace {

constexpr int kSchemaVersion = 1;
// Labels are read by this many ids to a statement.
constexpr int kIdsPerQuery = 100;


// Texts of a list, each ended by a record separator; the escape character
// keeps a separator or itself inside a text plain, and with '9' marks a
// value that was not known.
constexpr char16_t kEscape = 0x1B;
constexpr char16_t kPairEnd = 0x1E;
constexpr char16_t kMissing = u'9';

void AppendEscaped(QString& out, const QString& text)
{
    for (QChar ch : text) {
        const char16_t unit = ch.unicode();
        if (unit == kEscape || unit == kPairEnd) {
            out += QChar(kEscape);
            out += QChar(unit == kEscape ? u'0' : u'2');
        } else {
            out += ch;
        }
    }
}

// A label's values in its template's variable order, each ended by the
// separator; a variable the label had no value for is marked.
QString EncodeValues(const TJournalValues& values, const QStringList& variables)
{
    qsizetype size = 0;
    for (const auto& pair : values)
        size += pair.second.size() + 1;
    QString text;
    text.reserve(size + variables.size());
    size_t next = 0;
    for (const QString& name : variables) {
        // The values come in the variables' order: the next one is it.
        const TJournalValues::value_type* found = nullptr;
        if (next < values.size() && values[next].first == name) {
            found = &values[next++];
        } else {
            for (const auto& pair : values) {
                if (pair.first == name) {
                    found = &pair;
                    break;
                }
            }
        }
        if (found) {
            AppendEscaped(text, found->second);
        } else {
            text += QChar(kEscape);
            text += QChar(kMissing);
        }
        text += QChar(kPairEnd);
    }
    return text;
}

QString Unescaped(QStringView text)
{
    if (!text.contains(QChar(kEscape)))
        return text.toString();
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QChar(kEscape) && i + 1 < text.size()) {
            const char16_t code = text[++i].unicode();
            plain += QChar(code == u'0' ? kEscape : kPairEnd);
        } else {
            plain += text[i];
        }
    }
    return plain;
}

TJournalValues DecodeValues(const QString& text, const QStringList& variables)
{
    TJournalValues values;
    values.reserve(static_cast<size_t>(variables.size()));
    qsizetype start = 0;
    for (const QString& name : variables) {
        if (start >= text.size())
            break;
        qsizetype end = text.indexOf(QChar(kPairEnd), start);
        if (end < 0)
            end = text.size();
        const QStringView value = QStringView(text).mid(start, end - start);
        if (!(value.size() == 2 && value[0] == QChar(kEscape) && value[1] == QChar(kMissing)))
            values.emplace_back(name, Unescaped(value));
        start = end + 1;
    }
    return values;
}

QString JoinVariables(const QStringList& variables)
{
    QString text;
    for (const QString& name : variables) {
        AppendEscaped(text, name);
        text += QChar(kPairEnd);
    }
    return text;
}

QStringList SplitVariables(const QString& text)
{
    QStringList names;
    for (const QString& name : text.split(QChar(kPairEnd), Qt::SkipEmptyParts))
        names.append(Unescaped(name));
    return names;
}

QString ErrorOf(const QSqlQuery& query)
{
    return query.lastError().text().trimmed();
}

QString LikePattern(const QString& text)
{
    QString escaped = text;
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
                       "content %2 NOT NULL, variables TEXT NOT NULL)")
            .arg(id, bytes),
        QStringLiteral("CREATE TABLE IF NOT EXISTS journal_runs(id %1, printed_at TEXT NOT NULL, user_name TEXT, machine TEXT, "
                       "program_version TEXT, output_kind TEXT, output_target TEXT, output_options TEXT, template_file TEXT, "
                       "data_file TEXT, filter_text TEXT, reprint_of TEXT, label_count INTEGER NOT NULL)")
            .arg(id),
        QStringLiteral("CREATE TABLE IF NOT EXISTS journal_labels(id %1, run_id %2 NOT NULL, template_id %2 NOT NULL, "
                       "page INTEGER NOT NULL, position INTEGER NOT NULL, copy_number INTEGER NOT NULL, "
                       "record INTEGER NOT NULL, label_values TEXT NOT NULL)")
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
        // The search index: trigrams of the values (letter case folded),
        // built when searched.
        if (!Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS journal_search_state(indexed_until INTEGER NOT NULL)"), error) ||
            !Exec(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS journal_search USING fts5(label_values, "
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

    // The variables each template's labels keep values of: the template's
    // own, and any other name a label brings.
    std::vector<QStringList> variables;
    for (const TJournalTemplate& journalTemplate : run.Templates)
        variables.push_back(journalTemplate.Variables);
    if (variables.empty())
        variables.emplace_back();
    for (size_t i = 0; i < run.Labels.size(); ++i) {
        const size_t index = std::min(variables.size() - 1, static_cast<size_t>(std::max(0, i < run.LabelTemplates.size() ? run.LabelTemplates[i] : 0)));
        QStringList& names = variables[index];
        const TJournalValues& values = run.Labels[i].Values;
        for (size_t v = 0; v < values.size(); ++v) {
            if (!(v < static_cast<size_t>(names.size()) && names[static_cast<qsizetype>(v)] == values[v].first) &&
                !names.contains(values[v].first))
                names.append(values[v].first);
        }
    }

    // Each template's content once, whatever runs printed it (with the
    // same variables).
    std::vector<qint64> templateIds;
    for (size_t t = 0; t < run.Templates.size(); ++t) {
        const TJournalTemplate& journalTemplate = run.Templates[t];
        QCryptographicHash hasher(QCryptographicHash::Sha256);
        hasher.addData(journalTemplate.Content);
        hasher.addData(QByteArray(1, '\0'));
        hasher.addData(JoinVariables(variables[t]).toUtf8());
        const QString hash = QString::fromLatin1(hasher.result().toHex());
        query.prepare(QStringLiteral("SELECT id FROM journal_templates WHERE hash = ?"));
        query.addBindValue(hash);
        if (!query.exec())
            return fail(query);
        qint64 templateId = 0;
        if (query.next()) {
            templateId = query.value(0).toLongLong();
        } else {
            query.prepare(QStringLiteral("INSERT INTO journal_templates(hash, file_name, content, variables) VALUES (?, ?, ?, ?)") +
                          returning);
            query.addBindValue(hash);
            query.addBindValue(journalTemplate.FileName);
            query.addBindValue(journalTemplate.Content);
            query.addBindValue(JoinVariables(variables[t]));
            if (!insert(query, templateId))
                return fail(query);
        }
        templateIds.push_back(templateId);
        FVariables.insert(templateId, variables[t]);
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

    // The labels, in order: their ids come out in that order.
    size_t next = 0;
    const TBulkSource rows = [&](TBulkRow& row) {
        if (next >= run.Labels.size())
            return false;
        const TJournalLabel& label = run.Labels[next];
        const int templateIndex = next < run.LabelTemplates.size() ? run.LabelTemplates[next] : 0;
        ++next;
        const bool known = templateIndex >= 0 && templateIndex < static_cast<int>(templateIds.size());
        row.Numbers[0] = run.Id;
        row.Numbers[1] = known ? templateIds[static_cast<size_t>(templateIndex)] : 0;
        row.Numbers[2] = label.Page;
        row.Numbers[3] = label.Position;
        row.Numbers[4] = label.Copy;
        row.Numbers[5] = label.Record;
        row.Text = EncodeValues(label.Values, variables[known ? static_cast<size_t>(templateIndex) : 0]).toUtf8();
        return true;
    };
    const QByteArray columns = "journal_labels(run_id, template_id, page, position, copy_number, record, label_values)";
    const bool written = FPostgres ? PostgresBulkCopy(database.driver()->handle(), "COPY " + columns + " FROM STDIN", rows, error)
                                   : SqliteBulkInsert(database.driver()->handle(),
                                                      "INSERT INTO " + columns + " VALUES (?, ?, ?, ?, ?, ?, ?)", rows, error);
    if (!written) {
        Exec(QStringLiteral("ROLLBACK"), nullptr);
        return false;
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
    query.prepare(QStringLiteral("INSERT INTO journal_search(rowid, label_values) SELECT id, label_values FROM journal_labels "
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
    for (size_t i = first; i < labels.size(); ++i) {
        const QStringList* variables = VariablesOf(labels[i].TemplateId, error);
        if (!variables)
            return false;
        labels[i].Values = DecodeValues(texts[i - first], *variables);
    }
    return true;
}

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

bool TPrintJournal::Search(const QString& text, int limit, std::vector<TJournalLabel>& labels, QString* error)
{
    const size_t first = labels.size();
    if (!SearchContaining(text, limit, labels, error))
        return false;
    // A label with a value that is the text itself (a part code typed or
    // scanned) comes before those that merely contain it.
    const QString wanted = text.trimmed();
    std::stable_partition(labels.begin() + static_cast<std::ptrdiff_t>(first), labels.end(), [&wanted](const TJournalLabel& label) {
        return std::any_of(label.Values.begin(), label.Values.end(),
                           [&wanted](const auto& pair) { return pair.second.compare(wanted, Qt::CaseInsensitive) == 0; });
    });
    return true;
}

bool TPrintJournal::SearchContaining(const QString& text, int limit, std::vector<TJournalLabel>& labels, QString* error)
{
    const QString wanted = text.trimmed();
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
        // One phrase, its quotes doubled; the index folds letter case.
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
    if (FPostgres)
        return ReadLabels(QStringLiteral("WHERE label_values ILIKE ? ESCAPE '\\' ORDER BY id DESC LIMIT ?"),
                          {LikePattern(wanted), limit}, labels, error);
    // SQLite's LIKE folds Latin letters only: the usual spellings of the
    // others are asked for (a short text: "зд", "ЗД", "Зд").
    const QString capitalized = wanted.left(1).toUpper() + wanted.mid(1).toLower();
    return ReadLabels(QStringLiteral("WHERE label_values LIKE ? ESCAPE '\\' OR label_values LIKE ? ESCAPE '\\' OR "
                                     "label_values LIKE ? ESCAPE '\\' ORDER BY id DESC LIMIT ?"),
                      {LikePattern(wanted.toLower()), LikePattern(wanted.toUpper()), LikePattern(capitalized), limit}, labels,
                      error);
}

bool TPrintJournal::LabelsById(const std::vector<qint64>& ids, std::vector<TJournalLabel>& labels,
                               std::vector<qint64>& missing, QString* error)
{
    std::vector<TJournalLabel> found;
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

const char* const kRunColumns = "SELECT id, printed_at, user_name, machine, program_version, output_kind, output_target, "
                                "output_options, template_file, data_file, filter_text, reprint_of, label_count FROM journal_runs ";

TJournalRun RunOf(const QSqlQuery& query)
{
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
    return run;
}

} // namespace

bool TPrintJournal::Runs(int limit, std::vector<TJournalRun>& runs, QString* error)
{
    QSqlQuery query(QSqlDatabase::database(FConnection, false));
    query.setForwardOnly(true);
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
        ok = step(QStringLiteral("INSERT INTO journal_search(journal_search, rowid, label_values) SELECT 'delete', id, "
                                 "label_values FROM journal_labels WHERE run_id IN (%1) AND id <= "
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
