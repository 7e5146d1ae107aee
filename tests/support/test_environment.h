#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// Common set-up of the test programs: a QCoreApplication, a fixed locale
// (Russian formats, so dates and separators are known), and program and
// settings folders in a temporary folder so tests never touch the user's
// files.
class TTestEnvironment
{
public:
    static void Init(int& argc, char** argv);
    // A fresh temporary folder that lives until the test program ends.
    static QString TempFolder();
};

// Writes bytes to a file, creating folders; for fixtures made by tests.
void WriteTestFile(const QString& path, const QByteArray& bytes);
QByteArray ReadTestFile(const QString& path);
