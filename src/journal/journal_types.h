#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// What the print journal keeps of a print run and of each label in it.

// The values a label printed, by the names the template asks for.
using TJournalValues = std::vector<std::pair<QString, QString>>;

struct TJournalLabel
{
    qint64 Id = 0;       // given by the journal
    qint64 RunId = 0;
    qint64 TemplateId = 0;
    int Page = 0;        // 1-based, as the run placed it
    int Position = 0;    // 1-based on its page
    int Copy = 1;        // of its record in the run
    int Record = -1;     // in the table of the run (0-based), -1 not known
    TJournalValues Values;

    QString Value(const QString& name) const;
};

// A template as it printed: the whole document, kept once per content,
// and the names of the values its labels print (in the order the labels
// keep them).
struct TJournalTemplate
{
    QString FileName;
    QByteArray Content;
    QStringList Variables;
};

struct TJournalRun
{
    qint64 Id = 0;
    QDateTime PrintedAt; // UTC
    QString User;
    QString Machine;
    QString ProgramVersion;
    QString OutputKind;   // "printer", "pdf", "images"
    QString OutputTarget; // the printer's name, the file or the folder
    QString OutputOptions;
    QString TemplateFile; // of the run's labels; several, one a line, when they printed with several
    QString DataFile;
    QString Filter;
    QString ReprintOf;    // the label ids a reprint repeats, "12,13"
    int LabelCount = 0;
    // Written with the run: the templates (each label names its own by
    // index) and the labels.
    std::vector<TJournalTemplate> Templates;
    std::vector<int> LabelTemplates; // the index into Templates of each label
    std::vector<TJournalLabel> Labels;
};

// Where the journal is kept: a SQLite file, or a PostgreSQL server named by
// a connection URI ("postgresql://user@host:port/db"; a password comes from
// the user's .pgpass or PGPASSWORD, never from the settings).
struct TJournalPlace
{
    bool Enabled = true;
    QString SqliteFile;
    QString PostgresUri;
};
