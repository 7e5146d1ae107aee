#pragma once

#include "workspace/tavka_workspace.h"

#include <QObject>

class THostWindows;

// The running instance's handling of command texts, as the main window
// handles them: the text, then the cutting simulator, then the cutting
// program's window brought forward; a host told when its template was
// saved.
class TInstanceController : public QObject
{
    Q_OBJECT

public:
    TInstanceController(TTavkaWorkspace& workspace, THostWindows& hostWindows, QObject* parent = nullptr);

    TTavkaWorkspace::TCommandResult WMCopyData(const QString& text);

signals:
    // "/CLOSE", "/STOP", or a template saved for its host.
    void CloseRequested();

private:
    TTavkaWorkspace& FWorkspace;
    THostWindows& FHostWindows;
};

// The exit status of a command text run in batch mode.
int ExitStatus(const TTavkaWorkspace::TCommandResult& result);
