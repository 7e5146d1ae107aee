/*
 * Builds reusable dialog controls: a right-aligned OK and Cancel pair wired to the dialog's accept
 * and reject, and named tool buttons stacked in a list's side column.
 */
#include "dialog_buttons.h"

#include "domain/files/localization.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

TDialogButtons AddDialogButtons(QDialog* dialog, QBoxLayout* layout, const QString& okCaption, QHBoxLayout* row)
{
    // With no row given, a new row is appended to the layout. Either way, the stretch added next
    // pushes the two buttons to the row's right end, after any buttons the caller put there.
    if (!row) {
        row = new QHBoxLayout;
        layout->addLayout(row);
    }
    row->addStretch(1);
    TDialogButtons buttons;
    buttons.Ok = new QPushButton(okCaption.isEmpty() ? _("ОК") : okCaption, dialog);
    // Fixed object names let the buttons be looked up by name.
    buttons.Ok->setObjectName(QStringLiteral("btnOk"));
    buttons.Ok->setDefault(true);
    buttons.Cancel = new QPushButton(_("Отмена"), dialog);
    buttons.Cancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(buttons.Ok);
    row->addWidget(buttons.Cancel);
    QObject::connect(buttons.Ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(buttons.Cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}

QToolButton* AddListToolButton(QWidget* owner, QBoxLayout* column, const char* name, QStyle::StandardPixmap icon,
                               const QString& hint)
{
    auto* tool = new QToolButton(owner);
    tool->setObjectName(QString::fromLatin1(name));
    tool->setIcon(owner->style()->standardIcon(icon));
    tool->setToolTip(hint);
    tool->setAccessibleName(hint);
    column->addWidget(tool);
    return tool;
}
