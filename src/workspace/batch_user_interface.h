#pragma once

#include "user_interface.h"

// The person's side when nobody is there (batch mode, an instance without
// a window): messages go to the log and to standard error, questions get
// their safe answer (no), file choices are cancelled.
class TBatchUserInterface : public TUserInterface
{
public:
    void ErrBox(const QString& text) override;
    void MsgBox(const QString& text) override;
    bool MsgDlgYesNo(const QString& text) override;
    QString OpenFileName(const TFileDialogRequest& request) override;
    QString SaveFileName(const TFileDialogRequest& request) override;
    void ShowPreview(const layout::TPreparedReport& report) override;
};
