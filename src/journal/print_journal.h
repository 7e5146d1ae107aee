#pragma once

#include "journal_types.h"
#include "postgres_address.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// The print journal: every print run and every label it printed, the
// template as it was, searchable by any printed value. SQLite by default,
// PostgreSQL for a shop's stations together; the schema is made and
// upgraded here (a version table). Every operation answers false with the
// reason when the database cannot be used; the journal never throws.
//
// Several processes and stations use one journal at once: a write waits
// its turn for the database (SQLite: the write lock, taken when the
// transaction begins, up to the busy timeout) and a read never waits for
// a write. A number the journal gave a label, a run or a template is never
// given again, whatever was pruned.
class TPrintJournal
{
public:
    TPrintJournal();
    virtual ~TPrintJournal();
    TPrintJournal(const TPrintJournal&) = delete;
    TPrintJournal& operator=(const TPrintJournal&) = delete;

    bool Open(const TJournalPlace& place, QString* error);
    bool IsOpen() const;
    bool IsPostgres() const { return FPostgres; }
    void Close();

    // The run, its templates (each content once) and its labels, in one
    // transaction; the ids given are written back into the run.
    bool WriteRun(TJournalRun& run, QString* error);

    // Runs newest first (without their labels).
    bool Runs(int limit, std::vector<TJournalRun>& runs, QString* error);
    bool LabelsOfRun(qint64 runId, std::vector<TJournalLabel>& labels, QString* error);
    // Labels one of whose values contains the text (letter case ignored):
    // those with a value that is the text first, then newest first.
    bool Search(const QString& text, int limit, std::vector<TJournalLabel>& labels, QString* error);
    // The labels of these ids, in the order asked; the ids not found.
    bool LabelsById(const std::vector<qint64>& ids, std::vector<TJournalLabel>& labels, std::vector<qint64>& missing,
                    QString* error);
    bool Run(qint64 runId, TJournalRun& run, QString* error);
    bool Template(qint64 templateId, TJournalTemplate& journalTemplate, QString* error);

    // Removes the runs printed before the cutoff, their labels, and the
    // templates no run refers to any more; how many runs went. A template
    // a run being written uses stays.
    bool Prune(const QDateTime& before, int* removedRuns, QString* error);

    // The search index catches up with the labels written since it was last
    // brought up to date (SQLite: it is built when searched, not while
    // printing).
    bool UpdateSearchIndex(QString* error);

protected:
    // A run being written has chosen its templates and not yet written its
    // labels (a test holds it there to prune meanwhile).
    virtual void TemplatesChosen() {}

private:
    bool Exec(const QString& sql, QString* error);
    // A transaction that writes. SQLite takes the write lock as it begins
    // (waiting its turn): a transaction that has read first may not get it
    // later, once another process has written.
    bool BeginWrite(QString* error);
    bool Commit(QString* error);
    void Rollback();
    bool SearchContaining(const QString& text, int limit, std::vector<TJournalLabel>& labels, QString* error);
    bool CreateSchema(QString* error);
    bool SchemaVersion(int& version, QString* error);
    bool CreateTables(QString* error);
    bool UpgradeToAutoIncrement(QString* error);
    bool ReadLabels(const QString& where, const QVariantList& bind, std::vector<TJournalLabel>& labels, QString* error);
    // The names a template's labels keep values of, kept once read.
    const QStringList* VariablesOf(qint64 templateId, QString* error);

    QString FConnection;
    QHash<qint64, QStringList> FVariables;
    bool FPostgres = false;
    bool FOpen = false;
};
