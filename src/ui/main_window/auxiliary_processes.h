#pragma once

#include <QString>

// The product family's auxiliary programs, found in the process list by
// the exact path of their executable: a process of another program whose
// name merely contains theirs ("xarchiver") is never touched.

// The archiver beside the program: "Archiver" with the platform's suffix.
QString ArchiverPath(const QString& programFolder);
// True when a running process (this one left out) runs exactly this
// executable.
bool IsRunningExecutable(const QString& executable);
// Starts the archiver from the program folder, hidden, with "/SN=<token>",
// when it is there and no process runs it yet; true when it was started.
bool RunArchiver(const QString& programFolder, const QString& token);
// Ends every process running exactly the archiver's executable (the one
// this program started among them); the number asked to end.
int CloseArchiver(const QString& programFolder);
