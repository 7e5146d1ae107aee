// Reports of a fatal end and on demand: written even when the stack ran
// out, private to the user, log lines of sane length.

#include "app/crash_reports.h"
#include "domain/files/log.h"
#include "domain/files/program_paths.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <climits>
#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Volatile, so every call reads it and the depth test cannot be folded away; at INT_MAX the
// recursion can end only by overflowing the stack.
volatile int gDepthLimit = INT_MAX;

int Recurse(int depth)
{
    // A 4096-byte volatile array on each level takes real stack, and adding frame[0] after the
    // inner call keeps the recursion from becoming a loop.
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (depth < gDepthLimit)
        return Recurse(depth + 1) + frame[0];
    return frame[0];
}

// The rwx bits of owner, group and others, e.g. 0700 for a folder only its owner may enter; 0 when
// stat fails, which none of the checks below accepts.
unsigned ModeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

} // namespace

TEST(CrashReports, AStackOverflowLeavesAReport)
{
    const QString folder = TTestEnvironment::TempFolder() + QStringLiteral("/CrashReports");
    // The overflow happens in a child, so the signal ends the child while this process checks what
    // it left behind.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TCrashReports::Install(folder, QStringLiteral("test"));
        Recurse(0);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The report does not swallow the crash: the child still dies of signal 11.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    const QStringList pending = QDir(folder).entryList({QStringLiteral("pending-*")}, QDir::Dirs);
    ASSERT_EQ(pending.size(), 1) << "a report of the overflow";
    const QString report = folder + u'/' + pending.front() + QStringLiteral("/report.txt");
    EXPECT_TRUE(ReadTestFile(report).contains("Fatal signal 11"));
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(folder + u'/' + pending.front()), 0700u);
    EXPECT_EQ(ModeOf(report), 0600u);
}

TEST(CrashReports, AReportOnDemandIsPrivateAndCutsLongLogLines)
{
    const QString root = TTestEnvironment::TempFolder();
    TProgramPaths::SetAppDataPath(root + QStringLiteral("/appdata"));
    QDir().mkpath(TProgramPaths::GetSettingPath());
    // A log line of 1 << 20 characters, so the report's log tail can stay under 10000 bytes only
    // by cutting it.
    AddToLog(QStringLiteral("Commands: /DATAFILE=") + QString(1 << 20, u'x'));
    AddToLog(QStringLiteral("the last line"));
    const QString data = root + QStringLiteral("/parts.tav");
    WriteTestFile(data, "Деталь\r\nБок\r\n");
    // The source is readable by group and others (0644), so the 0600 of its copy shows the report
    // sets its own mode instead of keeping the source's.
    ASSERT_TRUE(QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

    TCrashReports::Install(root + QStringLiteral("/CrashReports"), QStringLiteral("test"));
    TCrashReports::SetAttachments(QString(), data);
    const QString report = TCrashReports::WriteReport(QStringLiteral("on demand"));
    ASSERT_FALSE(report.isEmpty());
    EXPECT_EQ(ModeOf(report), 0700u);
    for (const QString& file : QDir(report).entryList(QDir::Files)) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(ModeOf(report + u'/' + file), 0600u);
    }
    EXPECT_EQ(ReadTestFile(report + QStringLiteral("/parts.tav")), ReadTestFile(data));
    const QByteArray tail = ReadTestFile(report + QStringLiteral("/log-tail.txt"));
    EXPECT_TRUE(tail.contains("the last line"));
    EXPECT_LT(tail.size(), 10000) << "the long line is cut";
}
