// Pruning: the runs printed before a cutoff go, with their labels and the
// templates no label refers to any more.

#include "print_journal.h"

#include "journal_sql.h"

#include <QSqlDatabase>

bool TPrintJournal::Prune(const QDateTime& before, int* removedRuns, QString* error)
{
    if (removedRuns)
        *removedRuns = 0;
    const QString cutoff = TimeText(before);
    QSqlQuery query(QSqlDatabase::database(FConnection, false));
    auto count = [&] {
        query.prepare(QStringLiteral("SELECT COUNT(*) FROM journal_runs WHERE printed_at < ?"));
        query.addBindValue(cutoff);
        if (!query.exec() || !query.next())
            return -1;
        const int runs = query.value(0).toInt();
        query.finish();
        return runs;
    };
    // Nothing old: no write lock is waited for.
    int runs = count();
    if (runs <= 0) {
        if (runs < 0 && error)
            *error = ErrorOf(query);
        return runs == 0;
    }
    if (!BeginWrite(error))
        return false;
    runs = count();
    auto step = [&](const QString& sql, const QVariantList& bind) {
        query.prepare(sql);
        for (const QVariant& value : bind)
            query.addBindValue(value);
        return query.exec();
    };
    const QString oldRuns = QStringLiteral("SELECT id FROM journal_runs WHERE printed_at < ?");
    bool ok = runs >= 0;
    if (ok && !FPostgres) {
        // The index forgets the labels it holds (an external-content index
        // is told what it indexed).
        ok = step(QStringLiteral("INSERT INTO journal_search(journal_search, rowid, label_values) SELECT 'delete', id, "
                                 "label_values FROM journal_labels WHERE run_id IN (%1) AND id <= "
                                 "(SELECT indexed_until FROM journal_search_state)")
                      .arg(oldRuns),
                  {cutoff});
    }
    ok = ok && step(QStringLiteral("DELETE FROM journal_labels WHERE run_id IN (%1)").arg(oldRuns), {cutoff}) &&
         step(QStringLiteral("DELETE FROM journal_runs WHERE printed_at < ?"), {cutoff});
    // A station writing a run may have chosen a template no label refers
    // to yet: its run ends first, and this statement, begun after, sees its
    // labels. (SQLite: no other write is under way.)
    if (ok && FPostgres)
        ok = step(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kTemplatesLock), {});
    ok = ok && step(QStringLiteral("DELETE FROM journal_templates WHERE id NOT IN (SELECT DISTINCT template_id FROM journal_labels)"), {});
    if (!ok) {
        if (error)
            *error = ErrorOf(query);
        Rollback();
        return false;
    }
    if (!Commit(error))
        return false;
    if (removedRuns)
        *removedRuns = runs;
    return true;
}
