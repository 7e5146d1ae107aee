/*
 * A modal list of a workbook's sheets, each shown with its row count, from which one sheet is
 * picked. Items are added in the order of the sheets vector, so a list row is also the sheet's
 * index there. Choose builds the dialog, runs it and returns that index, or -1 when it is
 * cancelled.
 */
#include "sheet_choice_dialog.h"

#include "domain/files/localization.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TSheetChoiceDialog::TSheetChoiceDialog(const QString& fileName, const std::vector<TUserInterface::TSheetEntry>& sheets,
                                       QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSheetChoice"));
    setWindowTitle(_("Выбор листа"));
    auto* layout = new QVBoxLayout(this);
    auto* question = new QLabel(_("В файле %s несколько листов. Какой из них загрузить?", {fileName}), this);
    question->setWordWrap(true);
    layout->addWidget(question);
    FSheets = new QListWidget(this);
    FSheets->setObjectName(QStringLiteral("lstSheets"));
    FSheets->setAccessibleName(_("Листы"));
    for (const TUserInterface::TSheetEntry& sheet : sheets)
        FSheets->addItem(_("%s — записей: %d", {sheet.Name, sheet.Rows}));
    // The first sheet with rows is offered.
    int offered = 0;
    for (size_t i = 0; i < sheets.size(); ++i) {
        if (sheets[i].Rows > 0) {
            offered = static_cast<int>(i);
            break;
        }
    }
    FSheets->setCurrentRow(offered);
    question->setBuddy(FSheets);
    layout->addWidget(FSheets);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(_("Загрузить"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Cancel)->setText(_("Отмена"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Double-clicking a sheet accepts at once, just as "Загрузить" does.
    connect(FSheets, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
    FSheets->setFocus();
}

int TSheetChoiceDialog::Chosen() const
{
    // The current list row, which is also the index into the sheets vector given to the
    // constructor.
    return FSheets->currentRow();
}

int TSheetChoiceDialog::Choose(const QString& fileName, const std::vector<TUserInterface::TSheetEntry>& sheets, QWidget* parent)
{
    TSheetChoiceDialog dialog(fileName, sheets, parent);
    // Cancel, Escape or closing the window gives -1; otherwise the result is the current row.
    return dialog.exec() == QDialog::Accepted ? dialog.Chosen() : -1;
}
