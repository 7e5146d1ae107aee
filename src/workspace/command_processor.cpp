// The command language of hosts and second starts ("/DATAFILE=",
// "/PRINT_RANGE=", "/SILENT" ...), run against the workspace.

#include "tavka_workspace.h"

#include "command_text.h"
#include "domain/files/localization.h"
#include "domain/files/log.h"
#include "domain/files/program_options.h"
#include "domain/params/param_text.h"
#include "domain/table/data_table.h"
#include "domain/table/row_filter.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Keywords whose argument is a path or free text.
const char* const kArgumentKeywords[] = {
    "/DATAFILE=", "/SHABLONFILE=", "/J=", "/PRINTER=", "/CS=", "/IMG_EXT=", "/EX_IMG=", "/EX_PDF=",
    "/FILTER=", "/EDIT_SHABLON=", "/REPRINT=", "/SHEET=", "/START_POS=", "/EX_ZPL=", "/EX_TSPL=", "/DPI=",
    "/COPIES_COLUMN=",
};

// The argument keyword a command starts with, if any. Paths here use "/"
// as separator: the argument of such a command is never searched for
// further keywords, so a folder named "PDF" or "START" stays a folder.
QString LeadingArgumentKeyword(const QString& command)
{
    for (const char* keyword : kArgumentKeywords) {
        if (command.startsWith(QLatin1String(keyword)))
            return QLatin1String(keyword);
    }
    return QString();
}

} // namespace

void TTavkaWorkspace::SetMoveData(bool moveData)
{
    FMoveData = moveData;
    emit MoveDataChanged(moveData);
}

TTavkaWorkspace::TCommandResult TTavkaWorkspace::ReadParamExecuting(const QString& receivedText)
{
    TCommandResult result;
    FRunParams.clear();
    bool showPreview = false;
    // "/REPRINT=": labels of the print journal, printed after the rest.
    std::vector<qint64> reprint;
    QStringList badIds;
    bool reprintAsked = false;
    if (receivedText.isEmpty())
        return result;
    const int journalFailures = FJournalFailures;
    AddToLog(receivedText);
    FRunParams = OrderCommands(SplitCommandText(receivedText));
    // A host's data file loads without questions.
    struct TRunningCommands
    {
        bool& Flag;
        bool Was;
        ~TRunningCommands() { Flag = Was; }
    } running{FRunningCommands, FRunningCommands};
    FRunningCommands = true;

    auto noteMissing = [&result](bool done) {
        if (!done)
            result.FileProblems = true;
    };
    for (const QString& command : std::as_const(FRunParams)) {
        QString s = command;
        if (s.isEmpty())
            continue;
        if (s.front() == u',')
            s.remove(0, 1);
        const QString leading = LeadingArgumentKeyword(s);
        // Deletes the keyword where it stands; true when it was there.
        auto TakeKeyword = [&leading](QString& text, const QString& keyword) {
            if (!leading.isEmpty() && keyword != leading)
                return false;
            const qsizetype at = text.indexOf(keyword);
            if (at < 0)
                return false;
            text.remove(at, keyword.size());
            return true;
        };
        auto has = [&leading, &s](const char* keyword) {
            return (leading.isEmpty() || leading == QLatin1String(keyword)) && s.contains(QLatin1String(keyword));
        };

        if (TakeKeyword(s, QStringLiteral("/START_POS="))) {
            bool ok = false;
            const int position = s.trimmed().toInt(&ok);
            FStartPosition = ok && position >= 1 ? position : 1;
            if (!ok || position < 1) {
                ReportProblem(_("Начальная позиция должна быть числом от 1: %s", {s.trimmed()}));
                result.BadArgument = true;
            }
        }
        if (TakeKeyword(s, QStringLiteral("/SHEET=")))
            FSheetName = QString(s).remove(u'"').trimmed();
        if (TakeKeyword(s, QStringLiteral("/PD")))
            showPreview = true;
        // Spaces a host leaves between its commands are not part of a name.
        if (TakeKeyword(s, QStringLiteral("/DATAFILE=")))
            noteMissing(OpenDataFile(s.trimmed()));
        if (TakeKeyword(s, QStringLiteral("/SHABLONFILE=")))
            noteMissing(OpenShablonFile(s.trimmed(), true, true));
        if (TakeKeyword(s, QStringLiteral("/J="))) {
            // A name that is not a full path lies in the program folder.
            const bool full = s.contains(QLatin1String(":\\")) || QDir::isAbsolutePath(s);
            noteMissing(OpenDataFile(full ? s : FOptionProgram->ExePath() + s));
            FSilentMode = true;
        }
        if (TakeKeyword(s, QStringLiteral("/COPIES_COLUMN="))) {
            // The data loaded first (their commands go first): the column
            // is one of theirs; empty takes none.
            const QString name = QString(s).remove(u'"').trimmed();
            if (!SetCopiesColumn(name, false) && !result.FileProblems) {
                ReportProblem(_("В данных нет столбца «%s», из которого /COPIES_COLUMN= берёт копии", {name}));
                result.BadArgument = true;
            }
        }
        if (TakeKeyword(s, QStringLiteral("/PRINTER="))) {
            const QString name = QString(s).remove(u'"');
            if (!name.isEmpty())
                FPrinterName = name;
        }
        if (TakeKeyword(s, QStringLiteral("/PRINT_RANGE="))) {
            FPrintTasks.ParseData(s, FTable->RecordCount());
            FRunCuttingSimulator = FPrintTasks.SimulationCutID() > 0;
            showPreview = !FPrintTasks.IsEmpty();
        }
        if (TakeKeyword(s, QStringLiteral("/PRINT_ALL"))) {
            FPrintTasks.Clear();
            showPreview = true;
        }
        if (TakeKeyword(s, QStringLiteral("/CS="))) {
            FRunCSWithParam = false;
            if (QFileInfo(s).isFile()) {
                FCuttingSimulatorApp = s;
                FRunCuttingSimulator = true;
            } else {
                FCuttingSimulatorApp.clear();
            }
        }
        if (TakeKeyword(s, QStringLiteral("/IMG_EXT=")) && !s.isEmpty())
            FExportImageExt = s;
        if (TakeKeyword(s, QStringLiteral("/EX_IMG="))) {
            if (!s.isEmpty()) {
                FExportImageDir = s;
                FExportToImageMode = true;
            }
            if (!FExportImageDir.isEmpty() && !QFileInfo(FExportImageDir).isDir())
                QDir().mkpath(FExportImageDir);
        }
        if (TakeKeyword(s, QStringLiteral("/EX_PDF=")) && !s.isEmpty())
            FExportPdfFile = s;
        if (TakeKeyword(s, QStringLiteral("/EX_ZPL=")) && !s.isEmpty())
            FExportZplFile = s;
        if (TakeKeyword(s, QStringLiteral("/EX_TSPL=")) && !s.isEmpty())
            FExportTsplFile = s;
        if (TakeKeyword(s, QStringLiteral("/DPI="))) {
            // 203, 300 or 600: a label printer's heads.
            bool ok = false;
            const int dpi = s.trimmed().toInt(&ok);
            if (ok && std::find(std::begin(layout::kDpiChoices), std::end(layout::kDpiChoices), dpi) !=
                          std::end(layout::kDpiChoices)) {
                FExportDpi = dpi;
            } else {
                ReportProblem(_("Разрешение %s не подходит: принтеры этикеток печатают с 203, 300 или 600 dpi", {s}));
                result.BadArgument = true;
            }
        }
        if (has("/N=")) {
            if (s == QLatin1String("/N=")) {
                // An empty range ends the text: no later command, no print.
                result.Stopped = true;
                return result;
            }
            TakeKeyword(s, QStringLiteral("/N="));
            FPrintTasks.ParseData(s, FTable->RecordCount());
            FRunCuttingSimulator = FPrintTasks.SimulationCutID() > 0;
            showPreview = !FPrintTasks.IsEmpty();
            FNumStart = FPrintTasks.IsEmpty() ? 1 : FPrintTasks.Tasks().front().Position;
        }
        if (has("/PRINT_NEXT")) {
            FPrintTasks.Clear();
            FPrintTasks.Add(FNumStart, 1);
            ++FNumStart;
            showPreview = true;
        }
        if (has("/NOMOVE_DATA"))
            SetMoveData(false);
        if (has("/SILENT"))
            FSilentMode = true;
        if (has("/FILTER=")) {
            FFilterText = s.mid(8);
            ReadCondition(*FTable, FFilterText);
        }
        if (TakeKeyword(s, QStringLiteral("/REPRINT="))) {
            reprintAsked = true;
            for (const QString& part : s.split(u',', Qt::SkipEmptyParts)) {
                bool ok = false;
                const qint64 id = part.trimmed().toLongLong(&ok);
                if (ok && id > 0)
                    reprint.push_back(id);
                else
                    badIds.append(part.trimmed());
            }
        }
        if (has("/START"))
            noteMissing(OpenShablonFile(FOptionProgram->ExePath() + QStringLiteral("TavkiShab.tv"), true, true));
        if (has("/CLOSE") || has("/STOP"))
            result.CloseRequested = true;
        const qsizetype edit = has("/EDIT_SHABLON=") ? s.indexOf(QLatin1String("/EDIT_SHABLON=")) : -1;
        if (edit >= 0) {
            s.remove(edit, 14);
            FOptionProgram->SetWorkMode(wmEditShablon);
            qsizetype semicolon = s.indexOf(u';', edit);
            FOptionProgram->FEditedShablon = s.mid(edit, semicolon < 0 ? -1 : semicolon - edit);
            s.remove(edit, semicolon < 0 ? s.size() - edit : semicolon - edit + 1);
            if (QFileInfo(FOptionProgram->FEditedShablon).isFile())
                OpenShablonFile(FOptionProgram->FEditedShablon, true, true);
            semicolon = s.indexOf(u';', edit);
            const QString handle = s.mid(edit, semicolon < 0 ? -1 : semicolon - edit);
            bool ok = false;
            const qint32 value = handle.toInt(&ok);
            FOptionProgram->FExtProgramHandle = ok ? value : 0;
            s.remove(edit, semicolon < 0 ? s.size() - edit : semicolon - edit + 1);
            // The host edits the template: no question is asked meanwhile.
            SetInteractive(false);
        }
        if (TakeKeyword(s, QStringLiteral("/HELP")))
            SaveHelp();
    }
    // A refused argument prints nothing rather than something else; so does
    // a data file or template that could not be read, which leaves the one
    // before in place: its labels are not the ones asked for.
    if (showPreview && result.FileProblems && !result.BadArgument)
        ReportProblem(_("Тавки не напечатаны: файл данных или шаблон команды не прочитан"));
    if (showPreview && !result.BadArgument && !result.FileProblems) {
        result.Printed = true;
        result.PrintResult = ActionShowPreviewExecute();
    }
    if (reprintAsked) {
        TPrintRunResult reprinted = prUnknownLabels;
        if (!badIds.isEmpty() || reprint.empty())
            ReportProblem(_("В журнале печати нет тавок: %s", {badIds.join(QStringLiteral(", "))}));
        else
            reprinted = ReprintLabels(reprint);
        if (!result.Printed || result.PrintResult == prPrinted)
            result.PrintResult = reprinted;
        result.Printed = true;
    }
    result.JournalNotWritten = FJournalFailures != journalFailures;
    return result;
}
