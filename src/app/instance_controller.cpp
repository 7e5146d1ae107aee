#include "instance_controller.h"

#include "host_windows.h"
#include "domain/files/program_options.h"

#include <QTimer>

TInstanceController::TInstanceController(TTavkaWorkspace& workspace, THostWindows& hostWindows, QObject* parent)
    : QObject(parent)
    , FWorkspace(workspace)
    , FHostWindows(hostWindows)
{
    connect(&FWorkspace, &TTavkaWorkspace::HostTemplateSaved, this, [this] {
        FHostWindows.NotifyTemplateSaved(FWorkspace.OptionProgram().FExtProgramHandle);
        emit CloseRequested();
    });
}

TTavkaWorkspace::TCommandResult TInstanceController::WMCopyData(const QString& text)
{
    // One guard for the whole text: an error abandons it, is reported, and
    // the instance stays to run the next one.
    TTavkaWorkspace::TCommandResult result;
    if (!FWorkspace.RunOperation([&] {
            result = FWorkspace.ReadParamExecuting(text);
            FWorkspace.RunCuttingSimulator();
        }))
        result.Abandoned = true;
    // Posted: the cutting program comes forward after the text is done.
    QTimer::singleShot(0, this, [this] { FHostWindows.FindPlaven(); });
    if (result.CloseRequested)
        QTimer::singleShot(0, this, &TInstanceController::CloseRequested);
    return result;
}

int ExitStatus(const TTavkaWorkspace::TCommandResult& result)
{
    if (result.Abandoned)
        return 6;
    if (result.BadArgument)
        return 2;
    if (result.Printed) {
        switch (result.PrintResult) {
        case TTavkaWorkspace::prOutputFailed:
        case TTavkaWorkspace::prCancelled:
            return 6;
        case TTavkaWorkspace::prTemplateUnreadable:
        case TTavkaWorkspace::prJournalUnreadable:
            return 3;
        case TTavkaWorkspace::prUnknownLabels:
        case TTavkaWorkspace::prStartBeyondSheet:
            return 2;
        case TTavkaWorkspace::prDataErrors:
        // A sheet too small only stops an interactive run; batch runs are
        // silent, log it and print.
        case TTavkaWorkspace::prPageTooSmall:
            // (A data file that could not be read leaves the label's
            // parameters missing: the file is the cause.)
            return result.FileProblems ? 3 : 4;
        case TTavkaWorkspace::prNothingToPrint:
            return result.FileProblems ? 3 : 7;
        case TTavkaWorkspace::prPrinted:
            break;
        }
    }
    // The labels went out, but a journal that does not hold them cannot
    // print them again: the caller hears of it.
    return result.FileProblems || result.JournalNotWritten ? 3 : 0;
}
