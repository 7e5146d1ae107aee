#pragma once

#include "workspace/user_interface.h"

#include <QDialog>

class QListWidget;

// "Выбор листа": a workbook has several sheets; the person picks the one
// whose rows become the table (name and number of filled rows shown).
class TSheetChoiceDialog : public QDialog
{
    Q_OBJECT

public:
    TSheetChoiceDialog(const QString& fileName, const std::vector<TUserInterface::TSheetEntry>& sheets, QWidget* parent = nullptr);
    int Chosen() const;

    // Shows the dialog: the sheet's index, -1 when cancelled.
    static int Choose(const QString& fileName, const std::vector<TUserInterface::TSheetEntry>& sheets, QWidget* parent);

private:
    QListWidget* FSheets = nullptr;
};
