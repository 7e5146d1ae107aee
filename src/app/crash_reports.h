#pragma once

#include <QString>
#include <QStringList>

// Reports of errors that end the program, and reports on demand. A fatal
// signal or an error nothing caught writes what it safely can at once (the
// program version, the reason, the stack) into a folder under the settings
// folder; the next start completes it (the last 50 log lines, the template
// and data file in use) and tells the person where it is.
class TCrashReports
{
public:
    // Handlers for fatal signals and uncaught errors; reports go below the
    // folder ("CrashReports" in the settings folder).
    static void Install(const QString& folder, const QString& version);
    // The files a report carries: the open template and the data file.
    static void SetAttachments(const QString& shablonFile, const QString& dataFile);
    // A complete report now (on demand or for an error caught in time); its
    // folder, empty when it could not be written.
    static QString WriteReport(const QString& reason);
    // Completes the reports a fatal end left behind; their folders.
    static QStringList FinishPendingReports();
    static QString Folder();
};
