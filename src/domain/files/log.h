#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// The program log "BarcodeParamsLog.txt" in the settings folder: command
// texts, data files not found, and the messages of validation and printing
// in silent mode. No levels; at most 1000 lines.
void AddToLog(const QString& message);

// Where log lines are also shown (batch mode: standard error); empty for
// none. Process-wide, like the log itself.
void SetLogEcho(std::function<void(const QString& message)> echo);

// One log file. Writing an entry reads the file (byte-order mark, else the
// ANSI code page), drops its first line when it holds 1000 lines or more,
// appends "<short date> <long time>  <message>" and writes it all back as
// UTF-8 with a byte-order mark and CR LF, through a temporary file.
class TLogFile
{
public:
    static constexpr int MaxLines = 1000;

    explicit TLogFile(QString path);
    // Returns false when the log could not be written (the log never
    // interrupts the operation that writes to it).
    bool Add(const QString& message, const QDateTime& now = QDateTime::currentDateTime()) const;

    const QString& Path() const { return FPath; }

private:
    QString FPath;
};
