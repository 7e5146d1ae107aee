/*
 * Each test process is prepared once: an application object if none exists yet, a fixed Russian
 * locale, a private temporary folder set as TMPDIR, and program and per-user folders inside a
 * second temporary folder. TempFolder keeps every QTemporaryDir it creates in a function-local
 * static list, so the folders last until the process exits and are removed then.
 */
#include "test_environment.h"

#include "domain/common/system_locale.h"
#include "domain/files/program_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>
#include <vector>

namespace {

std::vector<std::unique_ptr<QTemporaryDir>>& Folders()
{
    // Holding the owners here keeps each folder alive; QTemporaryDir deletes its folder when
    // destroyed at process exit.
    static std::vector<std::unique_ptr<QTemporaryDir>> folders;
    return folders;
}

} // namespace

void TTestEnvironment::Init(int& argc, char** argv)
{
    // Both test mains create their GUI application first, so this branch only creates one when
    // Init runs without it.
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    TSystemLocale::SetLocale(QLocale(QLocale::Russian, QLocale::Russia));
    // Each test process has a temporary folder of its own: tests running
    // side by side never share the program's working folders in it.
    const QString temporary = TempFolder();
    qputenv("TMPDIR", QFile::encodeName(temporary));
    const QString root = TempFolder();
    TProgramPaths::SetExePath(root + QStringLiteral("/program"));
    TProgramPaths::SetAppDataPath(root + QStringLiteral("/appdata"));
    QDir().mkpath(root + QStringLiteral("/program"));
}

QString TTestEnvironment::TempFolder()
{
    auto folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid())
        throw std::runtime_error("cannot create a temporary folder");
    const QString path = folder->path();
    Folders().push_back(std::move(folder));
    return path;
}

void WriteTestFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write fails just as a file that cannot be opened does.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QByteArray ReadTestFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives empty bytes, not an error.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
