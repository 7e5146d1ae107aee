#pragma once

#include <QString>

// A request for a file name: the dialog's title, its filter in the
// program's "Описание|*.ext" form, the default extension and the folder or
// file to start from.
struct TFileDialogRequest
{
    QString Title;
    QString Filter;
    QString DefaultExt;
    QString InitialPath;
};

// Everything the workspace says to or asks of the person goes through this
// interface. The main window answers with dialogs, batch mode with the log
// and safe defaults, tests with scripted answers.
class TUserInterface
{
public:
    virtual ~TUserInterface() = default;

    // Error box (button "ОК").
    virtual void ErrBox(const QString& text) = 0;
    // Information box.
    virtual void MsgBox(const QString& text) = 0;
    // Yes/No question; true on "Да".
    virtual bool MsgDlgYesNo(const QString& text) = 0;
    // A file to open or to save to; empty when the person cancelled.
    virtual QString OpenFileName(const TFileDialogRequest& request) = 0;
    virtual QString SaveFileName(const TFileDialogRequest& request) = 0;
};
