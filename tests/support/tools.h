#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Runs a command-line tool (pdftotext, zbarimg, pdfinfo ...) and gives its
// standard output.
inline QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}
