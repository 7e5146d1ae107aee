#include "batch_user_interface.h"

#include "domain/files/log.h"

namespace {

// Batch mode echoes every log line on standard error (see SetLogEcho).
void Tell(const QString& text)
{
    AddToLog(text);
}

} // namespace

void TBatchUserInterface::ErrBox(const QString& text)
{
    Tell(text);
}

void TBatchUserInterface::MsgBox(const QString& text)
{
    Tell(text);
}

bool TBatchUserInterface::MsgDlgYesNo(const QString& text)
{
    Tell(text);
    return false;
}

QString TBatchUserInterface::OpenFileName(const TFileDialogRequest&)
{
    return QString();
}

QString TBatchUserInterface::SaveFileName(const TFileDialogRequest&)
{
    return QString();
}

void TBatchUserInterface::ShowPreview(const layout::TPreparedReport&)
{
    // Without a window the run prints silently instead (the workspace runs
    // in silent mode); nothing to show.
}
