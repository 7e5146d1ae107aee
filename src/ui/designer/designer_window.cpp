// The label window: its parts, toolbars, the link to the workspace and the
// questions about unsaved changes.

#include "designer_window.h"

#include "font_display.h"

#include "designer_commands.h"
#include "designer_icons.h"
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
#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QUndoStack>
#include <QVBoxLayout>

using namespace layout;

namespace {

const char* const kGridSteps[] = {N_("0.25 мм"), N_("0.5 мм"), N_("1 мм"), N_("2 мм"), N_("5 мм"), N_("10 мм")};
const int kScales[] = {100, 150, 200};

// A text-only icon for toolbar buttons without a standard picture.
QIcon GlyphIcon(const QString& glyph, bool bold = false, bool italic = false, bool underline = false)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    painter.setFont(font);
    painter.setPen(QColor(40, 40, 40));
    painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, glyph);
    return QIcon(pixmap);
}

} // namespace

TDesignerWindow::TDesignerWindow(TTavkaWorkspace& workspace, TPageHost& host, QWidget* parent)
    : QWidget(parent)
    , FWorkspace(workspace)
    , FHost(host)
{
    setObjectName(QStringLiteral("tshTavka"));
    FDocument = std::make_unique<TDesignerDocument>([&workspace]() -> TLayoutReport& { return workspace.Shablon(); });
    FUndo = new QUndoStack(this);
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

    FInspector = new TObjectInspector(*this, splitter);
    FInspector->hide();
    splitter->addWidget(panel);
    splitter->addWidget(canvas);
    splitter->addWidget(FInspector);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({242, 800, 340});
    layout->addWidget(splitter, 1);
    // Tab goes from the parameter list to the label and on to the
    // inspector, Shift+Tab back.
    QWidget::setTabOrder(FParams, FView);
    QWidget::setTabOrder(FView, FInspector->ObjectList());
    QWidget::setTabOrder(FInspector->ObjectList(), FInspector->Tree());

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
        FUpdatingControls = true;
        const int percent = qRound(zoom * 100);
        const int index = FScale->findData(percent);
        FScale->setCurrentIndex(index);
        if (index < 0)
            FScale->setEditText(QStringLiteral("%1%").arg(percent));
        FUpdatingControls = false;
        RefreshStatus();
    });
    connect(FUndo, &QUndoStack::cleanChanged, this, [this](bool clean) { emit ModifiedChanged(!clean); });
    connect(FUndo, &QUndoStack::indexChanged, this, [this] {
        if (FCleanAfterStep) {
            FCleanAfterStep = false;
            FUndo->setClean();
        }
    });
    connect(FParams, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { SelectByParameterName(item->text()); });

    connect(&workspace, &TTavkaWorkspace::DesignerReloadRequested, this, &TDesignerWindow::ReloadFromWorkspace);
    // The inspector names the template's file: a save under a name shows it.
    connect(&workspace, &TTavkaWorkspace::CaptionChanged, this, [this] { FInspector->Refresh(); });
    connect(&workspace, &TTavkaWorkspace::DesignerSelectionRequested, this,
            [this](const QStringList& names) { FScene->SelectNames(names); });
    connect(&workspace.Table(), &TDataTable::VariablesChanged, this, &TDesignerWindow::RefreshVariables);
    RefreshVariables();
    SelectionChanged();
}

TDesignerWindow::~TDesignerWindow()
{
    // The scene's items paint through the document: they go first, and
    // their going is no change of the selection to show.
    FDocument->Changed = nullptr;
    disconnect(FScene, nullptr, this, nullptr);
    // The undo stack says it changed when it goes with unsaved steps.
    disconnect(FUndo, nullptr, this, nullptr);
}

QAction* TDesignerWindow::Action(const QString& name) const
{
    return findChild<QAction*>(name);
}

void TDesignerWindow::BuildActions()
{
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
        const auto handler = spec.Handler;
        connect(action, &QAction::triggered, this, [this, handler] { FHost.Guarded(handler); });
        addAction(action);
    }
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
    FInspectorAction->setShortcutContext(Qt::WindowShortcut);
    connect(FInspectorAction, &QAction::toggled, FInspector, &QWidget::setVisible);
    addAction(FInspectorAction);
}

void TDesignerWindow::BuildToolbars(QWidget* dock)
{
    // Two rows: the standard toolbar, then text, frame and alignment.
    auto* rows = new QVBoxLayout(dock);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(0);
    auto* firstRow = new QHBoxLayout;
    auto* secondRow = new QHBoxLayout;
    rows->addLayout(firstRow);
    rows->addLayout(secondRow);
    QHBoxLayout* dockLayout = firstRow;
    auto toolbar = [dock, &dockLayout](const QString& name, const QString& title) {
        auto* bar = new QToolBar(title, dock);
        bar->setObjectName(name);
        bar->setAccessibleName(title);
        bar->setIconSize(QSize(20, 20));
        dockLayout->addWidget(bar);
        return bar;
    };
    auto icon = [this](QStyle::StandardPixmap pixmap) { return style()->standardIcon(pixmap); };

    // Standard: the window's template actions, undo, clipboard, the insert
    // tools, grid step and zoom.
    FStandardBar = toolbar(QStringLiteral("StandardToolbar"), _("Стандартная"));
    QAction* newAction = FHost.Action(QStringLiteral("ActionNewShablon"));
    newAction->setIcon(icon(QStyle::SP_FileIcon));
    QAction* openAction = FHost.Action(QStringLiteral("ActionOpenShablon"));
    openAction->setIcon(icon(QStyle::SP_DialogOpenButton));
    QAction* saveAction = FHost.Action(QStringLiteral("ActionSaveShablon"));
    saveAction->setIcon(icon(QStyle::SP_DialogSaveButton));
    QAction* previewAction = FHost.Action(QStringLiteral("ActionShowPreview"));
    previewAction->setIcon(icon(QStyle::SP_FileDialogContentsView));
    FStandardBar->addActions({newAction, openAction, saveAction, previewAction});
    FStandardBar->addSeparator();
    FStandardBar->addActions({Action(QStringLiteral("DesignerUndo")), Action(QStringLiteral("DesignerRedo"))});
    FStandardBar->addSeparator();
    Action(QStringLiteral("DesignerCut"))->setIcon(DesignerIcon(QStringLiteral("cut")));
    Action(QStringLiteral("DesignerCopy"))->setIcon(DesignerIcon(QStringLiteral("copy")));
    Action(QStringLiteral("DesignerPaste"))->setIcon(DesignerIcon(QStringLiteral("paste")));
    Action(QStringLiteral("DesignerDelete"))->setIcon(icon(QStyle::SP_TrashIcon));
    FStandardBar->addActions({Action(QStringLiteral("DesignerCut")), Action(QStringLiteral("DesignerCopy")),
                              Action(QStringLiteral("DesignerPaste")), Action(QStringLiteral("DesignerDelete"))});
    FStandardBar->addSeparator();
    struct TTool { TInsertTool Tool; const char* Name; const char* Caption; const char* Icon; };
    static const TTool tools[] = {
        {TInsertTool::Memo, "InsertMemo", N_("Текст"), "text"},
        {TInsertTool::Barcode, "InsertBarcode", N_("Штрихкод"), "barcode"},
        {TInsertTool::Barcode2D, "InsertBarcode2D", N_("Двумерный штрихкод"), "barcode2d"},
        {TInsertTool::Picture, "InsertPicture", N_("Рисунок"), "picture"},
        {TInsertTool::Shape, "InsertShape", N_("Фигура"), "shape"},
        {TInsertTool::Line, "InsertLine", N_("Линия"), "line"},
        {TInsertTool::PartSketch, "InsertPartSketch", N_("Эскиз детали"), "sketch"},
    };
    for (const TTool& tool : tools) {
        QAction* action = FStandardBar->addAction(DesignerIcon(QString::fromLatin1(tool.Icon)), _(QString::fromUtf8(tool.Caption)));
        action->setObjectName(QString::fromLatin1(tool.Name));
        action->setToolTip(_("Вставить: %s", {_(QString::fromUtf8(tool.Caption))}));
        const TInsertTool kind = tool.Tool;
        connect(action, &QAction::triggered, this, [this, kind] {
            FView->ArmTool(kind);
            FView->setFocus();
        });
    }
    FStandardBar->addSeparator();
    FStepGrid = new QComboBox(FStandardBar);
    FStepGrid->setObjectName(QStringLiteral("cbStepGrid"));
    FStepGrid->setToolTip(_("Шаг сетки"));
    FStepGrid->setAccessibleName(_("Шаг сетки"));
    for (const char* step : kGridSteps)
        FStepGrid->addItem(_(QString::fromUtf8(step)));
    FStepGrid->setCurrentIndex(2);
    FStandardBar->addWidget(FStepGrid);
    connect(FStepGrid, &QComboBox::currentIndexChanged, this, [this](int index) { SetGridStepIndex(index); });
    FScale = new QComboBox(FStandardBar);
    FScale->setObjectName(QStringLiteral("ScaleCB"));
    FScale->setToolTip(_("Масштаб"));
    FScale->setAccessibleName(_("Масштаб"));
    FScale->setEditable(true);
    FScale->setInsertPolicy(QComboBox::NoInsert);
    for (int scale : kScales)
        FScale->addItem(QStringLiteral("%1%").arg(scale), scale);
    FStandardBar->addWidget(FScale);
    connect(FScale, &QComboBox::activated, this, [this](int index) { SetScaleIndex(index); });
    Action(QStringLiteral("DesignerFitPage"))->setIcon(DesignerIcon(QStringLiteral("fit")));
    FStandardBar->addAction(Action(QStringLiteral("DesignerFitPage")));
    FShowData = new QCheckBox(_("Данные"), FStandardBar);
    FShowData->setObjectName(QStringLiteral("cbShowData"));
    FShowData->setToolTip(_("Показать тавку со значениями текущей записи таблицы"));
    FStandardBar->addWidget(FShowData);
    connect(FShowData, &QCheckBox::toggled, this, [this](bool on) { RefreshVariables(); Q_UNUSED(on); });

    // Frame: sides, width, colour, style, fill.
    FFrameBar = toolbar(QStringLiteral("FrameToolbar"), _("Рамка"));
    struct TSide { const char* Name; const char* Caption; const char* Glyph; int Typ; };
    static const TSide sides[] = {
        {"FrameAll", N_("Рамка со всех сторон"), "", 15}, {"FrameNone", N_("Без рамки"), "", 0},
        {"FrameLeft", N_("Левая линия"), "", 1},          {"FrameTop", N_("Верхняя линия"), "", 4},
        {"FrameRight", N_("Правая линия"), "", 2},        {"FrameBottom", N_("Нижняя линия"), "", 8},
    };
    for (const TSide& side : sides) {
        QAction* action = FFrameBar->addAction(DesignerIcon(QStringLiteral("frame-%1").arg(side.Typ)), _(QString::fromUtf8(side.Caption)));
        action->setObjectName(QString::fromLatin1(side.Name));
        const int typ = side.Typ;
        connect(action, &QAction::triggered, this, [this, typ, action] {
            // Single sides toggle; "all" and "none" set.
            if (typ == 0 || typ == 15) {
                SetAttribute(QStringLiteral("Frame.Typ"), QString::number(typ), action->text());
                return;
            }
            const std::vector<TLayoutObject*> selected = SelectedObjects();
            if (selected.empty())
                return;
            const int current = AttributeValue(*selected.front(), QStringLiteral("Frame.Typ")).toInt();
            SetAttribute(QStringLiteral("Frame.Typ"), QString::number(current ^ typ), action->text());
        });
    }
    auto* frameWidth = new QComboBox(FFrameBar);
    frameWidth->setObjectName(QStringLiteral("cbFrameWidth"));
    frameWidth->setAccessibleName(_("Толщина рамки"));
    frameWidth->setToolTip(_("Толщина рамки"));
    for (const char* width : {"0.5", "1", "1.5", "2", "3", "4", "6"})
        frameWidth->addItem(QString::fromLatin1(width));
    frameWidth->setCurrentIndex(1);
    FFrameBar->addWidget(frameWidth);
    connect(frameWidth, &QComboBox::textActivated, this,
            [this](const QString& text) { SetAttribute(QStringLiteral("Frame.Width"), text, _("Толщина рамки")); });
    auto* frameStyle = new QComboBox(FFrameBar);
    frameStyle->setObjectName(QStringLiteral("cbFrameStyle"));
    frameStyle->setAccessibleName(_("Стиль рамки"));
    frameStyle->setToolTip(_("Стиль рамки"));
    const std::pair<const char*, const char*> frameStyles[] = {
        {"fsSolid", "———"}, {"fsDash", "– – –"}, {"fsDot", "·····"}, {"fsDashDot", "–·–·"}, {"fsDashDotDot", "–··–"}};
    for (const auto& [value, shown] : frameStyles)
        frameStyle->addItem(QString::fromUtf8(shown), QString::fromLatin1(value));
    FFrameBar->addWidget(frameStyle);
    connect(frameStyle, &QComboBox::activated, this, [this, frameStyle](int index) {
        SetAttribute(QStringLiteral("Frame.Style"), frameStyle->itemData(index).toString(), _("Стиль рамки"));
    });
    const std::pair<const char*, const char*> colours[] = {{"FrameColour", N_("Цвет рамки")}, {"FillColour", N_("Цвет заливки")}};
    for (const auto& [name, caption] : colours) {
        QAction* action = FFrameBar->addAction(GlyphIcon(QByteArray(name) == "FrameColour" ? QStringLiteral("▢") : QStringLiteral("■")),
                                               _(QString::fromUtf8(caption)));
        action->setObjectName(QString::fromLatin1(name));
        const QString attribute = QByteArray(name) == "FrameColour" ? QStringLiteral("Frame.Color") : QStringLiteral("Fill.BackColor");
        connect(action, &QAction::triggered, this, [this, attribute, action] {
            const QColor chosen = QColorDialog::getColor(Qt::black, this, action->text(),
                                                         QColorDialog::DontUseNativeDialog | QColorDialog::ShowAlphaChannel);
            if (chosen.isValid())
                SetAttribute(attribute, QString::number(FromQColor(chosen)), action->text());
        });
    }
    firstRow->addStretch(1);
    dockLayout = secondRow;
    // Text: font, size, style, colour, alignment, rotation, word wrap.
    FTextBar = toolbar(QStringLiteral("TextToolbar"), _("Текст"));
    FFontName = new QFontComboBox(FTextBar);
    FFontName->setObjectName(QStringLiteral("cbFontName"));
    FFontName->setAccessibleName(_("Шрифт"));
    FFontName->setMaximumWidth(160);
    FTextBar->addWidget(FFontName);
    connect(FFontName, &QFontComboBox::activated, this, [this](int) {
        const QString family = FFontName->currentFont().family();
        ChangeFont(
            [family](QFont& font, int&) {
                // The stand-in shown for the template's family keeps that family.
                if (family != UsedFontFamily(font.family()))
                    font.setFamily(family);
            },
            _("Шрифт"));
    });
    FFontSize = new QComboBox(FTextBar);
    FFontSize->setObjectName(QStringLiteral("cbFontSize"));
    FFontSize->setAccessibleName(_("Размер шрифта"));
    FFontSize->setEditable(true);
    FFontSize->setValidator(new QIntValidator(1, 400, FFontSize));
    for (int size : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72})
        FFontSize->addItem(QString::number(size));
    FFontSize->setCurrentText(QStringLiteral("10"));
    FTextBar->addWidget(FFontSize);
    connect(FFontSize, &QComboBox::textActivated, this, [this](const QString& text) {
        const int size = text.toInt();
        if (size > 0 && size <= 400)
            ChangeFont([size](QFont& font, int&) { font.setPointSize(size); }, _("Размер шрифта"));
    });
    struct TStyle { const char* Name; const char* Caption; const char* Glyph; int Bit; };
    static const TStyle styles[] = {
        // The letters on the buttons are those of the language: Ж К Ч, B I U.
        {"TextBold", N_("Полужирный"), N_("Ж"), 1}, {"TextItalic", N_("Курсив"), N_("К"), 2},
        {"TextUnderline", N_("Подчёркнутый"), N_("Ч"), 4},
    };
    for (const TStyle& style : styles) {
        QAction* action = FTextBar->addAction(GlyphIcon(_(QString::fromUtf8(style.Glyph)), style.Bit == 1, style.Bit == 2, style.Bit == 4),
                                              _(QString::fromUtf8(style.Caption)));
        action->setObjectName(QString::fromLatin1(style.Name));
        action->setCheckable(true);
        const int bit = style.Bit;
        connect(action, &QAction::triggered, this, [this, bit, action](bool on) {
            ChangeFont([bit, on](QFont& font, int&) {
                if (bit == 1)
                    font.setBold(on);
                else if (bit == 2)
                    font.setItalic(on);
                else
                    font.setUnderline(on);
            }, action->text());
        });
    }
    QAction* textColour = FTextBar->addAction(GlyphIcon(QStringLiteral("A")), _("Цвет текста"));
    textColour->setObjectName(QStringLiteral("TextColour"));
    connect(textColour, &QAction::triggered, this, [this] {
        const QColor chosen = QColorDialog::getColor(Qt::black, this, _("Цвет текста"), QColorDialog::DontUseNativeDialog);
        if (chosen.isValid())
            ChangeFont([chosen](QFont&, int& colour) { colour = FromQColor(chosen); }, _("Цвет текста"));
    });
    FTextBar->addSeparator();
    struct TChoice { const char* Name; const char* Caption; const char* Glyph; const char* Attribute; const char* Value; };
    static const TChoice aligns[] = {
        {"TextAlignLeft", N_("По левому краю"), "⇤", "HAlign", "haLeft"},
        {"TextAlignCenter", N_("По центру"), "↔", "HAlign", "haCenter"},
        {"TextAlignRight", N_("По правому краю"), "⇥", "HAlign", "haRight"},
        {"TextAlignBlock", N_("По ширине"), "☰", "HAlign", "haBlock"},
        {"TextAlignTop", N_("Сверху"), "⤒", "VAlign", "vaTop"},
        {"TextAlignMiddle", N_("Посередине"), "↕", "VAlign", "vaCenter"},
        {"TextAlignBottom", N_("Снизу"), "⤓", "VAlign", "vaBottom"},
    };
    for (const TChoice& choice : aligns) {
        QAction* action = FTextBar->addAction(GlyphIcon(QString::fromUtf8(choice.Glyph)), _(QString::fromUtf8(choice.Caption)));
        action->setObjectName(QString::fromLatin1(choice.Name));
        const QString attribute = QString::fromLatin1(choice.Attribute);
        const QString value = QString::fromLatin1(choice.Value);
        connect(action, &QAction::triggered, this, [this, attribute, value, action] { SetAttribute(attribute, value, action->text()); });
    }
    auto* rotation = new QComboBox(FTextBar);
    rotation->setObjectName(QStringLiteral("cbRotation"));
    rotation->setAccessibleName(_("Поворот"));
    rotation->setToolTip(_("Поворот"));
    rotation->addItems({QStringLiteral("0°"), QStringLiteral("90°"), QStringLiteral("180°"), QStringLiteral("270°")});
    FTextBar->addWidget(rotation);
    connect(rotation, &QComboBox::activated, this,
            [this](int index) { SetAttribute(QStringLiteral("Rotation"), QString::number(index * 90), _("Поворот")); });
    QAction* wrap = FTextBar->addAction(GlyphIcon(QStringLiteral("↵")), _("Перенос слов"));
    wrap->setObjectName(QStringLiteral("TextWordWrap"));
    wrap->setCheckable(true);
    connect(wrap, &QAction::triggered, this,
            [this](bool on) { SetAttribute(QStringLiteral("WordWrap"), FormatBool(on), _("Перенос слов")); });

    // Alignment of objects to each other, z-order.
    FAlignBar = toolbar(QStringLiteral("AlignToolbar"), _("Выравнивание"));
    const std::pair<const char*, const char*> alignIcons[] = {
        {"DesignerAlignLeft", "align-left"},     {"DesignerAlignHCenter", "align-hcenter"},
        {"DesignerAlignRight", "align-right"},   {"DesignerAlignTop", "align-top"},
        {"DesignerAlignVCenter", "align-vcenter"}, {"DesignerAlignBottom", "align-bottom"},
        {"DesignerDistributeH", "distribute-h"}, {"DesignerDistributeV", "distribute-v"},
        {"DesignerSameWidth", "same-width"},     {"DesignerSameHeight", "same-height"},
        {"DesignerFront", "front"},              {"DesignerBack", "back"},
    };
    for (const auto& [name, iconName] : alignIcons) {
        QAction* action = Action(QString::fromLatin1(name));
        action->setIcon(DesignerIcon(QString::fromLatin1(iconName)));
        FAlignBar->addAction(action);
    }

    secondRow->addStretch(1);

    FToolSetting = new QMenu(this);
    FToolSetting->setObjectName(QStringLiteral("ToolSetting"));
    for (QToolBar* bar : {FStandardBar, FTextBar, FFrameBar, FAlignBar}) {
        QAction* toggle = bar->toggleViewAction();
        toggle->setObjectName(bar->objectName() + QStringLiteral("Toggle"));
        FToolSetting->addAction(toggle);
    }
}

QList<QAction*> TDesignerWindow::ToolbarActions() const
{
    return {FStandardBar->toggleViewAction(), FTextBar->toggleViewAction(), FAlignBar->toggleViewAction(),
            FFrameBar->toggleViewAction()};
}

// ---- choices kept in the settings ----------------------------------------------------------

int TDesignerWindow::GridStepIndex() const
{
    return FStepGrid->currentIndex();
}

int TDesignerWindow::ScaleIndex() const
{
    return std::max(0, FScale->currentIndex());
}

void TDesignerWindow::SetGridStepIndex(int index)
{
    if (index < 0 || index >= FStepGrid->count())
        return;
    if (FStepGrid->currentIndex() != index)
        FStepGrid->setCurrentIndex(index);
    // The text before " мм", with "." as the separator; 1 when unreadable.
    bool ok = false;
    const double step = QString::fromUtf8(kGridSteps[index]).section(u' ', 0, 0).toDouble(&ok);
    FScene->SetGridStepMm(ok && step > 0 ? step : 1);
}

void TDesignerWindow::SetScaleIndex(int index)
{
    if (index < 0 || index >= FScale->count())
        return;
    if (!FUpdatingControls && FScale->currentIndex() != index)
        FScale->setCurrentIndex(index);
    FView->SetZoom(kScales[index] / 100.0);
}

void TDesignerWindow::ApplyStoredChoices()
{
    const TOprionProgram& options = FWorkspace.OptionProgram();
    SetGridStepIndex(std::clamp(options.FGridStepIndex, 0, FStepGrid->count() - 1));
    SetScaleIndex(std::clamp(options.FScaleIndex, 0, FScale->count() - 1));
}

void TDesignerWindow::StoreChoices(TOprionProgram& options) const
{
    options.FGridStepIndex = GridStepIndex();
    options.FScaleIndex = ScaleIndex();
}

// ---- life with the workspace ------------------------------------------------------------------

void TDesignerWindow::SetActive(bool active)
{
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
    if (!Modified() || !FWorkspace.Interactive())
        return true;
    const int answer = TDialogs::MessageDlg(_("Шаблон изменён. Сохранить изменения?"), mtConfirmation,
                                            {mbYes, mbNo, mbCancel});
    if (answer == TDialogs::ButtonResult(mbYes)) {
        CommitEdits();
        if (!FWorkspace.ActionSaveShablonExecute())
            return false;
        MarkSaved();
        return true;
    }
    return answer == TDialogs::ButtonResult(mbNo);
}

bool TDesignerWindow::MayClose()
{
    return MayReplaceTemplate();
}

void TDesignerWindow::ReloadFromWorkspace()
{
    FUndo->clear();
    FScene->Rebuild();
    RefreshVariables();
    SelectionChanged();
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
    FCleanAfterStep = written;
    if (written) {
        // Written at once: said, since no save question will come for it.
        const QString file = QFileInfo(ShablonFile()).fileName();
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
        FScene->SetDataResolver([workspace](const QString& name, QString& value) {
            const int record = workspace->FocusedRecord() >= 0 ? workspace->FocusedRecord()
                                                                : workspace->Table().RecordAtRow(0);
            return workspace->RecordValue(record, name, value);
        });
    } else {
        FScene->SetDataResolver({});
    }
    // A sketch's sizes may fit with one record's values and not another's.
    FInspector->RefreshNote();
}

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
    if (!selected.empty() && selected.front()->Kind() == TObjectKind::Memo) {
        const TFontSpec font = EffectiveFont(static_cast<const TMemoView&>(*selected.front()));
        FFontName->setCurrentFont(UsedFont(font));
        FFontName->setToolTip(FontSubstitutionNote(font));
        FFontSize->setEditText(QString::number(FontPoints(font)));
        Action(QStringLiteral("TextBold"))->setChecked(font.Style & 1);
        Action(QStringLiteral("TextItalic"))->setChecked(font.Style & 2);
        Action(QStringLiteral("TextUnderline"))->setChecked(font.Style & 4);
        Action(QStringLiteral("TextWordWrap"))->setChecked(static_cast<const TMemoView&>(*selected.front()).WordWrap);
    }
    FUpdatingControls = false;
}

void TDesignerWindow::RefreshStatus()
{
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
    menu.exec(globalPos);
}
