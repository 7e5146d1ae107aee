#include "batch_user_interface.h"

#include "domain/files/log.h"

#include <cstdio>

namespace {

void Tell(const QString& text)
{
    AddToLog(text);
    std::fprintf(stderr, "tavka: %s\n", text.toLocal8Bit().constData());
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
