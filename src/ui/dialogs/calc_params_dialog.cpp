/*
 * Edits the workspace's calculated parameters in two dialogs. TfrmCalcParams works on a private
 * list of copies (FWorking): adding, editing, deleting, loading and saving touch only the copies
 * until OK hands them to the workspace through ApplyCalcParams, and Cancel drops them. Each grid
 * row shows the copy at the same index, so every change to the list changes the grid in step.
 * TfrmEditCalcparam edits one parameter's name, condition and two values. It shows live how the
 * condition is read and what it gives for the focused data record, offers a list of completions on
 * Ctrl+Space, and writes the fields back only when accepted.
 */
#include "calc_params_dialog.h"

#include "dialog_buttons.h"
#include "file_dialogs.h"
#include "form_placement.h"
#include "param_list_file_actions.h"
#include "message_service.h"
#include "param_preview.h"
#include "domain/files/localization.h"
#include "domain/files/program_options.h"
#include "domain/params/calc_param.h"
#include "domain/params/param_list.h"
#include "domain/params/param_list_files.h"
#include "domain/params/param_text.h"
#include "workspace/tavka_workspace.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Column indexes in the same order as the header labels.
enum TCalcColumn { clName, clCondition, clTrue, clFalse, clValue };

// The same request serves both loading and saving; the filter is "caption|pattern".
TFileDialogRequest CalcListRequest()
{
    TFileDialogRequest request;
    request.DefaultExt = QStringLiteral("xml");
    request.Filter = _("Вычисляемые параметры|*.xml");
    return request;
}

} // namespace

// ---- the list ----------------------------------------------------------------

TfrmCalcParams::TfrmCalcParams(TTavkaWorkspace& workspace, QWidget* parent)
    : QDialog(parent)
    , FWorkspace(workspace)
    , FWorking(std::make_unique<TCalcParamList>(&workspace.Params()))
{
    setObjectName(QStringLiteral("frmCalcParams"));
    setWindowTitle(_("Вычисляемые параметры"));
    // Each entry of CalculateList is cast to TCalcParam and copied, so the workspace's own
    // parameters stay untouched while the dialog is open.
    for (TParamTag* param : workspace.Params().CalculateList()) {
        auto copy = std::make_unique<TCalcParam>();
        copy->CopyProperty(*static_cast<TCalcParam*>(param));
        FWorking->Items().push_back(std::move(copy));
    }

    auto* layout = new QVBoxLayout(this);
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("tbCalcParams"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(toolbar);

    FGrid = new QTreeWidget(this);
    FGrid->setObjectName(QStringLiteral("DataView"));
    FGrid->setAccessibleName(_("Вычисляемые параметры"));
    FGrid->setHeaderLabels({_("Название"), _("Условие"), _("Если истина"), _("Если ложь"), _("Для выбранной записи")});
    FGrid->headerItem()->setToolTip(clValue, _("Значение для записи, выбранной в окне данных"));
    FGrid->setRootIsDecorated(false);
    FGrid->setUniformRowHeights(true);
    FGrid->setAllColumnsShowFocus(true);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every action is added to the grid and so appears in its right-click menu. Only some also go
    // on the toolbar; Edit is reached by menu, F2 or double-click.
    FGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    FGrid->header()->setStretchLastSection(false);
    FGrid->header()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(FGrid, 1);

    auto addAction = [this](const QString& caption, const QString& hint, const char* name, void (TfrmCalcParams::*slot)()) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint);
        connect(action, &QAction::triggered, this, slot);
        FGrid->addAction(action);
        return action;
    };
    toolbar->addAction(addAction(_("Добавить параметр"), _("Добавить вычисляемый параметр"), "ActionAddParam",
                                 &TfrmCalcParams::AddParam));
    QAction* edit = addAction(_("Редактировать"), _("Редактировать параметр"), "ActionEditParam", &TfrmCalcParams::EditParam);
    edit->setShortcut(Qt::Key_F2);
    // F2 and Delete act only while the grid has focus, so Delete typed elsewhere is not taken as a
    // removal.
    edit->setShortcutContext(Qt::WidgetShortcut);
    QAction* remove = addAction(_("Удалить параметр"), _("Удалить вычисляемый параметр"), "ActionDelParam",
                                &TfrmCalcParams::DeleteParam);
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WidgetShortcut);
    toolbar->addAction(remove);
    toolbar->addSeparator();
    toolbar->addAction(addAction(_("Загрузить параметры"), _("Загрузить параметры из файла"), "ActionLoadParam",
                                 &TfrmCalcParams::LoadParams));
    toolbar->addAction(addAction(_("Сохранить параметры"), _("Сохранить параметры в файл"), "ActionSaveParam",
                                 &TfrmCalcParams::SaveParams));
    connect(FGrid, &QTreeWidget::itemDoubleClicked, this, &TfrmCalcParams::EditParam);
    AddDialogButtons(this, layout);

    resize(760, 420);
    // Fills the grid and selects the first row. Column widths are restored under the key
    // "DataView", which the destructor saves again.
    Refill(0);
    LoadFormPlacement(this, {{QStringLiteral("DataView"), FGrid->header()}}, workspace.OptionProgram().GetFormFileSettings());
}

TfrmCalcParams::~TfrmCalcParams()
{
    SaveFormPlacement(this, {{QStringLiteral("DataView"), FGrid->header()}}, FWorkspace.OptionProgram().GetFormFileSettings());
}

bool TfrmCalcParams::ShowCalcParamReference(TTavkaWorkspace& workspace, QWidget* parent)
{
    TfrmCalcParams dialog(workspace, parent);
    // True only when the person pressed OK.
    return dialog.exec() == QDialog::Accepted;
}

void TfrmCalcParams::Refill(int current)
{
    // Rebuilds the grid from the copies. The wanted row is clamped: asking for row 7 with 3 rows
    // selects row 2, and with no rows nothing is selected.
    FGrid->clear();
    for (size_t i = 0; i < FWorking->Items().size(); ++i) {
        // The item must exist before ShowRow, which looks the row up by its index.
        new QTreeWidgetItem(FGrid);
        ShowRow(static_cast<int>(i));
    }
    if (FGrid->topLevelItemCount() > 0)
        FGrid->setCurrentItem(FGrid->topLevelItem(std::clamp(current, 0, FGrid->topLevelItemCount() - 1)));
}

void TfrmCalcParams::ShowRow(int row)
{
    const TCalcParam& param = *FWorking->Items()[static_cast<size_t>(row)];
    QTreeWidgetItem* item = FGrid->topLevelItem(row);
    item->setText(clName, param.Name());
    item->setText(clCondition, param.Condition());
    item->setText(clTrue, param.TrueValue());
    item->setText(clFalse, param.FalseValue());
    // The last column previews the value for the record focused in the data window.
    item->setText(clValue, PreviewValue(param, FWorkspace.FocusedRecord()));
}

// A name clashes with any non-calculated parameter of the workspace or with any working copy
// except the one in `except`. Calculated parameters of the workspace are skipped because the
// copies stand for them.
bool TfrmCalcParams::NameInUse(const QString& name, const TCalcParam* except) const
{
    const TParamList& params = FWorkspace.Params();
    for (int i = 0; i < params.Count(); ++i) {
        const TParamTag* param = params.Item(i);
        if (param->TypeParam() != tpCalculate && SameParamName(param->Name(), name))
            return true;
    }
    return std::any_of(FWorking->Items().begin(), FWorking->Items().end(), [&](const auto& param) {
        return param.get() != except && SameParamName(param->Name(), name);
    });
}

void TfrmCalcParams::AddParam()
{
    auto param = std::make_unique<TCalcParam>();
    param->SetOwner(&FWorkspace.Params());
    // Only a new parameter gets the duplicate check; nullptr means no copy is excluded.
    if (!TfrmEditCalcparam::EditParam(FWorkspace, *param, true,
                                      [this](const QString& name) { return NameInUse(name, nullptr); }, this))
        return;
    // The parameter joins the list only after OK; on Cancel the unique_ptr drops it.
    FWorking->Items().push_back(std::move(param));
    new QTreeWidgetItem(FGrid);
    ShowRow(FGrid->topLevelItemCount() - 1);
    FGrid->setCurrentItem(FGrid->topLevelItem(FGrid->topLevelItemCount() - 1));
}

void TfrmCalcParams::EditParam()
{
    const int row = FGrid->indexOfTopLevelItem(FGrid->currentItem());
    if (row < 0)
        return;
    TCalcParam& param = *FWorking->Items()[static_cast<size_t>(row)];
    // An edited parameter may take any name.
    if (TfrmEditCalcparam::EditParam(FWorkspace, param, false, {}, this))
        ShowRow(row);
}

void TfrmCalcParams::DeleteParam()
{
    const int row = FGrid->indexOfTopLevelItem(FGrid->currentItem());
    if (row < 0)
        return;
    auto& items = FWorking->Items();
    if (!TDialogs::MsgDlgYesNo(_("Вы действительно хотите удалить параметр %s?", {items[static_cast<size_t>(row)]->Name()})))
        return;
    // The copy and its row are removed at the same index, keeping the grid and the list in step.
    items.erase(items.begin() + row);
    delete FGrid->takeTopLevelItem(row);
}

void TfrmCalcParams::LoadParams()
{
    if (LoadParamListFile(*FWorking, CalcListRequest(),
                          [](const QString& file) { return _("Файл %s не содержит вычисляемых параметров", {file}); }, this))
        Refill(0);
}

void TfrmCalcParams::SaveParams()
{
    // Saves the working copies, including changes not yet applied with OK.
    SaveParamListFile(*FWorking, CalcListRequest(), this);
}

void TfrmCalcParams::accept()
{
    // The workspace receives the copies before they are cleared.
    FWorkspace.ApplyCalcParams(FWorking->Items());
    // The copies link to parameters that are gone now: none is shown again.
    FWorking->Items().clear();
    // The grid is emptied together with the list, so no row is left without its copy.
    FGrid->clear();
    QDialog::accept();
}

// ---- the editor ----------------------------------------------------------------

TfrmEditCalcparam::TfrmEditCalcparam(TTavkaWorkspace& workspace, const TCalcParam& param, bool isNew,
                                     TNameCheck nameInUse, QWidget* parent)
    : QDialog(parent)
    , FWorkspace(workspace)
    , FIsNew(isNew)
    , FNameInUse(std::move(nameInUse))
{
    setObjectName(QStringLiteral("frmEditCalcparam"));
    setWindowTitle(_("Редактирование вычисляемого параметра"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // Each field is a label and an edit in one grid row. The label is the edit's buddy, so its
    // mnemonic focuses the edit.
    auto field = [this, grid](int row, const QString& caption, const char* name, const QString& text) {
        auto* edit = new QLineEdit(text, this);
        edit->setObjectName(QString::fromLatin1(name));
        auto* label = new QLabel(caption, this);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        return edit;
    };
    FName = field(0, _("Наименование"), "edName", param.Name());
    FCondition = field(1, _("Условие"), "edCondition", param.Condition());
    // The reading of the condition sits in row 2, directly under the condition field.
    FUnderstood = new QLabel(this);
    FUnderstood->setObjectName(QStringLiteral("lblUnderstood"));
    FUnderstood->setTextFormat(Qt::RichText);
    FUnderstood->setWordWrap(true);
    FUnderstood->setMinimumHeight(fontMetrics().height() * 2);
    FUnderstood->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(FUnderstood, 2, 1);
    FTrue = field(3, _("Если истина"), "edTrueValue", param.TrueValue());
    FFalse = field(4, _("Если ложь"), "edFalseValue", param.FalseValue());
    // A "..." button in column 2 beside each value field fills it with a chosen file's name.
    for (QLineEdit* edit : {FTrue, FFalse}) {
        auto* browse = new QToolButton(this);
        browse->setObjectName(edit == FTrue ? QStringLiteral("btnTrueFile") : QStringLiteral("btnFalseFile"));
        browse->setText(QStringLiteral("..."));
        browse->setToolTip(_("Указать имя файла в качестве параметра"));
        browse->setAccessibleName(_("Указать имя файла в качестве параметра"));
        connect(browse, &QToolButton::clicked, this, [this, edit] { ChooseFile(edit); });
        grid->addWidget(browse, edit == FTrue ? 3 : 4, 2);
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    FRecord = new QLabel(this);
    FRecord->setObjectName(QStringLiteral("lblRecordValue"));
    // Plain text, so values taken from data are never read as markup.
    FRecord->setTextFormat(Qt::PlainText);
    FRecord->setWordWrap(true);
    layout->addWidget(FRecord);
    layout->addStretch(1);
    FHint = new QLabel(this);
    FHint->setObjectName(QStringLiteral("lblHint"));
    FHint->setFrameShape(QFrame::StyledPanel);
    FHint->setMinimumHeight(fontMetrics().height() + 6);
    layout->addWidget(FHint);
    AddDialogButtons(this, layout);

    // The completion list is a floating child outside the layout, hidden until ShowCompletion
    // sizes and places it.
    FParams = new QListWidget(this);
    FParams->setObjectName(QStringLiteral("lbParams"));
    FParams->setAccessibleName(_("Выбор параметра"));
    FParams->hide();
    FParams->resize(220, 120);
    // The filter handles Enter, Escape and the list losing focus.
    FParams->installEventFilter(this);
    connect(FParams, &QListWidget::itemActivated, this, &TfrmEditCalcparam::TakeCompletion);

    // The filter on the condition field gives the hint and the Ctrl+Space shortcut.
    FCondition->installEventFilter(this);
    for (QLineEdit* edit : {FCondition, FTrue, FFalse})
        connect(edit, &QLineEdit::textChanged, this, &TfrmEditCalcparam::RefreshUnderstanding);

    resize(620, 330);
    setMinimumSize(480, 330);
    // Fills the reading and the record value once for the starting texts.
    RefreshUnderstanding();
    LoadFormPlacement(this, {}, workspace.OptionProgram().GetFormFileSettings());
}

TfrmEditCalcparam::~TfrmEditCalcparam()
{
    SaveFormPlacement(this, {}, FWorkspace.OptionProgram().GetFormFileSettings());
}

bool TfrmEditCalcparam::EditParam(TTavkaWorkspace& workspace, TCalcParam& param, bool isNew, TNameCheck nameInUse,
                                  QWidget* parent)
{
    TfrmEditCalcparam dialog(workspace, param, isNew, std::move(nameInUse), parent);
    // On Cancel the parameter is left exactly as it was.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The name is stored as typed, untrimmed, although accept() tested its trimmed form.
    param.SetName(dialog.FName->text());
    param.SetCondition(dialog.FCondition->text());
    param.SetTrueValue(dialog.FTrue->text());
    param.SetFalseValue(dialog.FFalse->text());
    return true;
}

// Checks in this order: a non-blank name, then a non-blank condition, then, for a new parameter
// only, a name not already in use. The first failure shows its message, focuses that field and
// keeps the dialog open.
void TfrmEditCalcparam::accept()
{
    if (FName->text().trimmed().isEmpty()) {
        TDialogs::ErrBox(_("Введите наименование параметра"));
        FName->setFocus();
        return;
    }
    if (FCondition->text().trimmed().isEmpty()) {
        TDialogs::ErrBox(_("Введите условие"));
        FCondition->setFocus();
        return;
    }
    if (FIsNew && FNameInUse && FNameInUse(FName->text())) {
        TDialogs::ErrBox(_("Параметр с таким именем уже существует"));
        FName->setFocus();
        return;
    }
    QDialog::accept();
}

QString TfrmEditCalcparam::HintText() const
{
    return FHint->text();
}

QString TfrmEditCalcparam::UnderstoodText() const
{
    return FUnderstood->text();
}

QString TfrmEditCalcparam::RecordText() const
{
    return FRecord->text();
}

void TfrmEditCalcparam::ChooseFile(QLineEdit* field)
{
    // Only the file's name, without its folder, goes into the field; cancelling leaves the field
    // as it was.
    const QString file = QFileDialog::getOpenFileName(this, _("Указать имя файла в качестве параметра"), QString(),
                                                      QString(), nullptr, QFileDialog::DontUseNativeDialog);
    if (!file.isEmpty())
        field->setText(QFileInfo(file).fileName());
}

void TfrmEditCalcparam::RefreshUnderstanding()
{
    // A throwaway parameter is built from the current fields on every change, so the edited
    // parameter is never touched before OK.
    TCalcParam trial;
    trial.SetOwner(&FWorkspace.Params());
    trial.SetCondition(FCondition->text());
    trial.SetTrueValue(FTrue->text());
    trial.SetFalseValue(FFalse->text());
    const QString terms = DescribeCondition(trial);
    // An empty description clears the label.
    FUnderstood->setText(terms.isEmpty() ? QString() : _("Понято как: %s", {terms}));

    const int record = FWorkspace.FocusedRecord();
    // No value is shown when no record is focused, the focused index is past the data rows, or the
    // condition is blank.
    if (record < 0 || record >= FWorkspace.Params().GetDataRowCount() || FCondition->text().trimmed().isEmpty()) {
        FRecord->clear();
        return;
    }
    try {
        // Evaluation can throw TConvertError, which is caught below and shown instead of a value.
        // Records are numbered from 1 for the person, so record 0 shows as (1).
        const bool holds = trial.Conditions().Calc(record);
        FRecord->setText(holds ? _("Для выбранной записи (%d) условие выполняется: «%s»", {record + 1, trial.GetValues(record)})
                               : _("Для выбранной записи (%d) условие не выполняется: «%s»", {record + 1, trial.GetValues(record)}));
    } catch (const TConvertError& error) {
        FRecord->setText(_("Для выбранной записи (%d) значение не вычисляется: %s", {record + 1, error.Message()}));
    }
}

bool TfrmEditCalcparam::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FCondition) {
        // The hint shows only while the condition field has focus.
        if (event->type() == QEvent::FocusIn)
            FHint->setText(_("Ctrl + Пробел - Выбор параметра"));
        else if (event->type() == QEvent::FocusOut)
            FHint->clear();
        else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Space && (key->modifiers() & Qt::ControlModifier)) {
                ShowCompletion();
                // Ctrl+Space is consumed, so no space is typed into the condition.
                return true;
            }
        }
    } else if (watched == FParams) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Return and Enter take the chosen entry and are consumed, so they go no further than
            // this filter.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                TakeCompletion();
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                HideCompletion();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && FParams->isVisible()) {
            HideCompletion();
        }
    }
    // All other events go through the normal handling.
    return QDialog::eventFilter(watched, event);
}

void TfrmEditCalcparam::ShowCompletion()
{
    // The mode of the offer is kept so that TakeCompletion inserts the entry the way it was
    // offered.
    const TConditionCompletion offer = CompleteCondition(FCondition->text(), FWorkspace.Params());
    FMode = offer.Mode;
    FParams->clear();
    FParams->addItems(offer.Entries);
    // With nothing to offer, the list stays hidden.
    if (offer.Entries.isEmpty()) {
        FParams->hide();
        return;
    }
    int widest = 0;
    for (const QString& entry : offer.Entries)
        widest = std::max(widest, FParams->fontMetrics().horizontalAdvance(entry));
    // The list is the widest entry plus 30 when that passes 200, or else at least 220. A widest
    // entry of 250 gives 280; a later short list keeps 280, since only widths under 220 are
    // raised.
    if (widest + 30 > 200)
        FParams->setFixedWidth(widest + 30);
    else if (FParams->width() < 220)
        FParams->setFixedWidth(220);
    // Rows are at least 16 px. Twenty or more entries show at least 12 rows (min 240 px); fewer
    // take row times count plus 20, so 5 rows of 18 px give 110.
    const int row = std::max(16, FParams->sizeHintForRow(0));
    const int count = static_cast<int>(offer.Entries.size());
    int height = count >= 20 ? std::max(240, row * 12) : row * count + 20;
    // Over the condition field, near the caret, inside the dialog.
    const QPoint below = FCondition->mapTo(this, QPoint(0, FCondition->height()));
    const int caret = FCondition->fontMetrics().horizontalAdvance(FCondition->text().left(FCondition->cursorPosition()));
    // The list starts under the caret, shifted left as needed to stay within the dialog's width.
    const int left = std::clamp(below.x() + caret, 0, std::max(0, width() - FParams->width()));
    // The height is cut to the room left below the field, less 4 px, but never below 80.
    height = std::min(height, std::max(80, this->height() - below.y() - 4));
    FParams->setFixedHeight(height);
    FParams->move(left, below.y());
    FParams->raise();
    FParams->show();
    FParams->setCurrentRow(0);
    // The first entry is selected and the list takes focus, so the arrow keys and Enter act on it
    // at once.
    FParams->setFocus();
}

void TfrmEditCalcparam::TakeCompletion()
{
    QListWidgetItem* item = FParams->currentItem();
    // Acts only on a visible list with a selected entry.
    if (!item || !FParams->isVisible())
        return;
    const QString entry = item->text();
    FParams->hide();
    // The leading :: calls the free function of the same name, which this member would otherwise
    // hide.
    FCondition->setText(::TakeCompletion(FCondition->text(), FMode, entry));
    FCondition->setFocus();
    // The caret goes to the end of the text with nothing selected.
    FCondition->end(false);
}

void TfrmEditCalcparam::HideCompletion()
{
    // Hiding returns focus and the caret to the condition field.
    if (!FParams->isVisible())
        return;
    FParams->hide();
    FCondition->setFocus();
    FCondition->end(false);
}
