#pragma once

#include <QString>
#include <QStyle>

class QBoxLayout;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QToolButton;
class QWidget;

struct TDialogButtons
{
    QPushButton* Ok = nullptr;
    QPushButton* Cancel = nullptr;
};

// The closing row of a dialog: "ОК" (the default button, or the caption
// given) and "Отмена" at the right, connected to accept and reject (an
// overridden accept checks first). Buttons of the dialog's own may stand
// at the row's left: pass the row they are in, else a new row is added to
// the layout.
TDialogButtons AddDialogButtons(QDialog* dialog, QBoxLayout* layout, const QString& okCaption = QString(),
                                QHBoxLayout* row = nullptr);

// A picture button of a list's side column (add, remove, up, down): its
// hint is its tooltip and accessible name; it is added to the column.
QToolButton* AddListToolButton(QWidget* owner, QBoxLayout* column, const char* name, QStyle::StandardPixmap icon,
                               const QString& hint);
