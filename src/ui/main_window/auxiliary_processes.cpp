#include "auxiliary_processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <sys/types.h>

namespace {

// Each process's executable path (from /proc) with its process id, this
// process left out.
template <typename F>
bool ForEachProcess(F&& f)
{
    const QDir proc(QStringLiteral("/proc"));
    const qint64 self = QCoreApplication::applicationPid();
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || pid == self)
            continue;
        // Processes that cannot be read are skipped.
        const QString path = QFileInfo(proc.filePath(entry + QStringLiteral("/exe"))).symLinkTarget();
        if (!path.isEmpty() && f(pid, path))
            return true;
    }
    return false;
}

} // namespace

bool IsRunningProcess(const QString& name)
{
    const QString wanted = name.toUpper();
    return ForEachProcess([&](qint64, const QString& path) { return path.toUpper().contains(wanted); });
}

bool CloseProcess(const QString& name)
{
    const QString wanted = name.toUpper();
    return ForEachProcess([&](qint64 pid, const QString& path) {
        if (!path.toUpper().contains(wanted))
            return false;
        ::kill(static_cast<pid_t>(pid), SIGTERM);
        return true;
    });
}

void RunArchiver(const QString& programFolder, const QString& token)
{
    const QString program = QDir(programFolder).filePath(QStringLiteral("Archiver") + QStringLiteral(TAVKA_EXE_SUFFIX));
    if (!QFileInfo(program).isFile() || IsRunningProcess(QStringLiteral("Archiver")))
        return;
    // Not waited for; a failure to start is not reported.
    QProcess::startDetached(program, {QStringLiteral("/SN=") + token});
}
