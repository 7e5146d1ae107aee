// The label window: its parts, actions, the link to the workspace and the
// questions about unsaved changes (the toolbars: designer_toolbars.cpp).

#include "designer_window.h"

#include "font_display.h"

#include "designer_commands.h"
#include "designer_scene.h"
#include "object_inspector.h"
#include "page_setup_dialog.h"
#include "parameter_panel.h"
#include "ruler.h"
#include "ui/common/page_host.h"
#include "ui/dialogs/message_service.h"
#include "domain/files/localization.h"
#include "domain/files/program_options.h"
#include "domain/print/print_queue.h"
#include "domain/params/param_list.h"
#include "domain/table/data_table.h"
#include "domain/table/param_panel.h"
#include "layout/layout_objects.h"
#include "layout/units.h"
#include "workspace/tavka_workspace.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QUndoStack>
#include <QVBoxLayout>

using namespace layout;

TDesignerWindow::TDesignerWindow(TTavkaWorkspace& workspace, TPageHost& host, QWidget* parent)
    : QWidget(parent)
    , FWorkspace(workspace)
    , FHost(host)
{
    setObjectName(QStringLiteral("tshTavka"));
    // The document reaches the report through the workspace each time it asks, not through a
    // stored reference.
    FDocument = std::make_unique<TDesignerDocument>([&workspace]() -> TLayoutReport& { return workspace.Shablon(); });
    FUndo = new QUndoStack(this);
    // The scene needs the document, and the hook is set once both exist.
    FScene = new TDesignerScene(*FDocument, this);
    FDocument->Changed = [this](const QStringList& names, bool structure) { DocumentChanged(names, structure); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The upper tool dock with its ToolSetting popup.
    auto* dock = new QWidget(this);
    dock->setObjectName(QStringLiteral("ToolDock"));
    dock->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(dock);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("DesignerSplitter"));
    auto* panel = new QWidget(splitter);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(4, 4, 2, 4);
    auto* caption = new QLabel(_("Параметры"), panel);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    panelLayout->addWidget(caption);
    FParams = new TParameterPanel(panel);
    caption->setBuddy(FParams);
    panelLayout->addWidget(FParams, 1);
    panel->setMinimumWidth(150);

    auto* canvas = new QWidget(splitter);
    auto* grid = new QGridLayout(canvas);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    FView = new TDesignerView(*FScene, *FUndo, canvas);
    FTopRuler = new TRuler(Qt::Horizontal, *FView, canvas);
    FLeftRuler = new TRuler(Qt::Vertical, *FView, canvas);
    auto* corner = new QWidget(canvas);
    corner->setFixedSize(FLeftRuler->sizeHint().width(), FTopRuler->sizeHint().height());
    grid->addWidget(corner, 0, 0);
    grid->addWidget(FTopRuler, 0, 1);
    grid->addWidget(FLeftRuler, 1, 0);
    grid->addWidget(FView, 1, 1);
    FStatus = new QLabel(canvas);
    FStatus->setObjectName(QStringLiteral("DesignerStatus"));
    FStatus->setContentsMargins(4, 2, 4, 2);
    // A long status (a selected object's name) is cut, never widening the
    // canvas: that would move the label under the mouse.
    FStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addWidget(FStatus, 2, 0, 1, 2);

    // Created before BuildActions, which connects FInspectorAction's toggle to it; it starts
    // hidden until that action is checked.
    FInspector = new TObjectInspector(*this, splitter);
    FInspector->hide();
    splitter->addWidget(panel);
    splitter->addWidget(canvas);
    splitter->addWidget(FInspector);
    // Only the canvas takes extra width when the splitter grows.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({242, 800, 340});
    layout->addWidget(splitter, 1);
    // Tab goes from the parameter list to the label and on to the
    // inspector, Shift+Tab back.
    QWidget::setTabOrder(FParams, FView);
    QWidget::setTabOrder(FView, FInspector->ObjectList());
    QWidget::setTabOrder(FInspector->ObjectList(), FInspector->Tree());

    // Actions come before the toolbars and the context menu, which find them by object name.
    BuildActions();
    BuildToolbars(dock);
    FToolbarDock = dock;
    connect(dock, &QWidget::customContextMenuRequested, this,
            [this, dock](const QPoint& pos) { FToolSetting->popup(dock->mapToGlobal(pos)); });

    FView->InsertRequested = [this](TInsertTool tool, const QRectF& rect) { InsertObject(tool, rect); };
    FView->ParameterDropped = [this](const QString& name, const QPointF& at) { InsertParameter(name, at); };
    FView->ItemDoubleClicked = [this](TObjectItem* item) { EditObject(item->Object()); };
    FView->ContextMenuRequested = [this](const QPoint& at) { ShowContextMenu(at); };
    connect(FScene, &QGraphicsScene::selectionChanged, this, &TDesignerWindow::SelectionChanged);
    connect(FView, &TDesignerView::CursorMoved, this, [this](const QPointF& mm) {
        FTopRuler->SetCursorMm(mm.x());
        FLeftRuler->SetCursorMm(mm.y());
        RefreshStatus();
    });
    connect(FView, &TDesignerView::ZoomChanged, this, [this](double zoom) {
        // The flag is raised while the scale combo is set from the code rather than by the user.
        // For example, zoom 1.5 gives 150; if that is not a listed value, the index is -1 and the
        // edit text shows "150%".
        FUpdatingControls = true;
        const int percent = qRound(zoom * 100);
        const int index = FScale->findData(percent);
        FScale->setCurrentIndex(index);
        if (index < 0)
            FScale->setEditText(QStringLiteral("%1%").arg(percent));
        FUpdatingControls = false;
        RefreshStatus();
    });
    // Modified means the undo stack is away from its clean index.
    connect(FUndo, &QUndoStack::cleanChanged, this, [this](bool clean) { emit ModifiedChanged(!clean); });
    connect(FUndo, &QUndoStack::indexChanged, this, [this] {
        // Set by TakePageSetup when a step was written to the file at once; the index change that
        // follows marks that state as saved.
        if (FCleanAfterStep) {
            FCleanAfterStep = false;
            FUndo->setClean();
        }
    });
    connect(FParams, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { SelectByParameterName(item->text()); });
    // By keyboard, Enter puts the current parameter on the label, below
    // what is there, and the arrows then move it on the canvas.
    FParams->setToolTip(_("Перетащите параметр на тавку или нажмите Enter"));
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        // WidgetShortcut limits Enter to when the parameter list has the focus.
        connect(new QShortcut(QKeySequence(key), FParams, nullptr, nullptr, Qt::WidgetShortcut), &QShortcut::activated, this,
                [this] {
                    if (const QListWidgetItem* item = FParams->currentItem())
                        InsertParameterBelow(item->text());
                });
    }

    connect(&workspace, &TTavkaWorkspace::DesignerReloadRequested, this, &TDesignerWindow::ReloadFromWorkspace);
    // The inspector names the template's file: a save under a name shows it.
    connect(&workspace, &TTavkaWorkspace::CaptionChanged, this, [this] { FInspector->Refresh(); });
    connect(&workspace, &TTavkaWorkspace::DesignerSelectionRequested, this,
            [this](const QStringList& names) { FScene->SelectNames(names); });
    connect(&workspace.Table(), &TDataTable::VariablesChanged, this, &TDesignerWindow::RefreshVariables);
    // With "Данные" the label shows the focused record: another record
    // repaints it, and a sketch's note follows the values now drawn.
    connect(&workspace, &TTavkaWorkspace::FocusedRecordChanged, this, [this] {
        // The resolver reads the focused record on each lookup, so a repaint is enough here.
        FScene->update();
        FInspector->RefreshNote();
    });
    // Fills the parameter list and the data resolver, then syncs the inspector and status with the
    // empty selection.
    RefreshVariables();
    SelectionChanged();
}

TDesignerWindow::~TDesignerWindow()
{
    // The scene's items paint through the document: they go first, and
    // their going is no change of the selection to show.
    FDocument->Changed = nullptr;
    // Disconnecting keeps the scene's selection signals from reaching a window being torn down.
    disconnect(FScene, nullptr, this, nullptr);
    // The undo stack says it changed when it goes with unsaved steps.
    disconnect(FUndo, nullptr, this, nullptr);
}

QAction* TDesignerWindow::Action(const QString& name) const
{
    // Finds an action by its object name among this window's children; it returns null when none
    // matches.
    return findChild<QAction*>(name);
}

void TDesignerWindow::BuildActions()
{
    // One row per action: object name, caption marked for translation with N_, shortcut (empty for
    // none) and handler.
    struct TSpec
    {
        const char* Name;
        const char* Caption;
        QKeySequence Key;
        std::function<void()> Handler;
    };
    const TSpec specs[] = {
        {"DesignerCut", N_("Вырезать"), QKeySequence::Cut, [this] { CutSelection(); }},
        {"DesignerCopy", N_("Копировать"), QKeySequence::Copy, [this] { CopySelection(); }},
        {"DesignerPaste", N_("Вставить"), QKeySequence::Paste, [this] { Paste(); }},
        {"DesignerDelete", N_("Удалить"), QKeySequence::Delete, [this] { DeleteSelection(); }},
        {"DesignerDuplicate", N_("Дублировать"), QKeySequence(Qt::CTRL | Qt::Key_D), [this] { DuplicateSelection(); }},
        {"DesignerSelectAll", N_("Выделить все"), QKeySequence::SelectAll, [this] { SelectAll(); }},
        {"DesignerFront", N_("На передний план"), QKeySequence(), [this] { BringToFront(true); }},
        {"DesignerBack", N_("На задний план"), QKeySequence(), [this] { BringToFront(false); }},
        {"DesignerAlignLeft", N_("Выровнять по левому краю"), QKeySequence(), [this] { AlignSelection(alLeft); }},
        {"DesignerAlignRight", N_("Выровнять по правому краю"), QKeySequence(), [this] { AlignSelection(alRight); }},
        {"DesignerAlignTop", N_("Выровнять по верхнему краю"), QKeySequence(), [this] { AlignSelection(alTop); }},
        {"DesignerAlignBottom", N_("Выровнять по нижнему краю"), QKeySequence(), [this] { AlignSelection(alBottom); }},
        {"DesignerAlignHCenter", N_("Выровнять центры по горизонтали"), QKeySequence(), [this] { AlignSelection(alHCenter); }},
        {"DesignerAlignVCenter", N_("Выровнять центры по вертикали"), QKeySequence(), [this] { AlignSelection(alVCenter); }},
        {"DesignerDistributeH", N_("Распределить по горизонтали"), QKeySequence(), [this] { AlignSelection(alDistributeH); }},
        {"DesignerDistributeV", N_("Распределить по вертикали"), QKeySequence(), [this] { AlignSelection(alDistributeV); }},
        {"DesignerSameWidth", N_("Одинаковая ширина"), QKeySequence(), [this] { AlignSelection(alSameWidth); }},
        {"DesignerSameHeight", N_("Одинаковая высота"), QKeySequence(), [this] { AlignSelection(alSameHeight); }},
        {"DesignerZoom100", N_("Масштаб 100%"), QKeySequence(Qt::CTRL | Qt::Key_0), [this] { FView->SetZoom(1); }},
        {"DesignerFitPage", N_("Страница целиком"), QKeySequence(), [this] { FView->FitPage(); }},
        {"DesignerProperties", N_("Свойства"), QKeySequence(), [this] { FInspectorAction->setChecked(true); }},
    };
    for (const TSpec& spec : specs) {
        auto* action = new QAction(_(QString::fromUtf8(spec.Caption)), this);
        action->setObjectName(QString::fromLatin1(spec.Name));
        action->setShortcut(spec.Key);
        // The designer's shortcuts act while the label window has the focus.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The handler is copied into the lambda because specs is a local array that ends with this
        // function.
        const auto handler = spec.Handler;
        // Every handler runs through FHost.Guarded.
        connect(action, &QAction::triggered, this, [this, handler] { FHost.Guarded(handler); });
        addAction(action);
    }
    // The stack's own undo and redo actions follow its enabled state and step text.
    QAction* undo = FUndo->createUndoAction(this, _("Отменить"));
    undo->setObjectName(QStringLiteral("DesignerUndo"));
    undo->setShortcut(QKeySequence::Undo);
    undo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    undo->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    addAction(undo);
    QAction* redo = FUndo->createRedoAction(this, _("Повторить"));
    redo->setObjectName(QStringLiteral("DesignerRedo"));
    // Ctrl+Y as on other desktops, beside this one's Ctrl+Shift+Z.
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    redo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    redo->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    addAction(redo);

    FInspectorAction = new QAction(_("Инспектор объектов"), this);
    FInspectorAction->setObjectName(QStringLiteral("ItemInspector"));
    FInspectorAction->setCheckable(true);
    FInspectorAction->setShortcut(QKeySequence(Qt::Key_F11));
    // Unlike the others, F11 works anywhere in the top-level window.
    FInspectorAction->setShortcutContext(Qt::WindowShortcut);
    connect(FInspectorAction, &QAction::toggled, FInspector, &QWidget::setVisible);
    addAction(FInspectorAction);
}

// ---- life with the workspace ------------------------------------------------------------------

void TDesignerWindow::SetActive(bool active)
{
    // Activation gives the canvas the focus; deactivating does nothing.
    if (active)
        FView->setFocus();
}

QStringList TDesignerWindow::ParameterNames() const
{
    QStringList names;
    for (const TParamPanel::TEntry& entry : FWorkspace.Table().Panel().Entries())
        names.append(entry.Name);
    return names;
}

int TDesignerWindow::ToolbarsWidth() const
{
    // Zero until the dock is stored, after BuildToolbars in the constructor.
    return FToolbarDock ? FToolbarDock->sizeHint().width() : 0;
}

QString TDesignerWindow::ShablonFile() const
{
    return FWorkspace.ShablonFile();
}

bool TDesignerWindow::Modified() const
{
    return !FUndo->isClean();
}

void TDesignerWindow::MarkSaved()
{
    FUndo->setClean();
}

void TDesignerWindow::CommitEdits()
{
    // An inspector field being typed in is taken before saving or printing.
    if (QWidget* focused = focusWidget(); focused && FInspector->isAncestorOf(focused))
        focused->clearFocus();
}

bool TDesignerWindow::MayReplaceTemplate()
{
    // Nothing is asked when nothing changed or the workspace is not interactive.
    if (!Modified() || !FWorkspace.Interactive())
        return true;
    const int answer = TDialogs::MessageDlg(_("Шаблон изменён. Сохранить изменения?"), mtConfirmation,
                                            {mbYes, mbNo, mbCancel});
    if (answer == TDialogs::ButtonResult(mbYes)) {
        CommitEdits();
        // A failed or cancelled save keeps the current template.
        if (!FWorkspace.ActionSaveShablonExecute())
            return false;
        MarkSaved();
        return true;
    }
    // "No" allows the replacement without saving; "Cancel" or a closed dialog refuses it.
    return answer == TDialogs::ButtonResult(mbNo);
}

bool TDesignerWindow::MayClose()
{
    return MayReplaceTemplate();
}

void TDesignerWindow::ReloadFromWorkspace()
{
    // Old steps name objects of the template being replaced, so the history is cleared before the
    // scene is rebuilt.
    FUndo->clear();
    FScene->Rebuild();
    RefreshVariables();
    SelectionChanged();
    // Reported explicitly, so listeners learn the fresh template is unmodified.
    emit ModifiedChanged(false);
}

void TDesignerWindow::EditPage()
{
    CommitEdits();
    // The page setup is saved into the template file at once, but never
    // together with design edits the person has not saved: those and the
    // new page wait for the person's own save (or "Нет").
    const QString written = Modified() ? QString() : FWorkspace.PageSetupFile();
    TPageSetupState before{FWorkspace.ParamTavka, 0, 0};
    if (const TReportPage* label = FDocument->Page()) {
        before.LabelWidthMm = label->PaperWidth;
        before.LabelHeightMm = label->PaperHeight;
    }
    const std::optional<TPageSetupState> after = TfrmPageSetup::EdipPage(FWorkspace, window(), written);
    // A cancelled dialog returns nothing and pushes nothing. Otherwise, the command calls
    // TakePageSetup with the after or before state on redo and undo.
    if (after)
        FUndo->push(new TPageSetupCommand(_("Параметры страницы"), before, *after,
                                          [this](const TPageSetupState& state, bool first, bool undo) {
                                              TakePageSetup(state, first, undo);
                                          }));
}

void TDesignerWindow::TakePageSetup(const TPageSetupState& state, bool first, bool undo)
{
    // Called before the undo history moves: clean means the file holds the
    // label as it stands, so writing the step into it loses nothing.
    // (An older-format file is written only the first time, under a new
    // name the person gives.)
    const bool write = FUndo->isClean() && (first || !FWorkspace.PageSetupFile().isEmpty());
    const bool written = FWorkspace.ApplyPageSetup(state.Param, state.LabelWidthMm, state.LabelHeightMm, write);
    FScene->Rebuild();
    RefreshVariables();
    SelectionChanged();
    // Read by the indexChanged handler in the constructor, which then marks the new index clean.
    FCleanAfterStep = written;
    if (written) {
        // Written at once: said, since no save question will come for it.
        const QString file = QFileInfo(ShablonFile()).fileName();
        // Appended to the current status text rather than replacing it.
        FStatus->setText(FStatus->text() + QStringLiteral("   ") +
                         (undo ? _("Прежние параметры страницы записаны в шаблон %s", {file})
                               : _("Параметры страницы записаны в шаблон %s", {file})));
    }
}

void TDesignerWindow::RefreshVariables()
{
    QStringList names;
    for (const TParamPanel::TEntry& entry : FWorkspace.Table().Panel().Entries())
        names.append(entry.Name);
    FParams->SetNames(names);
    FParams->RefreshUsed(*FDocument);
    // "Данные": the label with the values of the data window's focused
    // record (the first shown row when none is focused).
    if (FShowData->isChecked() && FWorkspace.Table().ShownRowCount() > 0) {
        TTavkaWorkspace* workspace = &FWorkspace;
        // The record is chosen on each lookup: the focused one, or else the record at row 0.
        FScene->SetDataResolver([workspace](const QString& name, QString& value) {
            const int record = workspace->FocusedRecord() >= 0 ? workspace->FocusedRecord()
                                                                : workspace->Table().RecordAtRow(0);
            return workspace->RecordValue(record, name, value);
        });
    } else {
        // An empty resolver returns the scene to showing the label without record values.
        FScene->SetDataResolver({});
    }
    // A sketch's sizes may fit with one record's values and not another's.
    FInspector->RefreshNote();
}

// A structural change rebuilds every item; otherwise only the named items are synced.
void TDesignerWindow::DocumentChanged(const QStringList& names, bool structure)
{
    if (structure)
        FScene->Rebuild();
    else
        FScene->SyncItems(names);
    FParams->RefreshUsed(*FDocument);
    FInspector->Refresh();
    RefreshStatus();
}

void TDesignerWindow::SelectionChanged()
{
    FInspector->Refresh();
    FView->viewport()->update();
    RefreshStatus();
    // The text toolbar shows the first selected text's style.
    const std::vector<TLayoutObject*> selected = SelectedObjects();
    FUpdatingControls = true;
    // The text controls are set only when the first selected object is a memo; any other selection
    // leaves their last values.
    if (!selected.empty() && selected.front()->Kind() == TObjectKind::Memo) {
        const TFontSpec font = EffectiveFont(static_cast<const TMemoView&>(*selected.front()));
        FFontName->setCurrentFont(UsedFont(font));
        FFontName->setToolTip(FontSubstitutionNote(font));
        FFontSize->setEditText(QString::number(FontPoints(font)));
        // Style is a bit set: 1 bold, 2 italic, 4 underline.
        Action(QStringLiteral("TextBold"))->setChecked(font.Style & 1);
        Action(QStringLiteral("TextItalic"))->setChecked(font.Style & 2);
        Action(QStringLiteral("TextUnderline"))->setChecked(font.Style & 4);
        Action(QStringLiteral("TextWordWrap"))->setChecked(static_cast<const TMemoView&>(*selected.front()).WordWrap);
    }
    FUpdatingControls = false;
}

void TDesignerWindow::RefreshStatus()
{
    // For example, zoom 1.25 shows 125%. One selected object adds its absolute position and size
    // in mm with one decimal; several add their count.
    QString text = _("Масштаб: %d%%", {qRound(FView->Zoom() * 100)});
    const std::vector<TLayoutObject*> selected = SelectedObjects();
    if (selected.size() == 1) {
        const TLayoutObject* object = selected.front();
        const QPointF at = object->AbsolutePosition();
        text += QStringLiteral("   ") + _("%s: %s; %s мм, %s x %s мм",
                                          {object->Name, QString::number(UnitsToMm(at.x()), 'f', 1),
                                           QString::number(UnitsToMm(at.y()), 'f', 1),
                                           QString::number(UnitsToMm(object->Width), 'f', 1),
                                           QString::number(UnitsToMm(object->Height), 'f', 1)});
    } else if (selected.size() > 1) {
        text += QStringLiteral("   ") + _("Выделено объектов: %d", {static_cast<int>(selected.size())});
    }
    FStatus->setText(text);
}

std::vector<TLayoutObject*> TDesignerWindow::SelectedObjects() const
{
    std::vector<TLayoutObject*> objects;
    // Names the document no longer finds are skipped.
    for (const QString& name : FScene->SelectedNames()) {
        if (TLayoutObject* object = FDocument->Find(name))
            objects.push_back(object);
    }
    return objects;
}

void TDesignerWindow::ShowContextMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("DesignerPopup"));
    // An empty name stands for a separator.
    for (const char* name : {"DesignerCut", "DesignerCopy", "DesignerPaste", "DesignerDelete", "", "DesignerFront",
                             "DesignerBack", ""}) {
        if (*name)
            menu.addAction(Action(QString::fromLatin1(name)));
        else
            menu.addSeparator();
    }
    QMenu* align = menu.addMenu(_("Выравнивание"));
    align->addActions(FAlignBar->actions());
    menu.addSeparator();
    menu.addAction(Action(QStringLiteral("DesignerProperties")));
    // The menu runs modally at the click and is destroyed on return.
    menu.exec(globalPos);
}
