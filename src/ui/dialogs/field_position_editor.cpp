/*
 * Edits which header sections are visible and in what order, using two lists whose items carry
 * each section's logical index under Qt::UserRole. Moving an item between the lists hides or shows
 * its section on the header at once. Reordering only rearranges the shown list until accept moves
 * the header's sections to match. RefreshState runs after each change so each move button is
 * enabled only when it can act.
 */
#include "field_position_editor.h"

#include "dialog_buttons.h"
#include "domain/files/localization.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TfrmFieldPositionEditor::TfrmFieldPositionEditor(QHeaderView& header, const QList<TColumn>& columns, QWidget* parent)
    : QDialog(parent)
    , FHeader(header)
{
    setObjectName(QStringLiteral("frmFieldPositionEditor"));
    setWindowTitle(_("Настройка отображения"));
    auto* layout = new QVBoxLayout(this);
    auto* lists = new QGridLayout;
    FShown = new QListWidget(this);
    FShown->setObjectName(QStringLiteral("lbColumns"));
    FShown->setAccessibleName(_("Видимые столбцы"));
    FHidden = new QListWidget(this);
    FHidden->setObjectName(QStringLiteral("lbAllCol"));
    FHidden->setAccessibleName(_("Невидимые столбцы"));
    lists->addWidget(new QLabel(_("Видимые столбцы"), this), 0, 0);
    lists->addWidget(new QLabel(_("Невидимые столбцы"), this), 0, 2);
    lists->addWidget(FShown, 1, 0);
    lists->addWidget(FHidden, 1, 2);
    auto* moves = new QVBoxLayout;
    // Each move button is made by AddListToolButton in the middle column and wired to a member
    // slot that takes no arguments.
    auto button = [this, moves](const char* name, QStyle::StandardPixmap icon, const QString& hint,
                                void (TfrmFieldPositionEditor::*slot)()) {
        QToolButton* tool = AddListToolButton(this, moves, name, icon, hint);
        connect(tool, &QToolButton::clicked, this, slot);
        return tool;
    };
    moves->addStretch(1);
    FAdd = button("btnAdd", QStyle::SP_ArrowLeft, _("Показать столбец"), &TfrmFieldPositionEditor::AddColumn);
    FRemove = button("btnRemove", QStyle::SP_ArrowRight, _("Скрыть столбец"), &TfrmFieldPositionEditor::RemoveColumn);
    moves->addSpacing(12);
    FUp = button("btnUp", QStyle::SP_ArrowUp, _("Переместить выше"), &TfrmFieldPositionEditor::MoveUp);
    FDown = button("btnDown", QStyle::SP_ArrowDown, _("Переместить ниже"), &TfrmFieldPositionEditor::MoveDown);
    moves->addStretch(1);
    lists->addLayout(moves, 1, 1);
    layout->addLayout(lists, 1);

    AddDialogButtons(this, layout);

    for (const TColumn& column : columns) {
        // Each column starts in the list that matches its current hidden state on the header,
        // keeping the order given in columns.
        auto* item = new QListWidgetItem(column.Caption, header.isSectionHidden(column.Logical) ? FHidden : FShown);
        item->setData(Qt::UserRole, column.Logical);
    }
    // A non-empty list starts with its first entry current, so the move buttons have a target
    // straight away.
    for (QListWidget* list : {FShown, FHidden}) {
        if (list->count() > 0)
            list->setCurrentRow(0);
        connect(list, &QListWidget::currentRowChanged, this, &TfrmFieldPositionEditor::RefreshState);
    }
    // MoveBetween works on the current row rather than the clicked item.
    connect(FHidden, &QListWidget::itemDoubleClicked, this, &TfrmFieldPositionEditor::AddColumn);
    connect(FShown, &QListWidget::itemDoubleClicked, this, &TfrmFieldPositionEditor::RemoveColumn);
    resize(520, 420);
    RefreshState();
}

// Returns true only on OK. Hiding and showing have already reached the header even when the dialog
// is cancelled.
bool TfrmFieldPositionEditor::Execute(QHeaderView& header, const QList<TColumn>& columns, QWidget* parent)
{
    TfrmFieldPositionEditor dialog(header, columns, parent);
    return dialog.exec() == QDialog::Accepted;
}

void TfrmFieldPositionEditor::MoveBetween(QListWidget* from, QListWidget* to, bool show)
{
    const int row = from->currentRow();
    if (row < 0)
        return;
    QListWidgetItem* item = from->takeItem(row);
    // Visibility changes on the header immediately. The item is appended to the end of the target
    // list.
    FHeader.setSectionHidden(item->data(Qt::UserRole).toInt(), !show);
    to->addItem(item);
    // The selection stays in place, or goes to the new last entry.
    if (from->count() > 0)
        from->setCurrentRow(std::min(row, from->count() - 1));
    RefreshState();
}

void TfrmFieldPositionEditor::AddColumn()
{
    MoveBetween(FHidden, FShown, true);
}

void TfrmFieldPositionEditor::RemoveColumn()
{
    MoveBetween(FShown, FHidden, false);
}

void TfrmFieldPositionEditor::MoveUp()
{
    const int row = FShown->currentRow();
    // Row 0 cannot rise, and -1 means nothing is selected. Otherwise the item is taken out and
    // reinserted one place higher, for example row 3 to row 2, and the selection follows it.
    if (row <= 0)
        return;
    FShown->insertItem(row - 1, FShown->takeItem(row));
    FShown->setCurrentRow(row - 1);
    RefreshState();
}

void TfrmFieldPositionEditor::MoveDown()
{
    const int row = FShown->currentRow();
    // The last row cannot sink: with four shown items, only rows 0 to 2 can move down.
    if (row < 0 || row >= FShown->count() - 1)
        return;
    FShown->insertItem(row + 1, FShown->takeItem(row));
    FShown->setCurrentRow(row + 1);
    RefreshState();
}

void TfrmFieldPositionEditor::RefreshState()
{
    const int row = FShown->currentRow();
    FAdd->setEnabled(FHidden->count() > 0);
    FRemove->setEnabled(FShown->count() > 0);
    FUp->setEnabled(row > 0);
    FDown->setEnabled(row >= 0 && row < FShown->count() - 1);
}

void TfrmFieldPositionEditor::accept()
{
    // The shown columns first in their order, then the hidden ones.
    int place = 0;
    for (QListWidget* list : {FShown, FHidden}) {
        for (int i = 0; i < list->count(); ++i) {
            const int logical = list->item(i)->data(Qt::UserRole).toInt();
            // The visual index is read again each time because every moveSection shifts the
            // others. For example, with shown [C, A] and hidden [B], C goes to 0, then A to 1,
            // then B to 2.
            FHeader.moveSection(FHeader.visualIndex(logical), place++);
        }
    }
    QDialog::accept();
}
