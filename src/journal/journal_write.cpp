// Writing a print run into the journal: its templates (each content
// once), the run, and its labels in bulk.

#include "print_journal.h"

#include "bulk_insert.h"
#include "journal_sql.h"
#include "journal_values.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <algorithm>

bool TPrintJournal::WriteRun(TJournalRun& run, QString* error)
{
    if (!BeginWrite(error))
        return false;
    QSqlDatabase database = QSqlDatabase::database(FConnection, false);
    QSqlQuery query(database);
    // Copies the failed statement's error text, rolls the transaction back and answers false, so
    // each failure after BeginWrite can end with return fail(query).
    auto fail = [&](const QSqlQuery& failed) {
        if (error)
            *error = ErrorOf(failed);
        Rollback();
        return false;
    };
    // Inserts a row and answers its id.
    auto insert = [&](QSqlQuery& statement, qint64& newId) {
        if (!statement.exec())
            return false;
        // PostgreSQL gives the new id as the one row of the RETURNING clause, so the statement
        // must have been prepared with returning appended; SQLite's driver answers it as the last
        // inserted row id.
        if (FPostgres) {
            if (!statement.next())
                return false;
            newId = statement.value(0).toLongLong();
        } else {
            newId = statement.lastInsertId().toLongLong();
        }
        return true;
    };
    // Empty for SQLite, where the id comes from lastInsertId instead.
    const QString returning = FPostgres ? QStringLiteral(" RETURNING id") : QString();
    // Another station's pruning waits until this run's labels are in
    // (SQLite: the write lock already holds it off).
    if (FPostgres && !Exec(QStringLiteral("SELECT pg_advisory_xact_lock_shared(%1)").arg(kTemplatesLock), error)) {
        // The transaction begun above is ended before failing, so the connection is not left
        // inside it.
        Rollback();
        return false;
    }

    // The variables each template's labels keep values of: the template's
    // own, and any other name a label brings.
    std::vector<QStringList> variables;
    for (const TJournalTemplate& journalTemplate : run.Templates)
        variables.push_back(journalTemplate.Variables);
    // With no templates, one empty list stands at index 0, so every label below has a list to add
    // its names to.
    if (variables.empty())
        variables.emplace_back();
    for (size_t i = 0; i < run.Labels.size(); ++i) {
        // The label's template index, or 0 when LabelTemplates is shorter than Labels, held within
        // the lists: with two templates an index of 5 picks list 1 and an index of -1 picks list
        // 0.
        const size_t index = std::min(variables.size() - 1, static_cast<size_t>(std::max(0, i < run.LabelTemplates.size() ? run.LabelTemplates[i] : 0)));
        QStringList& names = variables[index];
        const TJournalValues& values = run.Labels[i].Values;
        for (size_t v = 0; v < values.size(); ++v) {
            // A name already at the same position is taken at once; otherwise the list is searched
            // and a name it lacks is appended. With variables a, b and a label of a, c, b the list
            // becomes a, b, c.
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
        // A NUL byte between the content and the names, so the same content with another list of
        // variables hashes differently and gets a row of its own.
        hasher.addData(QByteArray(1, '\0'));
        hasher.addData(JoinVariables(variables[t]).toUtf8());
        // The SHA-256 digest as 64 hex characters, the text the hash column's UNIQUE constraint
        // compares.
        const QString hash = QString::fromLatin1(hasher.result().toHex());
        query.prepare(QStringLiteral("SELECT id FROM journal_templates WHERE hash = ?"));
        query.addBindValue(hash);
        if (!query.exec())
            return fail(query);
        qint64 templateId = 0;
        // A row of the same content and variables is reused; otherwise a new one is inserted and
        // its id taken.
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
    }
    TemplatesChosen();

    // The count stored is that of the labels written, whatever the caller set.
    run.LabelCount = static_cast<int>(run.Labels.size());
    query.prepare(QStringLiteral("INSERT INTO journal_runs(printed_at, user_name, machine, program_version, output_kind, "
                                 "output_target, output_options, template_file, data_file, filter_text, reprint_of, "
                                 "label_count) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)") +
                  returning);
    // The values bind in the order of the column list above.
    for (const QVariant& value :
         {QVariant(TimeText(run.PrintedAt)), QVariant(run.User), QVariant(run.Machine), QVariant(run.ProgramVersion),
          QVariant(run.OutputKind), QVariant(run.OutputTarget), QVariant(run.OutputOptions), QVariant(run.TemplateFile),
          QVariant(run.DataFile), QVariant(run.Filter), QVariant(run.ReprintOf), QVariant(run.LabelCount)})
        query.addBindValue(value);
    if (!insert(query, run.Id))
        return fail(query);

    // The labels, in order: their ids come out in that order.
    size_t next = 0;
    // Called once for each row until it answers false; Numbers 0 to 5 fill run_id, template_id,
    // page, position, copy_number and record in the order of columns, and Text holds the encoded
    // values.
    const TBulkSource rows = [&](TBulkRow& row) {
        if (next >= run.Labels.size())
            return false;
        const TJournalLabel& label = run.Labels[next];
        const int templateIndex = next < run.LabelTemplates.size() ? run.LabelTemplates[next] : 0;
        ++next;
        // An index outside the templates stores template id 0 and encodes the values by the first
        // list.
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
    // Both go through the connection's own driver handle, so the rows land in the transaction
    // begun above: PostgreSQL by COPY, SQLite by the one prepared INSERT repeated.
    const bool written = FPostgres ? PostgresBulkCopy(database.driver()->handle(), "COPY " + columns + " FROM STDIN", rows, error)
                                   : SqliteBulkInsert(database.driver()->handle(),
                                                      "INSERT INTO " + columns + " VALUES (?, ?, ?, ?, ?, ?, ?)", rows, error);
    if (!written) {
        Rollback();
        return false;
    }
    // The ids are matched to the run's labels by position, in id order; the loop stops at
    // whichever of the rows and the labels ends first.
    query.prepare(QStringLiteral("SELECT id, template_id FROM journal_labels WHERE run_id = ? ORDER BY id"));
    query.addBindValue(run.Id);
    if (!query.exec())
        return fail(query);
    for (size_t i = 0; query.next() && i < run.Labels.size(); ++i) {
        run.Labels[i].Id = query.value(0).toLongLong();
        run.Labels[i].RunId = run.Id;
        run.Labels[i].TemplateId = query.value(1).toLongLong();
    }
    query.finish();
    // Commit rolls back by itself when it fails, so nothing of the run stays.
    if (!Commit(error))
        return false;
    // Known once they are the journal's: a number rolled back is given
    // again.
    for (size_t t = 0; t < templateIds.size(); ++t)
        FVariables.insert(templateIds[t], variables[t]);
    return true;
}
