// The label window's toolbars, their ToolSetting popup and the grid step and zoom they choose.

#include "designer_window.h"

#include "designer_commands.h"
#include "designer_icons.h"
#include "designer_scene.h"
#include "font_display.h"
#include "ui/common/page_host.h"
#include "domain/files/localization.h"
#include "domain/files/program_options.h"
#include "layout/layout_values.h"
#include "workspace/tavka_workspace.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

using namespace layout;

namespace {

// The order is the combo's index order, and the stored setting is that index; SetGridStepIndex
// parses these untranslated strings for the millimetres.
const char* const kGridSteps[] = {N_("0.25 мм"), N_("0.5 мм"), N_("1 мм"), N_("2 мм"), N_("5 мм"), N_("10 мм")};
// These run parallel to the FScale items, and one index serves both.
const int kScales[] = {100, 150, 200};

// A text-only icon for toolbar buttons without a standard picture.
QIcon GlyphIcon(const QString& glyph, bool bold = false, bool italic = false, bool underline = false)
{
    // 32×32 with a transparent fill; the icon is scaled down to the toolbars' 20×20 size.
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
    // dockLayout is captured by reference, so switching it further down sends later toolbars to
    // the second row: standard and frame go in the first row, text and alignment in the second.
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
    // These actions come from the host by name; only their icons are set here.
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
        // The action arms the view's insert tool and moves focus to the view, so the next input
        // goes there.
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
    // Index 2 is the 1 mm entry, which matches the scene's default step.
    FStepGrid->setCurrentIndex(2);
    FStandardBar->addWidget(FStepGrid);
    // This also fires when SetGridStepIndex itself sets the index, and the loop ends because that
    // method only sets it when it differs.
    connect(FStepGrid, &QComboBox::currentIndexChanged, this, [this](int index) { SetGridStepIndex(index); });
    FScale = new QComboBox(FStandardBar);
    FScale->setObjectName(QStringLiteral("ScaleCB"));
    FScale->setToolTip(_("Масштаб"));
    FScale->setAccessibleName(_("Масштаб"));
    FScale->setEditable(true);
    // Typed text is not added as a new entry; only activated, which comes from the user, drives
    // the zoom.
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
    // The checkbox state is not passed on; RefreshVariables runs on both toggles.
    connect(FShowData, &QCheckBox::toggled, this, [this](bool on) { RefreshVariables(); Q_UNUSED(on); });

    // Frame: sides, width, colour, style, fill.
    FFrameBar = toolbar(QStringLiteral("FrameToolbar"), _("Рамка"));
    struct TSide { const char* Name; const char* Caption; const char* Glyph; int Typ; };
    // Typ bits: left 1, right 2, top 4, bottom 8, and all sides is 15 = 1|2|4|8; each icon is
    // named frame-<Typ>.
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
            // The first selected object decides the result for the whole selection: with current 5
            // (left+top), Right (2) gives 7 and Left gives 4.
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
    // Index 1 shows "1".
    frameWidth->setCurrentIndex(1);
    FFrameBar->addWidget(frameWidth);
    // The shown text is sent as the width value.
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
        // The attribute is chosen by entry name, so frame colour and fill each write their own
        // key.
        const QString attribute = QByteArray(name) == "FrameColour" ? QStringLiteral("Frame.Color") : QStringLiteral("Fill.BackColor");
        connect(action, &QAction::triggered, this, [this, attribute, action] {
            // The dialog always starts at black, not at the object's colour; the chosen colour is
            // stored as a FromQColor number.
            const QColor chosen = QColorDialog::getColor(Qt::black, this, action->text(),
                                                         QColorDialog::DontUseNativeDialog | QColorDialog::ShowAlphaChannel);
            if (chosen.isValid())
                SetAttribute(attribute, QString::number(FromQColor(chosen)), action->text());
        });
    }
    // The stretch packs the first row's toolbars to the left.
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
    // The validator limits typed text to 1–400; the check below repeats the range, and an empty
    // text gives 0 and is dropped.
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
        // Each button's letter is drawn in its own style: Bit 1 bold, 2 italic, 4 underline.
        QAction* action = FTextBar->addAction(GlyphIcon(_(QString::fromUtf8(style.Glyph)), style.Bit == 1, style.Bit == 2, style.Bit == 4),
                                              _(QString::fromUtf8(style.Caption)));
        action->setObjectName(QString::fromLatin1(style.Name));
        action->setCheckable(true);
        const int bit = style.Bit;
        // triggered carries the button's new checked state, and that state is applied to the fonts
        // of the selection.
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
        // Each choice sends its attribute and value text, for example HAlign=haCenter.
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
        // These actions come from the window by name; only their icons and placement are set here.
        QAction* action = Action(QString::fromLatin1(name));
        action->setIcon(DesignerIcon(QString::fromLatin1(iconName)));
        FAlignBar->addAction(action);
    }

    secondRow->addStretch(1);

    FToolSetting = new QMenu(this);
    FToolSetting->setObjectName(QStringLiteral("ToolSetting"));
    for (QToolBar* bar : {FStandardBar, FTextBar, FFrameBar, FAlignBar}) {
        QAction* toggle = bar->toggleViewAction();
        // Each toggle is named after its bar, for example "StandardToolbarToggle".
        toggle->setObjectName(bar->objectName() + QStringLiteral("Toggle"));
        FToolSetting->addAction(toggle);
    }
}

QList<QAction*> TDesignerWindow::ToolbarActions() const
{
    // These are the same four actions as in the ToolSetting menu, in a different order: standard,
    // text, alignment, frame.
    return {FStandardBar->toggleViewAction(), FTextBar->toggleViewAction(), FAlignBar->toggleViewAction(),
            FFrameBar->toggleViewAction()};
}

// ---- choices kept in the settings ----------------------------------------------------------

int TDesignerWindow::GridStepIndex() const
{
    // Unlike ScaleIndex, this is not clamped and is -1 when no item is current.
    return FStepGrid->currentIndex();
}

int TDesignerWindow::ScaleIndex() const
{
    // The editable combo can have no current item (-1); that is stored as 0, which is 100%.
    return std::max(0, FScale->currentIndex());
}

void TDesignerWindow::SetGridStepIndex(int index)
{
    // Indexes out of range, including -1, are ignored.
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
    // While FUpdatingControls is set, the combo is left alone, but the zoom is still applied.
    if (!FUpdatingControls && FScale->currentIndex() != index)
        FScale->setCurrentIndex(index);
    // Index 1 gives a zoom of 1.5.
    FView->SetZoom(kScales[index] / 100.0);
}

void TDesignerWindow::ApplyStoredChoices()
{
    const TOprionProgram& options = FWorkspace.OptionProgram();
    // Stored indexes are clamped into range, so a stored 9 becomes 5 (10 мм); both combos must
    // already exist, so BuildToolbars has to run first.
    SetGridStepIndex(std::clamp(options.FGridStepIndex, 0, FStepGrid->count() - 1));
    SetScaleIndex(std::clamp(options.FScaleIndex, 0, FScale->count() - 1));
}

void TDesignerWindow::StoreChoices(TOprionProgram& options) const
{
    // Indexes are stored, not values, so they depend on the order of kGridSteps and kScales.
    options.FGridStepIndex = GridStepIndex();
    options.FScaleIndex = ScaleIndex();
}
