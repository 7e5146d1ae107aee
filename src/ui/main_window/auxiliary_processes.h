#pragma once

#include <QString>

// The product family's auxiliary programs, found in the process list by
// the path of their executable (the names compared without letter case).

// True when a running process's executable path contains the name.
bool IsRunningProcess(const QString& name);
// Ends the first running process whose executable path contains the name;
// false when there is none.
bool CloseProcess(const QString& name);
// Starts "Archiver" from the program folder, hidden, with "/SN=<token>",
// when it is there and no such process runs yet.
void RunArchiver(const QString& programFolder, const QString& token);
