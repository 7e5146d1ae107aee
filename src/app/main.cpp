// Tavka: prints identification labels for furniture parts.

#include "domain/files/localization.h"
#include "domain/files/program_paths.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstring>

namespace {

QString UsageText()
{
    return QStringLiteral(
        "Usage: tavka [options] [commands]\n"
        "\n"
        "Prints identification labels for furniture parts from a table of parts\n"
        "and a label template.\n"
        "\n"
        "Options:\n"
        "  --help       show this text and exit\n"
        "  --version    show the version and exit\n"
        "  --batch ...  run the commands without a window (batch mode)\n"
        "\n"
        "Commands are those a host program sends, for example\n"
        "  /DATAFILE=<label data file> /SHABLONFILE=<template> /PRINT_ALL /SILENT\n");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tavka"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAVKA_VERSION));
    TProgramPaths::SetExePath(QCoreApplication::applicationDirPath());

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments().mid(1);

    if (args.contains(QStringLiteral("--version"))) {
        out << "Tavka " << QCoreApplication::applicationVersion() << '\n';
        return 0;
    }
    if (args.isEmpty() || args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        out << UsageText();
        return 0;
    }
    if (args.front() == QLatin1String("--batch")) {
        err << "tavka: batch mode is not available in this version yet\n";
        return 2;
    }
    err << "tavka: the label window is not available in this version yet; see --help\n";
    return 2;
}
