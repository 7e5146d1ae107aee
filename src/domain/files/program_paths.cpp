/*
 * Holds the program folder and per-user folder in one process-wide static. Each is worked out on
 * first use unless a setter has given it first. The settings folder is derived on every call from
 * the other two.
 */
#include "program_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

struct TPaths
{
    QString Exe;
    QString AppData;
};

TPaths& Paths()
{
    // The static is created on the first call and shared by every later one.
    static TPaths paths;
    return paths;
}

} // namespace

QString TProgramPaths::WithTrailingSeparator(const QString& folder)
{
    // An empty folder stays empty; "a" becomes "a/" and "a/" is unchanged. Only '/' counts as a
    // separator.
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}

QString TProgramPaths::ExePath()
{
    // Without an application object the empty result is not cached, so a later call tries again.
    if (Paths().Exe.isEmpty() && QCoreApplication::instance())
        Paths().Exe = WithTrailingSeparator(QCoreApplication::applicationDirPath());
    return Paths().Exe;
}

QString TProgramPaths::AppDataPath()
{
    if (Paths().AppData.isEmpty()) {
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        Paths().AppData = WithTrailingSeparator(config) + QStringLiteral("Torel10/");
    }
    // The folder is created on every call, including one set by SetAppDataPath.
    QDir().mkpath(Paths().AppData);
    return Paths().AppData;
}

QString TProgramPaths::GetSettingPath()
{
    const QString local = ExePath() + QStringLiteral("Settings/");
    // The empty check stops a relative "Settings/" from being tried when the program folder is
    // unknown.
    if (!ExePath().isEmpty() && QFileInfo(local).isDir())
        return local;
    return AppDataPath();
}

QString TProgramPaths::LogFilePath()
{
    return GetSettingPath() + QStringLiteral("BarcodeParamsLog.txt");
}

void TProgramPaths::SetExePath(const QString& folder)
{
    Paths().Exe = WithTrailingSeparator(folder);
}

void TProgramPaths::SetAppDataPath(const QString& folder)
{
    Paths().AppData = WithTrailingSeparator(folder);
}
