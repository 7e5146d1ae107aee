#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QHeaderView;
class QListWidget;
class QToolButton;

// "Настройка отображения": which columns of a grid show and in which order,
// as two lists. Showing and hiding apply at once; the order applies on OK.
class TfrmFieldPositionEditor : public QDialog
{
    Q_OBJECT

public:
    struct TColumn
    {
        QString Caption;
        int Logical = -1; // the header's logical section
    };

    TfrmFieldPositionEditor(QHeaderView& header, const QList<TColumn>& columns, QWidget* parent = nullptr);

    // True when confirmed with "ОК".
    static bool Execute(QHeaderView& header, const QList<TColumn>& columns, QWidget* parent = nullptr);

    void AddColumn();    // the selected hidden column shows
    void RemoveColumn(); // the selected shown column hides
    void MoveUp();
    void MoveDown();
    void accept() override;

    QListWidget* ShownList() const { return FShown; }
    QListWidget* HiddenList() const { return FHidden; }

private:
    void MoveBetween(QListWidget* from, QListWidget* to, bool show);
    void RefreshState();

    QHeaderView& FHeader;
    QListWidget* FShown = nullptr;
    QListWidget* FHidden = nullptr;
    QToolButton* FAdd = nullptr;
    QToolButton* FRemove = nullptr;
    QToolButton* FUp = nullptr;
    QToolButton* FDown = nullptr;
};
