#pragma once

#include "workspace/user_interface.h"

#include <cstdio>

// Benchmarks run without anybody to ask: errors go to stderr, questions
// are answered no.
struct TQuietUserInterface : TUserInterface
{
    void ErrBox(const QString& text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
    void MsgBox(const QString&) override {}
    bool MsgDlgYesNo(const QString&) override { return false; }
    QString OpenFileName(const TFileDialogRequest&) override { return {}; }
    QString SaveFileName(const TFileDialogRequest&) override { return {}; }
    void ShowPreview(const layout::TPreparedReport&) override {}
};
