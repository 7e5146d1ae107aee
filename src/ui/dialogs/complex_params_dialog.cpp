// "Составные параметры": the list of complex parameters, with the members of the focused one.
#include "complex_params_dialog.h"

#include "dialog_buttons.h"
#include "file_dialogs.h"
#include "form_placement.h"
#include "param_list_file_actions.h"
#include "param_preview.h"
#include "domain/files/localization.h"
#include "domain/files/program_options.h"
#include "domain/params/complex_param.h"
#include "domain/params/param_list.h"
#include "domain/params/param_list_files.h"
#include "domain/table/data_table.h"
#include "domain/table/param_panel.h"
#include "workspace/tavka_workspace.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>


namespace {

// The order matches the header labels set in the constructor. Each value is used as a column
// index.
enum TComplexColumn { pvclName, pvclPeplaceChar, pvclAddChar, pvclChangedSize, pvclLength, pvclValue };

// Loading and saving share this request, so both offer the same extension and the same filter.
TFileDialogRequest ComplexListRequest()
{
    TFileDialogRequest request;
    request.DefaultExt = QStringLiteral("xml");
    request.Filter = _("Составные параметры") + QStringLiteral("|*.xml");
    return request;
}

} // namespace

// ---- the list ----------------------------------------------------------------

TfrmComplexParams::TfrmComplexParams(TTavkaWorkspace& workspace, QWidget* parent)
    : QDialog(parent)
    , FWorkspace(workspace)
    , FWorking(std::make_unique<TComplexParamList>())
{
    setObjectName(QStringLiteral("frmComplexParams"));
    setWindowTitle(_("Составные параметры"));
    // The copies look their members up in the program's list, so that
    // their values can be shown; being outside it, they change nothing.
    for (TParamTag* param : workspace.Params().ComplexList()) {
        auto copy = std::make_unique<TComplexParam>();
        // The cast assumes that ComplexList holds only TComplexParam objects.
        copy->CopyProperty(*static_cast<TComplexParam*>(param));
        copy->SetOwner(&workspace.Params());
        FWorking->Items().push_back(std::move(copy));
    }

    auto* layout = new QVBoxLayout(this);
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("tbComplexParams"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(toolbar);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    FGrid = new QTreeWidget(splitter);
    FGrid->setObjectName(QStringLiteral("ParamView"));
    FGrid->setAccessibleName(_("Составные параметры"));
    FGrid->setHeaderLabels({_("Наименование параметра"), _("Заменять пробелы на"), _("Добавлять символ"),
                            _("Переменной длины"), _("Длина"), _("Для выбранной записи")});
    FGrid->headerItem()->setToolTip(pvclValue, _("Значение для записи, выбранной в окне данных"));
    FGrid->setRootIsDecorated(false);
    FGrid->setUniformRowHeights(true);
    FGrid->setAllColumnsShowFocus(true);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Parameters are changed only through the editor dialog, never in the grid itself.
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every action added to the grid also appears in its context menu, including "Изменить", which
    // is not on the toolbar.
    FGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    FGrid->header()->setSectionsMovable(false);
    FGrid->header()->setStretchLastSection(false);
    FGrid->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    FGrid->header()->setSectionResizeMode(pvclValue, QHeaderView::Stretch);
    auto* group = new QGroupBox(_("Используемые параметры"), splitter);
    auto* groupLayout = new QVBoxLayout(group);
    FMembers = ComplexMemberGrid(group, "vleParams");
    FMembers->setAccessibleName(_("Используемые параметры"));
    FMembers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The members pane is a read-only view of the current parameter.
    FMembers->setSelectionMode(QAbstractItemView::NoSelection);
    groupLayout->addWidget(FMembers);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);

    // Each action goes into the grid's context menu, and onto the toolbar unless onToolbar is
    // false.
    auto addAction = [this, toolbar](const QString& caption, const char* name, void (TfrmComplexParams::*slot)(),
                                     bool onToolbar = true) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
        if (onToolbar)
            toolbar->addAction(action);
        FGrid->addAction(action);
        return action;
    };
    addAction(_("Добавить новый"), "ActionAddParam", &TfrmComplexParams::AddParam);
    QAction* edit = addAction(_("Изменить"), "ActionEditParam", &TfrmComplexParams::EditParam, false);
    // With a widget shortcut context, F2 works only while the grid has focus.
    edit->setShortcut(Qt::Key_F2);
    edit->setShortcutContext(Qt::WidgetShortcut);
    QAction* remove = addAction(_("Удалить параметр"), "ActionDelParam", &TfrmComplexParams::DeleteParam);
    // Delete, too, works only while the grid has focus, so it does not fire while typing
    // elsewhere.
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WidgetShortcut);
    toolbar->addSeparator();
    addAction(_("Загрузить из файла"), "ActionLoadFromFile", &TfrmComplexParams::LoadFromFile);
    addAction(_("Сохранить в файл"), "ActionSaveToFile", &TfrmComplexParams::SaveToFile);
    // A double click makes the item current first, and EditParam works on the current row.
    connect(FGrid, &QTreeWidget::itemDoubleClicked, this, &TfrmComplexParams::EditParam);
    connect(FGrid, &QTreeWidget::currentItemChanged, this, &TfrmComplexParams::ShowMembers);
    AddDialogButtons(this, layout);

    resize(760, 480);
    // Fills the grid before the placement is restored, so the saved column widths apply to real
    // rows.
    Refill();
    LoadFormPlacement(this, {{QStringLiteral("ParamView"), FGrid->header()}}, workspace.OptionProgram().GetFormFileSettings());
}

TfrmComplexParams::~TfrmComplexParams()
{
    SaveFormPlacement(this, {{QStringLiteral("ParamView"), FGrid->header()}}, FWorkspace.OptionProgram().GetFormFileSettings());
}

bool TfrmComplexParams::ShowComplexParams(TTavkaWorkspace& workspace, QWidget* parent)
{
    TfrmComplexParams dialog(workspace, parent);
    return dialog.exec() == QDialog::Accepted;
}

void TfrmComplexParams::Refill()
{
    FGrid->clear();
    for (size_t i = 0; i < FWorking->Items().size(); ++i) {
        // An empty row is added and then filled by ShowRow through its index. This keeps grid row
        // i matched to working item i.
        new QTreeWidgetItem(FGrid);
        ShowRow(static_cast<int>(i));
    }
    if (FGrid->topLevelItemCount() > 0)
        FGrid->setCurrentItem(FGrid->topLevelItem(0));
    // Called explicitly because an empty list sets no current item, so no signal would clear the
    // members pane.
    ShowMembers();
}

void TfrmComplexParams::ShowRow(int row)
{
    const TComplexParam& param = *FWorking->Items()[static_cast<size_t>(row)];
    QTreeWidgetItem* item = FGrid->topLevelItem(row);
    item->setText(pvclName, param.Name());
    item->setText(pvclPeplaceChar, param.ReplaceChar.isNull() ? QString() : QString(param.ReplaceChar));
    item->setText(pvclAddChar, param.AddChar.isNull() ? QString() : QString(param.AddChar));
    item->setCheckState(pvclChangedSize, param.IsChangedSize ? Qt::Checked : Qt::Unchecked);
    // The check box only shows the flag. Removing the checkable flag keeps a click from changing
    // it.
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    const std::optional<int> length = param.TryFullLength();
    // "ошибка" is shown when the full length cannot be worked out for a fixed-length parameter.
    item->setText(pvclLength, param.IsChangedSize ? _("переменная") : (length ? QString::number(*length) : _("ошибка")));
    item->setText(pvclValue, PreviewValue(param, FWorkspace.FocusedRecord()));
}

void TfrmComplexParams::ShowMembers()
{
    FMembers->clear();
    const int row = FGrid->indexOfTopLevelItem(FGrid->currentItem());
    // With no current row, the members pane stays empty.
    if (row < 0 || row >= static_cast<int>(FWorking->Items().size()))
        return;
    // Each stored "name=length" line becomes one row, split into its name and its length.
    for (const QString& line : FWorking->Items()[static_cast<size_t>(row)]->ParamList())
        new QTreeWidgetItem(FMembers, {ComplexMemberName(line), ComplexMemberLength(line)});
}

bool TfrmComplexParams::NameInUse(const QString& name) const
{
    for (const TParamPanel::TEntry& entry : FWorkspace.Table().Panel().Entries()) {
        // Panel entries tagged ctComplex are skipped, because the complex parameters are checked
        // against the working copies below. Both checks ignore case, so "kod" clashes with "Kod".
        if (entry.Tag != ctComplex && entry.Name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return std::any_of(FWorking->Items().begin(), FWorking->Items().end(),
                       [&name](const auto& param) { return param->Name().compare(name, Qt::CaseInsensitive) == 0; });
}

void TfrmComplexParams::AddParam()
{
    std::unique_ptr<TComplexParam> param;
    // isNew is true and param is empty, so the editor creates the object only after OK and checks
    // the name through NameInUse.
    if (!TfrmEditComplParam::EditParam(FWorkspace, param, true, [this](const QString& name) { return NameInUse(name); },
                                       this))
        return;
    // Like the copies made in the constructor, a new parameter looks up its members in the
    // program's list.
    param->SetOwner(&FWorkspace.Params());
    FWorking->Items().push_back(std::move(param));
    new QTreeWidgetItem(FGrid);
    ShowRow(FGrid->topLevelItemCount() - 1);
    // Making the new row current also refreshes the members pane through currentItemChanged.
    FGrid->setCurrentItem(FGrid->topLevelItem(FGrid->topLevelItemCount() - 1));
    ShowMembers();
}

void TfrmComplexParams::EditParam()
{
    const int row = FGrid->indexOfTopLevelItem(FGrid->currentItem());
    if (row < 0)
        return;
    // An existing parameter may be renamed to any name.
    if (TfrmEditComplParam::EditParam(FWorkspace, FWorking->Items()[static_cast<size_t>(row)], false, {}, this)) {
        ShowRow(row);
        ShowMembers();
    }
}

void TfrmComplexParams::DeleteParam()
{
    const int row = FGrid->indexOfTopLevelItem(FGrid->currentItem());
    if (row < 0)
        return;
    auto& items = FWorking->Items();
    // Nothing changes unless the person confirms.
    if (!TDialogs::MsgDlgYesNo(_("Удалить составной параметр %s?", {items[static_cast<size_t>(row)]->Name()})))
        return;
    {
        // While the row goes the grid's rows and the list disagree.
        const QSignalBlocker quiet(FGrid);
        delete FGrid->takeTopLevelItem(row);
        items.erase(items.begin() + row);
    }
    // The blocked signal did not call ShowMembers, so the members pane is cleared here by hand.
    FMembers->clear();
}

void TfrmComplexParams::LoadFromFile()
{
    // LoadParamListFile fills the working list. The callback builds the message for a file that
    // holds no complex parameters. On false, nothing is refreshed here.
    if (!LoadParamListFile(*FWorking, ComplexListRequest(),
                           [](const QString& file) { return _("Файл %s не содержит составных параметров", {file}); }, this))
        return;
    // Loaded parameters get the program's list as their owner, so their lengths and values can be
    // shown.
    for (const auto& param : FWorking->Items())
        param->SetOwner(&FWorkspace.Params());
    // Refill rebuilds every row and makes the first one current.
    Refill();
}

void TfrmComplexParams::SaveToFile()
{
    SaveParamListFile(*FWorking, ComplexListRequest(), this);
}

void TfrmComplexParams::accept()
{
    // Only OK passes the working list to the workspace. Cancel closes without ever calling it.
    FWorkspace.ApplyComplexParams(FWorking->Items());
    QDialog::accept();
}
