#pragma once

#include "workspace/user_interface.h"

#include <QString>

class QWidget;

// The standard open and save dialogs per file kind, with the kind's
// translated filter and default extension. Empty when the person
// cancelled. The save dialog does not ask before replacing a file.
QString GetOpenFileName(TTypeFile kind, QWidget* parent = nullptr);
QString GetSaveFileName(TTypeFile kind, QWidget* parent = nullptr, const QString& proposedName = QString());

// The dialog for a request the workspace makes.
QString ChooseFileName(const TFileDialogRequest& request, bool save, QWidget* parent = nullptr,
                       const QString& proposedName = QString());

// A filter in the program's "Description|*.a; *.b|..." form as the dialog
// takes it: "Description (*.a *.b);;...".
QString DialogFilter(const QString& pipeFilter);
