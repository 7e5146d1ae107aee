/*
 * Appends one timestamped entry to a log file by reading the whole file, dropping its oldest line
 * at the limit and writing everything back atomically. AddToLog does this for the program's log
 * file, then passes a non-blank message to the optional process-wide echo callback.
 */
#include "log.h"

#include "code_pages.h"
#include "program_paths.h"
#include "text_lines.h"
#include "../common/atomic_file.h"
#include "../common/system_locale.h"

#include <QFileInfo>

TLogFile::TLogFile(QString path)
    : FPath(std::move(path))
{
}

bool TLogFile::Add(const QString& message, const QDateTime& now) const
{
    if (message.trimmed().isEmpty())
        return true;

    QStringList lines;
    if (QFileInfo::exists(FPath)) {
        QByteArray bytes;
        // When the file exists but cannot be read, lines stays empty and the write below replaces
        // the file with just the new entry.
        if (ReadWholeFile(FPath, bytes))
            lines = SplitTextLines(TCodePages::DecodeWithBom(bytes).Text);
    }
    // Only one line goes per call, so a file already longer than MaxLines keeps its length instead
    // of shrinking.
    if (lines.size() >= MaxLines)
        lines.removeFirst();
    lines.append(TSystemLocale::DateTime(now) + QStringLiteral("  ") + message);

    return WriteFileAtomically(FPath, TCodePages::EncodeUtf8WithBom(JoinTextLines(lines)));
}

namespace {

std::function<void(const QString&)>& LogEcho()
{
    static std::function<void(const QString&)> echo;
    return echo;
}

} // namespace

void SetLogEcho(std::function<void(const QString& message)> echo)
{
    LogEcho() = std::move(echo);
}

void AddToLog(const QString& message)
{
    TLogFile(TProgramPaths::LogFilePath()).Add(message);
    if (LogEcho() && !message.trimmed().isEmpty())
        LogEcho()(message);
}
