#pragma once

#include <QString>

// Where the program finds its files. Every folder is returned with a
// trailing separator.
//  - program folder: the executable's folder;
//  - per-user folder: the user's configuration folder + "Torel10/";
//  - settings folder: "Settings/" in the program folder when that folder
//    exists, else the per-user folder.
// Tests point both at temporary folders.
class TProgramPaths
{
public:
    static QString ExePath();
    static QString AppDataPath();
    static QString GetSettingPath();
    static QString LogFilePath();

    static void SetExePath(const QString& folder);
    static void SetAppDataPath(const QString& folder);

    // Appends the separator when missing.
    static QString WithTrailingSeparator(const QString& folder);
};
