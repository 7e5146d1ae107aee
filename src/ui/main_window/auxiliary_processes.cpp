#include "auxiliary_processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <sys/types.h>

namespace {

// The executable a process runs, as the system names it (empty when the
// process cannot be read).
QString ExecutableOf(qint64 pid)
{
    QString path = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    // A replaced or removed executable is still that program.
    if (path.endsWith(QLatin1String(" (deleted)")))
        path.chop(10);
    return path;
}

QString Canonical(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

// Each process's id whose executable is exactly the given one, this
// process left out.
template <typename F>
void ForEachProcessOf(const QString& executable, F&& f)
{
    const QString wanted = Canonical(executable);
    const QDir proc(QStringLiteral("/proc"));
    const qint64 self = QCoreApplication::applicationPid();
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && pid != self && ExecutableOf(pid) == wanted)
            f(pid);
    }
}

} // namespace

QString ArchiverPath(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("Archiver") + QStringLiteral(TAVKA_EXE_SUFFIX));
}

bool IsRunningExecutable(const QString& executable)
{
    bool found = false;
    ForEachProcessOf(executable, [&](qint64) { found = true; });
    return found;
}

bool RunArchiver(const QString& programFolder, const QString& token)
{
    const QString program = ArchiverPath(programFolder);
    if (!QFileInfo(program).isFile() || IsRunningExecutable(program))
        return false;
    // Not waited for; a failure to start is not reported.
    return QProcess::startDetached(program, {QStringLiteral("/SN=") + token});
}

int CloseArchiver(const QString& programFolder)
{
    int asked = 0;
    ForEachProcessOf(ArchiverPath(programFolder), [&](qint64 pid) {
        if (::kill(static_cast<pid_t>(pid), SIGTERM) == 0)
            ++asked;
    });
    return asked;
}
