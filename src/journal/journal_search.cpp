// Finding labels by a printed value, and SQLite's search index brought up
// to date.

#include "print_journal.h"

#include "journal_sql.h"

#include <QSqlDatabase>

#include <algorithm>

namespace {

// The index catches up this many label numbers to a transaction (a
// second or two): a process's print waiting for the journal gets in
// between. (Three million labels took 28 to 45 s to index; in one
// transaction a print waited all that time, in these about a second.)
constexpr qint64 kIndexedPerTransaction = 50000;

QString LikePattern(const QString& text)
{
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'%', QStringLiteral("\\%"));
    escaped.replace(u'_', QStringLiteral("\\_"));
    return u'%' + escaped + u'%';
}

} // namespace

bool TPrintJournal::UpdateSearchIndex(QString* error)
{
    if (FPostgres)
        return true;
    if (!FOpen) {
        if (error)
            *error = QStringLiteral("the journal is not open");
        return false;
    }
    QSqlQuery query(QSqlDatabase::database(FConnection, false));
    // The bookmark and the last label are read inside the transaction that
    // moves the bookmark: a run another process ends meanwhile, or another
    // search doing the same, is neither left out nor indexed twice.
    auto read = [&](const QString& sql, qint64& value) {
        if (!query.exec(sql) || !query.next())
            return false;
        value = query.value(0).toLongLong();
        query.finish();
        return true;
    };
    for (;;) {
        qint64 until = 0;
        qint64 last = 0;
        // Nothing new: no write lock is waited for.
        if (!read(QStringLiteral("SELECT indexed_until FROM journal_search_state"), until) ||
            !read(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM journal_labels"), last)) {
            if (error)
                *error = ErrorOf(query);
            return false;
        }
        if (last <= until)
            return true;
        if (!BeginWrite(error))
            return false;
        bool ok = read(QStringLiteral("SELECT indexed_until FROM journal_search_state"), until) &&
                  read(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM journal_labels"), last);
        const qint64 end = std::min(last, until + kIndexedPerTransaction);
        if (ok && end > until) {
            query.prepare(QStringLiteral("INSERT INTO journal_search(rowid, label_values) SELECT id, label_values FROM "
                                         "journal_labels WHERE id > ? AND id <= ?"));
            query.addBindValue(until);
            query.addBindValue(end);
            ok = query.exec();
            if (ok) {
                query.prepare(QStringLiteral("UPDATE journal_search_state SET indexed_until = ?"));
                query.addBindValue(end);
                ok = query.exec();
            }
        }
        if (!ok) {
            if (error)
                *error = ErrorOf(query);
            Rollback();
            return false;
        }
        if (!Commit(error))
            return false;
        if (end >= last)
            return true;
    }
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
        query.finish();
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
