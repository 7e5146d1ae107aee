/*
 * Edits the constant parameters as a two-column list of names and values, converting to and from
 * text made of "name=value" lines. SetText fills the list and Text reads it back, so a caller's
 * text round-trips through the rows. Rows are added and changed through PutRow, which removes
 * another row of the same name. Entries come from the TfrmEditPostParam dialog, which refuses
 * names already used by other rows. Loading and saving a file go through the same text, and the
 * encoding of the last loaded file is kept for saving.
 */
#include "constant_params_dialog.h"

#include "dialog_buttons.h"
#include "file_dialogs.h"
#include "form_placement.h"
#include "message_service.h"
#include "domain/files/localization.h"
#include "domain/files/program_options.h"
#include "domain/params/param_list_files.h"
#include "workspace/tavka_workspace.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Loading and saving share this request, so both file dialogs offer the same filter and extension.
TFileDialogRequest ConstantListRequest()
{
    TFileDialogRequest request;
    request.DefaultExt = QStringLiteral("txt");
    request.Filter = _("Постоянные параметры|*.txt");
    return request;
}

} // namespace

TfrmConstantParams::TfrmConstantParams(TTavkaWorkspace& workspace, const QString& text, QWidget* parent)
    : QDialog(parent)
    , FWorkspace(workspace)
{
    setObjectName(QStringLiteral("frmConstantParams"));
    setWindowTitle(_("Постоянные параметры"));
    auto* layout = new QVBoxLayout(this);
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("tbConstantParams"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(toolbar);
    FList = new QTreeWidget(this);
    FList->setObjectName(QStringLiteral("lstParams"));
    FList->setAccessibleName(_("Постоянные параметры"));
    FList->setHeaderLabels({_("Название"), _("Значение")});
    FList->setRootIsDecorated(false);
    FList->setUniformRowHeights(true);
    FList->setContextMenuPolicy(Qt::ActionsContextMenu);
    FList->header()->setStretchLastSection(true);
    FList->setColumnWidth(0, 200);
    layout->addWidget(FList, 1);

    // Each action goes both on the toolbar and on the list. The list's ActionsContextMenu policy
    // shows its actions as its right-click menu.
    auto addAction = [this, toolbar](const QString& caption, const char* name, void (TfrmConstantParams::*slot)()) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
        toolbar->addAction(action);
        FList->addAction(action);
        return action;
    };
    addAction(_("Добавить параметр"), "ActionAdd", &TfrmConstantParams::AddParam);
    addAction(_("Удалить параметр"), "ActionDelete", &TfrmConstantParams::DeleteCurrent)->setShortcut(QKeySequence::Delete);
    toolbar->addSeparator();
    addAction(_("Загрузить из файла"), "ActionLoad", &TfrmConstantParams::LoadFromFile);
    addAction(_("Сохранить в файл"), "ActionSave", &TfrmConstantParams::SaveToFile);
    connect(FList, &QTreeWidget::itemDoubleClicked, this, &TfrmConstantParams::EditCurrent);

    AddDialogButtons(this, layout);

    resize(640, 420);
    // The text is shown before the saved placement is applied. The placement comes after resize,
    // so a stored size and stored column widths override the defaults.
    SetText(text);
    LoadFormPlacement(this, {{QStringLiteral("lstParams"), FList->header()}},
                      workspace.OptionProgram().GetFormFileSettings());
}

TfrmConstantParams::~TfrmConstantParams()
{
    SaveFormPlacement(this, {{QStringLiteral("lstParams"), FList->header()}},
                      FWorkspace.OptionProgram().GetFormFileSettings());
}

bool TfrmConstantParams::ShowConstantParams(TTavkaWorkspace& workspace, QString& text, QWidget* parent)
{
    TfrmConstantParams dialog(workspace, text, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.Text();
    return true;
}

// Every row becomes "name=value" ended by CRLF, in list order. An empty list gives an empty
// string.
QString TfrmConstantParams::Text() const
{
    QString text;
    for (int i = 0; i < FList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = FList->topLevelItem(i);
        text += row->text(0) + u'=' + row->text(1) + QStringLiteral("\r\n");
    }
    return text;
}

void TfrmConstantParams::SetText(const QString& text)
{
    FList->clear();
    // CRLF and lone CR are both turned into LF before splitting, so text with either line ending
    // reads alike.
    const QStringList lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').split(u'\n');
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        const qsizetype equals = line.indexOf(u'=');
        // Only the first '=' splits, so "a=1=2" gives name "a" with value "1=2". A line without
        // '=' makes a row with an empty name and an empty value. PutRow's comparison keeps letter
        // case, so rows "A" and "a" read here both stay.
        PutRow(equals < 0 ? QString() : line.left(equals), equals < 0 ? QString() : line.mid(equals + 1));
    }
}

QStringList TfrmConstantParams::NamesBesides(int row) const
{
    QStringList names;
    for (int i = 0; i < FList->topLevelItemCount(); ++i) {
        if (i != row)
            names.append(FList->topLevelItem(i)->text(0));
    }
    return names;
}

// A row for the name: a list read from text keeps the last of two rows of
// one name (the entry dialog never lets a name be taken twice).
void TfrmConstantParams::PutRow(const QString& name, const QString& value, int row)
{
    // A matching row at another index is deleted. When it sits before the edited row, that row
    // moves up by one. E.g. with rows a, b, c and row 2 renamed to "a", row 0 goes and row becomes
    // 1.
    for (int i = 0; i < FList->topLevelItemCount(); ++i) {
        if (i != row && FList->topLevelItem(i)->text(0) == name) {
            delete FList->takeTopLevelItem(i);
            if (row > i)
                --row;
            break;
        }
    }
    // A row of -1 appends a new item; otherwise the existing item is rewritten in place. Either
    // way the result becomes current.
    QTreeWidgetItem* item = row >= 0 ? FList->topLevelItem(row) : new QTreeWidgetItem(FList);
    item->setText(0, name);
    item->setText(1, value);
    FList->setCurrentItem(item);
}

void TfrmConstantParams::AddParam()
{
    QString name;
    QString value;
    // A new entry is checked against every existing name.
    if (TfrmEditPostParam::EditParam(name, value, true, NamesBesides(-1), this))
        PutRow(name, value);
}

void TfrmConstantParams::EditCurrent()
{
    QTreeWidgetItem* item = FList->currentItem();
    if (!item)
        return;
    QString name = item->text(0);
    QString value = item->text(1);
    const int row = FList->indexOfTopLevelItem(item);
    // The row's own name is left out of the taken names, so keeping it passes the check.
    if (TfrmEditPostParam::EditParam(name, value, false, NamesBesides(row), this))
        PutRow(name, value, row);
}

void TfrmConstantParams::DeleteCurrent()
{
    QTreeWidgetItem* item = FList->currentItem();
    if (!item)
        return;
    if (TDialogs::MsgDlgYesNo(_("Вы действительно хотите удалить параметр %s?", {item->text(0)})))
        delete item;
}

void TfrmConstantParams::LoadFromFile()
{
    const QString file = ChooseFileName(ConstantListRequest(), false, this);
    if (file.isEmpty())
        return;
    TConstantListText content;
    QString error;
    if (!ReadConstantListFile(file, content, &error)) {
        TDialogs::ErrBox(_("Не удалось прочитать файл %s: %s", {file, error}));
        return;
    }
    // The file's encoding is kept so that SaveToFile writes back in it. Until a file is loaded,
    // FFileEncoding keeps its initial value.
    FFileEncoding = content.Encoding;
    SetText(content.Text);
}

void TfrmConstantParams::SaveToFile()
{
    const QString file = ChooseFileName(ConstantListRequest(), true, this);
    if (file.isEmpty())
        return;
    QString error;
    // A failed write only reports the error, and the list is left as it was.
    if (!WriteConstantListFile(file, {Text(), static_cast<TTextEncoding>(FFileEncoding)}, &error))
        TDialogs::ErrBox(_("Не удалось сохранить файл %s: %s", {file, error}));
}

// ---- the entry dialog -----------------------------------------------------------

TfrmEditPostParam::TfrmEditPostParam(const QString& name, const QString& value, bool isNewRecord,
                                     const QStringList& takenNames, QWidget* parent)
    : QDialog(parent)
    , FNew(isNewRecord)
    , FTakenNames(takenNames)
{
    setObjectName(QStringLiteral("frmEditPostParam"));
    setWindowTitle(_("Постоянный параметр"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    FName = new QLineEdit(name, this);
    FName->setObjectName(QStringLiteral("edName"));
    FName->setMinimumWidth(320);
    FValue = new QLineEdit(value, this);
    FValue->setObjectName(QStringLiteral("edValue"));
    form->addRow(_("Наименование параметра"), FName);
    form->addRow(_("Значение параметра"), FValue);
    layout->addLayout(form);
    QPushButton* ok = AddDialogButtons(this, layout).Ok;
    ok->setDefault(false); // Enter walks through the fields first
    // The dialog keeps the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Enter moves on to the next control.
    connect(FName, &QLineEdit::returnPressed, FValue, qOverload<>(&QWidget::setFocus));
    connect(FValue, &QLineEdit::returnPressed, ok, qOverload<>(&QWidget::setFocus));
}

void TfrmEditPostParam::accept()
{
    // An empty name or value is refused only for a new record, so an edited row may be emptied.
    if (FNew && FName->text().trimmed().isEmpty()) {
        TDialogs::ErrBox(_("Введите наименование параметра"));
        return;
    }
    if (FNew && FValue->text().trimmed().isEmpty()) {
        TDialogs::ErrBox(_("Введите значение параметра"));
        return;
    }
    // Taking another row's name would overwrite that row.
    if (FTakenNames.contains(FName->text(), Qt::CaseInsensitive)) {
        TDialogs::ErrBox(_("Параметр с таким именем уже существует"));
        FName->setFocus();
        FName->selectAll();
        return;
    }
    QDialog::accept();
}

bool TfrmEditPostParam::EditParam(QString& name, QString& value, bool isNewRecord, const QStringList& takenNames,
                                  QWidget* parent)
{
    // On cancel, name and value are left as passed in. On OK they take the fields' text,
    // untrimmed.
    TfrmEditPostParam dialog(name, value, isNewRecord, takenNames, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.FName->text();
    value = dialog.FValue->text();
    return true;
}
