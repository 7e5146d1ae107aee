#pragma once

#include "workspace/user_interface.h"

#include <QString>
#include <QStringList>

class QWidget;

// The standard open and save dialogs per file kind, with the kind's
// translated filter and default extension. Opening offers every kind of
// the request at once first; saving gives a typed name the extension of
// the filter chosen. Empty when the person cancelled. The save dialog does
// not ask before replacing a file; it opens on the request's proposed file
// when there is one.
QString GetOpenFileName(TTypeFile kind, QWidget* parent = nullptr);
QString GetSaveFileName(TTypeFile kind, QWidget* parent = nullptr, const QString& proposedName = QString());

// The dialog for a request the workspace makes.
QString ChooseFileName(const TFileDialogRequest& request, bool save, QWidget* parent = nullptr,
                       const QString& proposedName = QString());

// A filter in the program's "Description|*.a; *.b|..." form as the dialog
// takes it: "Description (*.a *.b);;...".
QString DialogFilter(const QString& pipeFilter);
// The patterns of a filter in the dialog's form, each once, in order.
QStringList FilterPatterns(const QString& dialogFilter);
