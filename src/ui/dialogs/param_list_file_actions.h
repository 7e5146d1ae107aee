#pragma once

#include "file_dialogs.h"
#include "message_service.h"
#include "domain/files/localization.h"

#include <QString>

#include <functional>

class QWidget;

// Reading and writing a parameter list file from its dialog: the file is
// asked for, a failure is said. TList is one of the list files
// (LoadFromFile / SaveToFile).

// True when the list now holds the file's parameters; notFound makes the
// message for a file without a list of this kind (from the file's name).
template <class TList>
bool LoadParamListFile(TList& list, const TFileDialogRequest& request,
                       const std::function<QString(const QString&)>& notFound, QWidget* parent)
{
    const QString file = ChooseFileName(request, false, parent);
    if (file.isEmpty())
        return false;
    QString error;
    bool found = false;
    if (!list.LoadFromFile(file, &error, &found)) {
        TDialogs::ErrBox(_("Не удалось прочитать файл %s: %s", {file, error}));
        return false;
    }
    if (!found) {
        TDialogs::ErrBox(notFound(file));
        return false;
    }
    return true;
}

template <class TList>
void SaveParamListFile(const TList& list, const TFileDialogRequest& request, QWidget* parent)
{
    const QString file = ChooseFileName(request, true, parent);
    if (file.isEmpty())
        return;
    QString error;
    if (!list.SaveToFile(file, &error))
        TDialogs::ErrBox(_("Не удалось сохранить файл %s: %s", {file, error}));
}
