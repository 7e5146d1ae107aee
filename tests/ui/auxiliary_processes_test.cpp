// The auxiliary programs are found by their exact executable: a program
// whose name merely contains "Archiver" is neither ended nor in the way.

#include "ui/main_window/auxiliary_processes.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// A copy of "sleep" under another name, started for a minute.
QProcess* StartSleeper(const QString& executable)
{
    QDir().mkpath(QFileInfo(executable).absolutePath());
    EXPECT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), executable));
    QFile::setPermissions(executable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto* process = new QProcess;
    process->start(executable, {QStringLiteral("60")});
    EXPECT_TRUE(process->waitForStarted(5000));
    return process;
}

} // namespace

TEST(AuxiliaryProcesses, OnlyOurArchiverIsEnded)
{
    const QString root = TTestEnvironment::TempFolder();
    const QString program = root + QStringLiteral("/program");
    std::unique_ptr<QProcess> stranger(StartSleeper(root + QStringLiteral("/other/xArchiver")));
    EXPECT_FALSE(IsRunningExecutable(ArchiverPath(program)));
    EXPECT_EQ(CloseArchiver(program), 0);
    EXPECT_EQ(stranger->state(), QProcess::Running) << "another program is left alone";

    std::unique_ptr<QProcess> ours(StartSleeper(ArchiverPath(program)));
    EXPECT_TRUE(IsRunningExecutable(ArchiverPath(program)));
    EXPECT_FALSE(RunArchiver(program, QStringLiteral("00000000"))) << "it runs already";
    EXPECT_EQ(CloseArchiver(program), 1);
    EXPECT_TRUE(ours->waitForFinished(5000));
    EXPECT_EQ(stranger->state(), QProcess::Running);
    stranger->kill();
    stranger->waitForFinished(5000);
}
