#pragma once

#include "journal_types.h"

#include <QString>
#include <QStringList>

// A label's values as the journal stores them: one text, each value in
// its template's variable order and ended by a record separator. An escape
// character keeps a separator, a NUL (which PostgreSQL's text cannot hold)
// or itself plain inside a value, and marks a value that was not known.

QString EncodeValues(const TJournalValues& values, const QStringList& variables);
TJournalValues DecodeValues(const QString& text, const QStringList& variables);
// A template's variable names the same way.
QString JoinVariables(const QStringList& variables);
QStringList SplitVariables(const QString& text);
