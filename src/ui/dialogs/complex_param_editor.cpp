// "Редактирование составного параметра": the editor of one complex parameter and the grid of members both dialogs show.
#include "complex_param_editor.h"


#include "dialog_buttons.h"
#include "form_placement.h"
#include "message_service.h"
#include "param_preview.h"
#include "domain/files/localization.h"
#include "domain/common/system_locale.h"
#include "domain/params/fixed_param.h"
#include "domain/files/program_options.h"
#include "domain/params/complex_param.h"
#include "domain/params/param_list.h"
#include "domain/table/data_table.h"
#include "workspace/tavka_workspace.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>


namespace {

// The longest member a value can hold.
constexpr int kMaxMemberLength = 10000;

// Only the length column is edited, and only digits go into it.
class TLengthDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Builds the editor for one cell. Every member row is flagged editable, but only the length
    // column (column 1) gets an editor. There, the default line edit limits typing to at most five
    // digits. Five digits still allow values up to 99999, and an empty text also passes, so
    // accept() checks the real range up to kMaxMemberLength.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Column 0 holds the member's name. Returning nullptr there means no editor opens, even on
        // a double click.
        if (index.column() != 1)
            return nullptr;
        // qobject_cast yields nullptr when the default editor is not a line edit. In that case no
        // validator is set and the editor is returned unchanged.
        auto* editor = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
        if (editor) {
            // The validator is parented to the editor, so it is destroyed together with it.
            editor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), editor));
            editor->setAccessibleName(_("Длина"));
        }
        return editor;
    }
};

} // namespace

// Both the list dialog and the editor use this grid. The object name doubles as the key under
// which the header layout is saved, for example "lstParams" in the editor. The name column
// stretches, and the length column stays at a fixed 70 pixels.
QTreeWidget* ComplexMemberGrid(QWidget* parent, const char* name)
{
    auto* grid = new QTreeWidget(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setHeaderLabels({_("Название"), _("Длина")});
    grid->setRootIsDecorated(false);
    grid->setUniformRowHeights(true);
    grid->setAllColumnsShowFocus(true);
    grid->header()->setStretchLastSection(false);
    grid->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    grid->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    grid->header()->resizeSection(1, 70);
    return grid;
}

// ---- the editor ----------------------------------------------------------------

TfrmEditComplParam::TfrmEditComplParam(TTavkaWorkspace& workspace, const TComplexParam* param, TNameCheck nameInUse,
                                       QWidget* parent)
    : QDialog(parent)
    , FWorkspace(workspace)
    , FIsNew(param == nullptr)
    , FNameInUse(std::move(nameInUse))
{
    setObjectName(QStringLiteral("frmEditComplParam"));
    setWindowTitle(_("Редактирование составного параметра"));
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    // Stretch factor 1 gives the picking columns all the extra height, while the preview and the
    // buttons keep their own size.
    layout->addLayout(columns, 1);

    auto* allBox = new QGroupBox(_("Все параметры"), this);
    auto* allLayout = new QVBoxLayout(allBox);
    FAll = new QListWidget(allBox);
    FAll->setObjectName(QStringLiteral("lbListParam"));
    FAll->setAccessibleName(_("Все параметры"));
    FAll->setSelectionMode(QAbstractItemView::ExtendedSelection);
    allLayout->addWidget(FAll);
    // "Все параметры" gets stretch 2 against 3 for the right column, so it takes two fifths of any
    // extra width.
    columns->addWidget(allBox, 2);

    auto* moves = new QVBoxLayout;
    // Each move button sits in the middle column and calls a member slot. The button is returned
    // so that RefreshState can enable or disable it later.
    auto button = [this, moves](const char* name, QStyle::StandardPixmap icon, const QString& hint,
                                void (TfrmEditComplParam::*slot)()) {
        QToolButton* tool = AddListToolButton(this, moves, name, icon, hint);
        tool->setIconSize(QSize(20, 20));
        connect(tool, &QToolButton::clicked, this, slot);
        return tool;
    };
    moves->addStretch(1);
    FRight = button("ActionMoveRight", QStyle::SP_ArrowRight, _("Добавить выбранные параметры"), &TfrmEditComplParam::MoveRight);
    FLeft = button("ActionMoveLeft", QStyle::SP_ArrowLeft, _("Убрать параметр"), &TfrmEditComplParam::MoveLeft);
    moves->addSpacing(12);
    FUp = button("ActionMoveUp", QStyle::SP_ArrowUp, _("Переместить выше (Ctrl+↑)"), &TfrmEditComplParam::MoveUp);
    FDown = button("ActionMoveDoun", QStyle::SP_ArrowDown, _("Переместить ниже (Ctrl+↓)"), &TfrmEditComplParam::MoveDown);
    moves->addStretch(1);
    columns->addLayout(moves);

    auto* right = new QVBoxLayout;
    auto* form = new QFormLayout;
    FName = new QLineEdit(this);
    FName->setObjectName(QStringLiteral("edName"));
    FAddChar = new QLineEdit(this);
    FAddChar->setObjectName(QStringLiteral("edAddChar"));
    // Only the first character is ever stored (see FillParam), so one character is all the field
    // accepts.
    FAddChar->setMaxLength(1);
    FAddChar->setMaximumWidth(40);
    FReplaceChar = new QLineEdit(this);
    FReplaceChar->setObjectName(QStringLiteral("edReplaceChar"));
    FReplaceChar->setMaxLength(1);
    FReplaceChar->setMaximumWidth(40);
    form->addRow(_("Название"), FName);
    form->addRow(_("Добавлять символ"), FAddChar);
    form->addRow(_("Заменять пробел на"), FReplaceChar);
    right->addLayout(form);
    FReplaceBad = new QCheckBox(_("Заменять служебные символы на знак подчеркивания"), this);
    FReplaceBad->setObjectName(QStringLiteral("chbReplaceBadChar"));
    FChangedSize = new QCheckBox(_("Переменной длины"), this);
    FChangedSize->setObjectName(QStringLiteral("chbChangedSize"));
    right->addWidget(FReplaceBad);
    right->addWidget(FChangedSize);
    FMembers = ComplexMemberGrid(this, "lstParams");
    FMembers->setAccessibleName(_("Составляющие параметры"));
    // The delegate is parented to the grid and lives as long as it.
    FMembers->setItemDelegate(new TLengthDelegate(FMembers));
    // The filter lets the member grid handle Ctrl+Up, Ctrl+Down and Ctrl+Delete (see eventFilter).
    FMembers->installEventFilter(this);
    right->addWidget(FMembers, 1);
    columns->addLayout(right, 3);

    FPreview = new QLabel(this);
    FPreview->setObjectName(QStringLiteral("lblPreview"));
    // Plain text, so parameter values containing markup-like characters are shown exactly as they
    // are.
    FPreview->setTextFormat(Qt::PlainText);
    FPreview->setWordWrap(true);
    FPreview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(FPreview);
    AddDialogButtons(this, layout);

    // "Все параметры": every parameter, then the print date; those already
    // members of an existing parameter are left out.
    const TParamList& params = workspace.Params();
    // Stored member lines have the form "name=length", as MemberLines writes them.
    // ComplexMemberName gives the name part, which is compared against the list entries below.
    QStringList members;
    if (param) {
        for (const QString& line : param->ParamList())
            members.append(ComplexMemberName(line));
    }
    for (int i = 0; i < params.Count(); ++i) {
        if (!members.contains(params.Item(i)->Name()))
            FAll->addItem(params.Item(i)->Name());
    }
    // The print date is offered like a parameter, unless it is already a member.
    if (!members.contains(_("Дата печати")))
        FAll->addItem(_("Дата печати"));

    if (param) {
        FName->setText(param->Name());
        // A null character is shown as an empty field. FillParam turns an empty field back into
        // its default.
        FAddChar->setText(param->AddChar.isNull() ? QString() : QString(param->AddChar));
        FReplaceChar->setText(param->ReplaceChar.isNull() ? QString() : QString(param->ReplaceChar));
        FReplaceBad->setChecked(param->IsReplaceBadChar);
        FChangedSize->setChecked(param->IsChangedSize);
        for (const QString& line : param->ParamList())
            AddMemberLine(FMembers->topLevelItemCount(), ComplexMemberName(line), ComplexMemberLength(line));
        if (FMembers->topLevelItemCount() > 0)
            FMembers->setCurrentItem(FMembers->topLevelItem(0), 1);
    } else {
        // A new parameter starts with the same defaults that FillParam uses for empty fields.
        FAddChar->setText(QStringLiteral("0"));
        FReplaceChar->setText(QStringLiteral("_"));
    }

    for (QLineEdit* edit : {FName, FAddChar, FReplaceChar})
        connect(edit, &QLineEdit::textChanged, this, &TfrmEditComplParam::RefreshState);
    for (QCheckBox* box : {FReplaceBad, FChangedSize})
        connect(box, &QCheckBox::toggled, this, &TfrmEditComplParam::RefreshState);
    // itemChanged also fires after a length is edited, so the preview follows every edit.
    connect(FMembers, &QTreeWidget::itemChanged, this, &TfrmEditComplParam::RefreshState);
    connect(FMembers, &QTreeWidget::currentItemChanged, this, &TfrmEditComplParam::RefreshState);
    // A double click selects the item first, and MoveRight then moves the selection.
    connect(FAll, &QListWidget::itemDoubleClicked, this, &TfrmEditComplParam::MoveRight);

    // This size applies only until LoadFormPlacement restores a saved geometry.
    resize(780, 460);
    // Called once before any signal fires, so the buttons and the preview match the loaded
    // parameter from the start.
    RefreshState();
    LoadFormPlacement(this, {{QStringLiteral("lstParams"), FMembers->header()}},
                      workspace.OptionProgram().GetFormFileSettings());
}

TfrmEditComplParam::~TfrmEditComplParam()
{
    // The placement is stored under the same header key as the one loaded in the constructor.
    SaveFormPlacement(this, {{QStringLiteral("lstParams"), FMembers->header()}},
                      FWorkspace.OptionProgram().GetFormFileSettings());
}

bool TfrmEditComplParam::EditParam(TTavkaWorkspace& workspace, std::unique_ptr<TComplexParam>& param, bool isNew,
                                   TNameCheck nameInUse, QWidget* parent)
{
    // For an existing parameter, param must hold an object, because its fields fill the editor.
    TfrmEditComplParam dialog(workspace, isNew ? nullptr : param.get(), std::move(nameInUse), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // A new object is created only after OK, so Cancel leaves param empty.
    if (isNew)
        param = std::make_unique<TComplexParam>();
    // An existing parameter is overwritten in place, its member list included.
    dialog.FillParam(*param);
    return true;
}

void TfrmEditComplParam::AddMemberLine(int at, const QString& name, const QString& length)
{
    auto* item = new QTreeWidgetItem({name, length});
    // The editable flag is needed for the delegate to be asked for an editor. It then restricts
    // editing to the length column.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    FMembers->insertTopLevelItem(at, item);
}

QStringList TfrmEditComplParam::MemberLines() const
{
    QStringList lines;
    for (int i = 0; i < FMembers->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = FMembers->topLevelItem(i);
        // One line per row, in grid order. For example, the name "Код" with the length "5" gives
        // "Код=5".
        lines.append(item->text(0) + u'=' + item->text(1));
    }
    return lines;
}

void TfrmEditComplParam::FillParam(TComplexParam& param) const
{
    // The fallbacks make sure at(0) below never reads an empty string.
    const QString addChar = FAddChar->text().isEmpty() ? QStringLiteral("0") : FAddChar->text();
    const QString replaceChar = FReplaceChar->text().isEmpty() ? QStringLiteral("_") : FReplaceChar->text();
    param.SetName(FName->text());
    param.AddChar = addChar.at(0);
    param.ReplaceChar = replaceChar.at(0);
    param.IsReplaceBadChar = FReplaceBad->isChecked();
    param.IsChangedSize = FChangedSize->isChecked();
    // The whole member list is replaced, not merged with the old one.
    param.ParamList() = MemberLines();
}

void TfrmEditComplParam::accept()
{
    // Name clashes are checked only for new parameters, and only when a check was given. The list
    // dialog passes none when editing an existing parameter.
    if (FIsNew && FNameInUse && FNameInUse(FName->text())) {
        TDialogs::ErrBox(_("Параметр с таким именем уже существует"));
        FName->setFocus();
        return;
    }
    // A name made only of spaces counts as empty.
    if (FName->text().trimmed().isEmpty()) {
        TDialogs::ErrBox(_("Введите название составного параметра"));
        FName->setFocus();
        return;
    }
    if (FMembers->topLevelItemCount() == 0) {
        TDialogs::ErrBox(_("Выберите составляющие параметры"));
        FMembers->setFocus();
        return;
    }
    // Without a length no value could be composed: said now, not at print time.
    for (int i = 0; i < FMembers->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = FMembers->topLevelItem(i);
        bool number = false;
        const int length = item->text(1).toInt(&number);
        // An empty cell fails toInt, so it is refused like "-1" or "12000". "0" passes.
        if (!number || length < 0 || length > kMaxMemberLength) {
            TDialogs::ErrBox(_("Укажите длину параметра %s: целое число от 0 до %d", {item->text(0), kMaxMemberLength}));
            FMembers->setFocus();
            FMembers->setCurrentItem(item, 1);
            // The editor opens on the faulty cell, so the person can correct it at once.
            FMembers->editItem(item, 1);
            return;
        }
    }
    QDialog::accept();
}

int TfrmEditComplParam::LongestValue(const QString& name) const
{
    // A member starts as long as the longest value it has in the table: no
    // value is cut before the person decides so.
    if (IsPrintDateName(name))
        return static_cast<int>(TSystemLocale::ShortDate(QDate::currentDate()).size());
    const TParamTag* param = FWorkspace.Params().ParamByName(name);
    // A name not found among the parameters gets the minimum length of 1.
    if (!param)
        return 1;
    // Starting at 1 gives a member whose values are all empty a length of 1, not 0. For example,
    // the values "A", "ABC" and "" give 3.
    qsizetype longest = 1;
    const int records = FWorkspace.Table().RecordCount();
    // Every record of the table is scanned once per call.
    for (int record = 0; record < records; ++record)
        longest = std::max(longest, param->GetValues(record).size());
    // The result is capped at kMaxMemberLength, so accept() never refuses a length computed here.
    return static_cast<int>(std::min<qsizetype>(longest, kMaxMemberLength));
}

void TfrmEditComplParam::MoveRight()
{
    QList<int> rows;
    for (const QListWidgetItem* item : FAll->selectedItems())
        rows.append(FAll->row(item));
    if (rows.isEmpty())
        return;
    // Descending rows keep takeItem from shifting rows that are still to be handled. They also
    // keep the list order, because each member is inserted at 0. For example, selected rows 1 and
    // 3 insert 3 first and then 1, so the members start with 1 and then 3.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    const TParamList& params = FWorkspace.Params();
    for (int row : rows) {
        const QString name = FAll->item(row)->text();
        AddMemberLine(0, name, QString::number(LongestValue(name)));
        const TParamTag* param = params.ParamByName(name);
        // Constants, the print date and unknown names stay in the list, so they can be added
        // again.
        if (param && param->TypeParam() != tpConstant)
            delete FAll->takeItem(row);
    }
    FAll->clearSelection();
    // Row 0 now holds the first selected parameter.
    FMembers->setCurrentItem(FMembers->topLevelItem(0), 1);
    RefreshState();
}

void TfrmEditComplParam::MoveLeft()
{
    QTreeWidgetItem* item = FMembers->currentItem();
    if (!item)
        return;
    const QString name = item->text(0);
    // The name goes back at the end of the list, not at its old place. It is not added a second
    // time if it is still listed, as constants and the print date are.
    if (FAll->findItems(name, Qt::MatchExactly).isEmpty())
        FAll->addItem(name);
    // Deleting the item also removes it from the grid.
    delete item;
    RefreshState();
}

void TfrmEditComplParam::MoveUp()
{
    if (!CanMoveUp())
        return;
    // CanMoveUp guarantees a current item at row 1 or below, so row - 1 is valid.
    const int row = FMembers->indexOfTopLevelItem(FMembers->currentItem());
    QTreeWidgetItem* item = FMembers->takeTopLevelItem(row);
    FMembers->insertTopLevelItem(row - 1, item);
    FMembers->setCurrentItem(item, 1);
    RefreshState();
}

void TfrmEditComplParam::MoveDown()
{
    if (!CanMoveDown())
        return;
    const int row = FMembers->indexOfTopLevelItem(FMembers->currentItem());
    QTreeWidgetItem* item = FMembers->takeTopLevelItem(row);
    // CanMoveDown guarantees row + 1 is at most the last row.
    FMembers->insertTopLevelItem(row + 1, item);
    FMembers->setCurrentItem(item, 1);
    RefreshState();
}

bool TfrmEditComplParam::CanMoveLeft() const
{
    // Only checks that the grid has rows. MoveLeft itself returns when nothing is current.
    return FMembers->topLevelItemCount() > 0;
}

bool TfrmEditComplParam::CanMoveUp() const
{
    // indexOfTopLevelItem returns -1 when nothing is current, so the result is false.
    const int row = FMembers->indexOfTopLevelItem(FMembers->currentItem());
    return FMembers->topLevelItemCount() > 0 && row > 0;
}

bool TfrmEditComplParam::CanMoveDown() const
{
    const int row = FMembers->indexOfTopLevelItem(FMembers->currentItem());
    // With 3 rows and the current row 2, 2 < 2 is false, so the last row cannot move down.
    return FMembers->topLevelItemCount() > 0 && row >= 0 && row < FMembers->topLevelItemCount() - 1;
}

QString TfrmEditComplParam::PreviewText() const
{
    return FPreview->text();
}

void TfrmEditComplParam::RefreshState()
{
    FLeft->setEnabled(CanMoveLeft());
    FUp->setEnabled(CanMoveUp());
    FDown->setEnabled(CanMoveDown());
    // With no members there is nothing to edit. With members, any key typed starts editing the
    // current cell.
    FMembers->setEditTriggers(FMembers->topLevelItemCount() > 0
                                  ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                        QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                                  : QAbstractItemView::NoEditTriggers);

    // The code as it would print: its full length, and its value for the
    // record focused in the data window.
    TComplexParam trial;
    // The preview uses a throwaway parameter built from the fields. The parameter being edited is
    // not touched before OK.
    FillParam(trial);
    // The owner lets the trial look up its members' values in the program's list.
    trial.SetOwner(&FWorkspace.Params());
    QString text;
    if (FMembers->topLevelItemCount() > 0) {
        // The length is empty when some member has no usable length. The code then reports "not
        // all have a length" unless the length is variable.
        const std::optional<int> length = trial.TryFullLength();
        if (trial.IsChangedSize)
            text = _("Длина кода: переменная");
        else if (length)
            text = _("Длина кода: %d", {*length});
        else
            text = _("Длина кода: не у всех составляющих указана длина");
        const int record = FWorkspace.FocusedRecord();
        // The value is shown only for a focused record within the data rows, and only when the
        // code length is known or variable. The record number is shown counting from 1.
        if (record >= 0 && record < FWorkspace.Params().GetDataRowCount() && (length || trial.IsChangedSize))
            text += u'\n' + _("Для выбранной записи (%d): «%s»", {record + 1, PreviewValue(trial, record)});
    }
    FPreview->setText(text);
}

bool TfrmEditComplParam::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FMembers && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys without Ctrl go on to the grid, where any key starts editing the length.
        if (key->modifiers() & Qt::ControlModifier) {
            switch (key->key()) {
            case Qt::Key_Up:
                MoveUp();
                return true;
            case Qt::Key_Down:
                MoveDown();
                return true;
            case Qt::Key_Delete:
                // Ctrl+Delete is consumed even when there is nothing to remove, so it never
                // reaches the grid.
                if (CanMoveLeft())
                    MoveLeft();
                return true;
            default:
                break;
            }
        }
    }
    // Every other event goes to the base class.
    return QDialog::eventFilter(watched, event);
}
