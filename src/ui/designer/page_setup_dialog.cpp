/*
 * Implements the page setup dialog, covering a catalogue stock, the printer, the paper format and
 * orientation, the margins, the gaps between labels and the label's own size, all kept as texts in
 * a TPageSetupModel. FillFromModel copies the model into the widgets under the FFilling guard, and
 * TakeFields copies the typed texts back. Every action that needs numbers (OK, saving a stock,
 * calibration, label printer setup) takes the fields first and stops on the model's Refusal.
 * Choosing a stock applies it and refills; editing a number afterwards unselects the stock once
 * the fields no longer match it. A workspace given through SetWorkspace shows the calibration and
 * label printer buttons and lets OK warn about objects the new label size leaves outside.
 */
#include "page_setup_dialog.h"

#include "calibration_dialog.h"
#include "label_printer_dialog.h"
#include "domain/templates/template_document.h"

#include "ui/dialogs/dialog_buttons.h"
#include "ui/dialogs/message_service.h"
#include "domain/files/localization.h"
#include "layout/layout_objects.h"
#include "layout/units.h"
#include "workspace/tavka_workspace.h"

#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A small sheet for the orientation buttons.
QPixmap SheetPicture(bool portrait)
{
    // The sheet is drawn centred on a 36 by 36 pixmap. Portrait (24 by 32) starts at x 6, y 2;
    // landscape (32 by 24) starts at x 2, y 6.
    const QSize size = portrait ? QSize(24, 32) : QSize(32, 24);
    QPixmap pixmap(36, 36);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(60, 60, 60), 1.5));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF((36 - size.width()) / 2.0, (36 - size.height()) / 2.0, size.width(), size.height()));
    painter.setPen(QPen(QColor(150, 150, 150), 1));
    // Four grey text lines, 5 pixels apart, starting 6 below the sheet's top and inset 4 from its
    // sides. For portrait they fall at y 8, 13, 18 and 23, all inside a sheet ending at 34.
    for (int line = 0; line < 4; ++line) {
        const double y = (36 - size.height()) / 2.0 + 6 + line * 5;
        painter.drawLine(QPointF((36 - size.width()) / 2.0 + 4, y), QPointF((36 + size.width()) / 2.0 - 4, y));
    }
    return pixmap;
}

// A field whose caption names its unit itself ("Ширина тавки, мм") goes
// without the "мм" after it.
QLineEdit* MillimetreField(QGridLayout* grid, int row, const QString& caption, const QString& name, QWidget* parent,
                           bool unitAfter = true)
{
    auto* label = new QLabel(caption, parent);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(caption);
    edit->setMaximumWidth(90);
    // The buddy lets the label's mnemonic move the focus into the field; the accessible name
    // repeats the caption for screen readers.
    label->setBuddy(edit);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    if (unitAfter)
        grid->addWidget(new QLabel(_("мм"), parent), row, 2);
    return edit;
}

} // namespace

// FInitialLabelWidth and FInitialLabelHeight keep the size the dialog opened with, so accept can
// tell which objects only the new size leaves outside.
TfrmPageSetup::TfrmPageSetup(const TParamTavka& current, double labelWidthMm, double labelHeightMm, QWidget* parent)
    : QDialog(parent)
    , FModel(current, labelWidthMm, labelHeightMm)
    , FInitialLabelWidth(labelWidthMm)
    , FInitialLabelHeight(labelHeightMm)
{
    setObjectName(QStringLiteral("frmPageSetup"));
    setWindowTitle(_("Параметры страницы"));
    auto* layout = new QVBoxLayout(this);

    // A stock of the catalogue fills the page setup; typing finds one by
    // any part of its name (a maker, a product code).
    auto* stockBox = new QGroupBox(_("Заготовка"), this);
    auto* stockColumn = new QVBoxLayout(stockBox);
    auto* stockLayout = new QHBoxLayout;
    stockColumn->addLayout(stockLayout);
    FStocks = new QComboBox(stockBox);
    FStocks->setObjectName(QStringLiteral("cbStocks"));
    FStocks->setAccessibleName(_("Заготовка"));
    FStocks->setEditable(true);
    // NoInsert keeps typed text from becoming a new item, so item indexes stay those of
    // FCatalogue.
    FStocks->setInsertPolicy(QComboBox::NoInsert);
    FStocks->lineEdit()->setPlaceholderText(_("выберите или введите часть названия"));
    FStocks->setMinimumWidth(300);
    FStocks->setMaxVisibleItems(20);
    QStringList problems;
    // Catalogue entries that cannot be read are collected in problems and listed under the combo
    // further down.
    FCatalogue = LabelStockCatalogue(&problems);
    for (const TLabelStock& stock : FCatalogue)
        FStocks->addItem(stock.Title());
    // The stock the setup was taken from, when it still is one.
    int matching = -1;
    // The first catalogue stock whose page setup matches the model is selected. With no match,
    // index -1 leaves the combo without a current stock.
    for (size_t i = 0; i < FCatalogue.size() && matching < 0; ++i) {
        if (FModel.Matches(PageSetupOf(FCatalogue[i])))
            matching = static_cast<int>(i);
    }
    FStocks->setCurrentIndex(matching);
    FStocks->completer()->setFilterMode(Qt::MatchContains);
    FStocks->completer()->setCompletionMode(QCompleter::PopupCompletion);
    // Sizes are typed "3x8" (Latin or Cyrillic x, or *) and named "3 × 8".
    connect(FStocks->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        // The lookahead keeps the second number out of the match, so "3x8" becomes "3 × 8" and
        // "2*4*6" becomes "2 × 4 × 6"; an already named "3 × 8" is replaced by the same text.
        static const QRegularExpression times(QStringLiteral("(\\d)\\s*[xXхХ*×]\\s*(?=\\d)"));
        QString named = text;
        named.replace(times, QStringLiteral("\\1 × "));
        // The text is left alone when nothing changed. setText does not emit textEdited, so this
        // handler does not run again.
        if (named != text)
            FStocks->lineEdit()->setText(named);
    });
    stockLayout->addWidget(FStocks, 1);
    // The filter reselects the stock's name whenever the field takes the focus (see eventFilter).
    FStocks->installEventFilter(this);
    // The dialog opens on the stock: a person by keyboard types its name.
    FStocks->setFocus();
    // Selected so that the first key typed replaces the name of the current stock.
    FStocks->lineEdit()->selectAll();
    auto* saveStock = new QPushButton(_("Сохранить как заготовку..."), stockBox);
    saveStock->setObjectName(QStringLiteral("btnSaveStock"));
    saveStock->setAutoDefault(false);
    stockLayout->addWidget(saveStock);
    // Stocks a catalogue file holds but with numbers that are none are
    // named, so that the file can be put right.
    if (!problems.isEmpty()) {
        // At most three problems are listed. With five, three lines are shown, followed by a line
        // counting the other two.
        constexpr int kShown = 3;
        QStringList shown = problems.mid(0, kShown);
        if (problems.size() > kShown)
            shown.append(_("и ещё %s", {QString::number(problems.size() - kShown)}));
        auto* warning = new QLabel(shown.join(u'\n'), stockBox);
        warning->setObjectName(QStringLiteral("StockProblems"));
        warning->setWordWrap(true);
        warning->setMaximumWidth(520);
        warning->setStyleSheet(QStringLiteral("color: #b00000"));
        stockColumn->addWidget(warning);
    }
    layout->addWidget(stockBox);
    // activated comes only from the person's choice, not from setCurrentIndex, so the dialog's own
    // changes of the current stock apply nothing.
    connect(FStocks, &QComboBox::activated, this, &TfrmPageSetup::ChooseStock);
    connect(saveStock, &QPushButton::clicked, this, &TfrmPageSetup::SaveStock);

    auto* printerBox = new QGroupBox(_("Принтер"), this);
    auto* printerLayout = new QVBoxLayout(printerBox);
    FPrinters = new QComboBox(printerBox);
    FPrinters->setObjectName(QStringLiteral("cbPrinters"));
    FPrinters->setAccessibleName(_("Принтер"));
    FPrinters->setMinimumWidth(300);
    printerLayout->addWidget(FPrinters);
    FCalibration = new QPushButton(_("Калибровка принтера..."), printerBox);
    FCalibration->setObjectName(QStringLiteral("btnCalibration"));
    FCalibration->setToolTip(_("Поправки принтера, который печатает со смещением или не в масштабе"));
    FCalibration->setAutoDefault(false);
    // Hidden until SetWorkspace gives a workspace, which both buttons' slots dereference.
    FCalibration->hide();
    FLabelPrinter = new QPushButton(_("Принтер этикеток..."), printerBox);
    FLabelPrinter->setObjectName(QStringLiteral("btnLabelPrinter"));
    FLabelPrinter->setToolTip(_("Язык принтера этикеток (ZPL, TSPL), его разрешение, плотность, носитель и тестовая этикетка"));
    FLabelPrinter->setAutoDefault(false);
    FLabelPrinter->hide();
    auto* printerButtons = new QHBoxLayout;
    printerButtons->addWidget(FCalibration);
    printerButtons->addWidget(FLabelPrinter);
    printerButtons->addStretch(1);
    printerLayout->addLayout(printerButtons);
    connect(FCalibration, &QPushButton::clicked, this, &TfrmPageSetup::Calibrate);
    connect(FLabelPrinter, &QPushButton::clicked, this, &TfrmPageSetup::SetUpLabelPrinter);
    layout->addWidget(printerBox);

    // The label: the layout page's own size.
    auto* labelBox = new QGroupBox(_("Тавка"), this);
    auto* labelGrid = new QGridLayout(labelBox);
    // These captions name the unit themselves, so unitAfter is false and no unit column is added.
    FLabelWidth = MillimetreField(labelGrid, 0, _("Ширина тавки, мм"), QStringLiteral("LabelWidthE"), labelBox, false);
    FLabelHeight = MillimetreField(labelGrid, 1, _("Высота тавки, мм"), QStringLiteral("LabelHeightE"), labelBox, false);
    // Stretching the empty third column keeps both fields at their narrow width on the left.
    labelGrid->setColumnStretch(2, 1);
    layout->addWidget(labelBox);

    auto* middle = new QHBoxLayout;
    auto* sizeBox = new QGroupBox(_("Формат"), this);
    auto* sizeGrid = new QGridLayout(sizeBox);
    FSizes = new QComboBox(sizeBox);
    FSizes->setObjectName(QStringLiteral("SizeCB"));
    FSizes->setAccessibleName(_("Формат"));
    sizeGrid->addWidget(FSizes, 0, 0, 1, 3);
    FWidth = MillimetreField(sizeGrid, 1, _("Ширина"), QStringLiteral("WidthE"), sizeBox);
    FHeight = MillimetreField(sizeGrid, 2, _("Высота"), QStringLiteral("HeightE"), sizeBox);
    middle->addWidget(sizeBox, 1);

    auto* orientationBox = new QGroupBox(_("Ориентация"), this);
    auto* orientationGrid = new QGridLayout(orientationBox);
    FPortrait = new QRadioButton(_("Портретная"), orientationBox);
    FPortrait->setObjectName(QStringLiteral("PortraitRB"));
    FLandscape = new QRadioButton(_("Альбомная"), orientationBox);
    FLandscape->setObjectName(QStringLiteral("LandscapeRB"));
    FPortraitPicture = new QLabel(orientationBox);
    FPortraitPicture->setPixmap(SheetPicture(true));
    FLandscapePicture = new QLabel(orientationBox);
    FLandscapePicture->setPixmap(SheetPicture(false));
    orientationGrid->addWidget(FPortrait, 0, 0);
    orientationGrid->addWidget(FPortraitPicture, 0, 1);
    orientationGrid->addWidget(FLandscape, 1, 0);
    orientationGrid->addWidget(FLandscapePicture, 1, 1);
    middle->addWidget(orientationBox);
    layout->addLayout(middle);

    auto* bottom = new QHBoxLayout;
    auto* marginBox = new QGroupBox(_("Поля"), this);
    auto* marginGrid = new QGridLayout(marginBox);
    FMargins[0] = MillimetreField(marginGrid, 0, _("Левое"), QStringLiteral("MarginLeftE"), marginBox);
    FMargins[1] = MillimetreField(marginGrid, 1, _("Верхнее"), QStringLiteral("MarginTopE"), marginBox);
    FMargins[2] = MillimetreField(marginGrid, 2, _("Правое"), QStringLiteral("MarginRightE"), marginBox);
    FMargins[3] = MillimetreField(marginGrid, 3, _("Нижнее"), QStringLiteral("MarginBottomE"), marginBox);
    bottom->addWidget(marginBox);
    auto* gapBox = new QGroupBox(_("Отступ между тавками"), this);
    auto* gapGrid = new QGridLayout(gapBox);
    FDx = MillimetreField(gapGrid, 0, _("по оси Х"), QStringLiteral("edDx"), gapBox);
    FDy = MillimetreField(gapGrid, 1, _("По оси Y"), QStringLiteral("edDy"), gapBox);
    gapGrid->setRowStretch(2, 1);
    bottom->addWidget(gapBox);
    layout->addLayout(bottom);

    FWriteNote = new QLabel(this);
    FWriteNote->setObjectName(QStringLiteral("PageSetupWriteNote"));
    FWriteNote->setWordWrap(true);
    FWriteNote->setMaximumWidth(520);
    FWriteNote->hide();
    layout->addWidget(FWriteNote);

    AddDialogButtons(this, layout, QStringLiteral("OK"));
    // The dialog's size follows its layout: it grows when the write note or the stock problems
    // appear, and it cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Every millimetre field goes through eventFilter, which passes each typed character through
    // the model's FilterKey.
    for (QLineEdit* edit : {FWidth, FHeight, FMargins[0], FMargins[1], FMargins[2], FMargins[3], FDx, FDy, FLabelWidth, FLabelHeight})
        edit->installEventFilter(this);
    // Filled before the signals below are connected, so the first fill triggers none of them.
    FillFromModel();

    // Choosing a printer changes only the model's printer; nothing shown depends on it, so nothing
    // is refilled.
    connect(FPrinters, &QComboBox::activated, this, [this](int index) { FModel.ChoosePrinter(index); });
    // A new format changes the width and height, so the fields are refilled from the model.
    connect(FSizes, &QComboBox::activated, this, [this](int index) {
        FModel.ChooseSize(index);
        FillFromModel();
    });
    connect(FPortrait, &QRadioButton::toggled, this, [this](bool checked) {
        // One click makes both buttons emit toggled, and setChecked in FillFromModel emits it too.
        // Only the button the person checks acts.
        if (FFilling || !checked)
            return;
        FModel.SetPortrait(true);
        FillFromModel();
    });
    connect(FLandscape, &QRadioButton::toggled, this, [this](bool checked) {
        if (FFilling || !checked)
            return;
        FModel.SetPortrait(false);
        FillFromModel();
    });
    connect(FWidth, &QLineEdit::textEdited, this, [this](const QString& text) {
        FModel.TypeWidth(text);
        // The format combo follows what the model makes of the typed size. The field itself is not
        // refilled, so the text being typed stays as it is.
        FSizes->setCurrentIndex(FModel.SizeIndex);
    });
    connect(FHeight, &QLineEdit::textEdited, this, [this](const QString& text) {
        FModel.TypeHeight(text);
        FSizes->setCurrentIndex(FModel.SizeIndex);
    });
    // A stock still named after its numbers were changed would mislead.
    auto forgetStock = [this] {
        // Connected after the handlers above on the same signals, so it runs once the model has
        // taken the change. It returns while filling, so applying a stock does not drop that same
        // stock.
        const int index = FStocks->currentIndex();
        if (FFilling || index < 0 || index >= static_cast<int>(FCatalogue.size()))
            return;
        TakeFields();
        // The model is compared with the stock the combo names; the selection is cleared only when
        // the setup no longer matches.
        if (!FModel.Matches(PageSetupOf(FCatalogue[static_cast<size_t>(index)])))
            FStocks->setCurrentIndex(-1);
    };
    for (QLineEdit* edit : {FWidth, FHeight, FMargins[0], FMargins[1], FMargins[2], FMargins[3], FDx, FDy, FLabelWidth, FLabelHeight})
        connect(edit, &QLineEdit::textEdited, this, forgetStock);
    connect(FSizes, &QComboBox::activated, this, forgetStock);
    // One click toggles both orientation buttons, so watching the portrait one catches every
    // change of orientation.
    connect(FPortrait, &QRadioButton::toggled, this, forgetStock);
}

void TfrmPageSetup::FillFromModel()
{
    // While FFilling is set, the toggled handlers and forgetStock do nothing; otherwise setChecked
    // would feed the model what it just gave.
    FFilling = true;
    FPrinters->clear();
    FPrinters->addItems(FModel.Printers);
    FPrinters->setCurrentIndex(FModel.PrinterIndex);
    FSizes->clear();
    for (const layout::TPaperSize& size : FModel.Sizes)
        FSizes->addItem(size.Code == 256 ? _("Пользовательский") : size.Name);
    FSizes->setCurrentIndex(FModel.SizeIndex);
    FWidth->setText(FModel.WidthText);
    FHeight->setText(FModel.HeightText);
    FPortrait->setChecked(FModel.Portrait);
    FLandscape->setChecked(!FModel.Portrait);
    // Same order as FMargins: left, top, right, bottom.
    const QString* margins[] = {&FModel.MarginLeftText, &FModel.MarginTopText, &FModel.MarginRightText,
                                &FModel.MarginBottomText};
    for (int i = 0; i < 4; ++i)
        FMargins[i]->setText(*margins[i]);
    FDx->setText(FModel.DxText);
    FDy->setText(FModel.DyText);
    FLabelWidth->setText(FModel.LabelWidthText);
    FLabelHeight->setText(FModel.LabelHeightText);
    UpdatePictures();
    FFilling = false;
}

void TfrmPageSetup::UpdatePictures()
{
    // Only the picture of the current orientation is visible.
    FPortraitPicture->setVisible(FModel.Portrait);
    FLandscapePicture->setVisible(!FModel.Portrait);
}

bool TfrmPageSetup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FStocks) {
        // The stock's name is selected whenever the field takes the focus,
        // so that a name typed replaces it (after a click has placed the
        // cursor, too); a name being typed is not: the focus comes back
        // from the list of stocks found while typing, and the next key
        // would drop what was typed.
        if (event->type() == QEvent::FocusIn) {
            // Deferred to the event loop, so it runs after the focus handling and after a click
            // has placed the cursor, which would otherwise undo the selection.
            QTimer::singleShot(0, FStocks, [this] {
                const int current = FStocks->currentIndex();
                // Text equal to the current item means a chosen name. Text that differs is being
                // typed, so its cursor is kept.
                if (current >= 0 && FStocks->lineEdit()->text() == FStocks->itemText(current))
                    FStocks->lineEdit()->selectAll();
            });
        }
        // None of the stock combo's events is consumed.
        return QDialog::eventFilter(watched, event);
    }
    // The rest of the filter applies only to key presses in the millimetre fields.
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Editing and moving keys pass; typed characters follow the rules.
    if (key->text().isEmpty() || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    // The two gap fields are filtered by the model's gap rules, the other fields by its plain
    // rules.
    const bool gap = watched == FDx || watched == FDy;
    const QChar typed = TPageSetupModel::FilterKey(key->text().front(), gap);
    // A null from FilterKey means the character is not allowed, so the key is swallowed.
    if (typed.isNull())
        return true;
    // An unchanged character reaches the field as typed. A different one is inserted in its place
    // and the original key is swallowed.
    if (typed == key->text().front())
        return false;
    static_cast<QLineEdit*>(watched)->insert(QString(typed));
    return true;
}

void TfrmPageSetup::ChooseStock(int index)
{
    // Index -1 (no stock) and any index past the catalogue are ignored.
    if (index < 0 || index >= static_cast<int>(FCatalogue.size()))
        return;
    FModel.ApplyStock(PageSetupOf(FCatalogue[static_cast<size_t>(index)]));
    FillFromModel();
}

bool TfrmPageSetup::SaveStock()
{
    // The typed values must pass the model's checks before a name is asked for.
    TakeFields();
    const QString refusal = FModel.Refusal();
    if (!refusal.isEmpty()) {
        TDialogs::ErrBox(refusal);
        return false;
    }
    bool ok = false;
    const QString name = QInputDialog::getText(this, _("Сохранить как заготовку"), _("Название заготовки:"), QLineEdit::Normal,
                                               FStocks->currentText(), &ok)
                             .trimmed();
    // A cancelled dialog, or a name made only of spaces, saves nothing.
    if (!ok || name.isEmpty())
        return false;
    return SaveStockAs(name);
}

bool TfrmPageSetup::SaveStockAs(const QString& name)
{
    // Taken again, since SaveStockAs can also be called without SaveStock.
    TakeFields();
    // The page setup as a stock: the label positions it gives, as a
    // sheet's layout.
    const TParamTavka param = FModel.Accept();
    TLabelStock stock;
    stock.Name = name;
    stock.PageWidth = param.Page.Width;
    stock.PageHeight = param.Page.Height;
    stock.LabelWidth = FModel.LabelWidthMm();
    stock.LabelHeight = FModel.LabelHeightMm();
    stock.MarginLeft = param.Page.Margin.Left;
    stock.MarginTop = param.Page.Margin.Top;
    // The pitch is one label plus the gap after it: a 40 mm label with a 3 mm gap repeats every 43
    // mm.
    stock.PitchX = stock.LabelWidth + param.dx;
    stock.PitchY = stock.LabelHeight + param.dy;
    layout::TTestSheet sheet;
    sheet.Sheet = SheetOf(param);
    sheet.LabelWidth = stock.LabelWidth;
    sheet.LabelHeight = stock.LabelHeight;
    const std::vector<QRectF> labels = layout::TestSheetLabels(sheet);
    // Labels sharing the first label's top count as the first row's columns. With 12 labels of
    // which 3 share that top, Columns is 3 and Rows is 12 / 3 = 4.
    int columns = 0;
    for (const QRectF& label : labels)
        columns += label.top() == labels.front().top();
    // At least one column and one row, even when the sheet gives no labels; this also keeps the
    // next line from dividing by zero.
    stock.Columns = std::max(1, columns);
    stock.Rows = std::max<int>(1, static_cast<int>(labels.size()) / stock.Columns);
    QString error;
    if (!SaveLabelStock(UserLabelStockFile(), stock, &error)) {
        TDialogs::ErrBox(_("Не удалось сохранить заготовку в файл %s: %s", {UserLabelStockFile(), error}));
        return false;
    }
    // Only a stock written to the user's file joins the catalogue and the combo, where it becomes
    // the current item.
    FCatalogue.push_back(stock);
    FStocks->addItem(stock.Title());
    FStocks->setCurrentIndex(FStocks->count() - 1);
    return true;
}

void TfrmPageSetup::SetWorkspace(TTavkaWorkspace* workspace)
{
    FWorkspace = workspace;
    // Both buttons' slots dereference FWorkspace, so they are shown only when there is one.
    FCalibration->setVisible(workspace != nullptr);
    FLabelPrinter->setVisible(workspace != nullptr);
}

void TfrmPageSetup::SetUpLabelPrinter()
{
    // The test label takes the label's size as it stands in the dialog.
    TakeFields();
    const QString refusal = FModel.Refusal();
    if (!refusal.isEmpty()) {
        TDialogs::ErrBox(refusal);
        return;
    }
    // The printer is passed by the name the combo shows.
    TLabelPrinterDialog dialog(*FWorkspace, FPrinters->currentText(), FModel.LabelWidthMm(), FModel.LabelHeightMm(), this);
    dialog.exec();
}

void TfrmPageSetup::Calibrate()
{
    // The test sheet shows the page setup as it stands in the dialog.
    TakeFields();
    const QString refusal = FModel.Refusal();
    if (!refusal.isEmpty()) {
        TDialogs::ErrBox(refusal);
        return;
    }
    // The test sheet is built from the accepted setup and the typed label size, the same way
    // SaveStockAs lays out its labels.
    layout::TTestSheet sheet;
    sheet.Sheet = SheetOf(FModel.Accept());
    sheet.LabelWidth = FModel.LabelWidthMm();
    sheet.LabelHeight = FModel.LabelHeightMm();
    TCalibrationDialog dialog(*FWorkspace, sheet, this);
    dialog.exec();
}

void TfrmPageSetup::TakeFields()
{
    // Only the typed texts are copied here. Printer, format and orientation reach the model
    // through their signals.
    FModel.MarginLeftText = FMargins[0]->text();
    FModel.MarginTopText = FMargins[1]->text();
    FModel.MarginRightText = FMargins[2]->text();
    FModel.MarginBottomText = FMargins[3]->text();
    FModel.DxText = FDx->text();
    FModel.DyText = FDy->text();
    FModel.WidthText = FWidth->text();
    FModel.HeightText = FHeight->text();
    FModel.LabelWidthText = FLabelWidth->text();
    FModel.LabelHeightText = FLabelHeight->text();
}

void TfrmPageSetup::accept()
{
    // Overrides QDialog::accept, so OK leaves the dialog open while the model refuses the values.
    TakeFields();
    const QString refusal = FModel.Refusal();
    if (!refusal.isEmpty()) {
        TDialogs::ErrBox(refusal);
        return;
    }
    // A smaller label (a stock chosen, a size typed) may leave objects of
    // the layout outside it, which stops every print until they are moved:
    // said now, while the person can still keep the old size.
    // (Only what the new size leaves outside: objects already beyond the
    // label are the designer's matter, and an unchanged size asks nothing.)
    QStringList outside = ObjectsOutside(FModel.LabelWidthMm(), FModel.LabelHeightMm());
    // Names already outside at the opening size are dropped, so only objects the change pushes out
    // are listed. With an unchanged size the list ends up empty.
    for (const QString& before : ObjectsOutside(FInitialLabelWidth, FInitialLabelHeight))
        outside.removeAll(before);
    // Answering no keeps the dialog open with the new size still typed.
    if (!outside.isEmpty() &&
        !TDialogs::MsgDlgYesNo(_("На тавке %s × %s мм за её границами окажутся: %s. Их нужно будет передвинуть, иначе тавки не напечатаются. Применить этот размер?",
                                 {FLabelWidth->text(), FLabelHeight->text(), outside.join(QStringLiteral(", "))}),
                               mtWarning))
        return;
    QDialog::accept();
}

QStringList TfrmPageSetup::ObjectsOutside(double widthMm, double heightMm) const
{
    QStringList names;
    // Without a workspace, without a report page, or with a size not above zero, nothing is
    // reported.
    const layout::TReportPage* page = FWorkspace ? FWorkspace->Shablon().FirstReportPage() : nullptr;
    if (!page || widthMm <= 0 || heightMm <= 0)
        return names;
    // Measured as the print measures it: to the label's edge, a hair over.
    const double width = widthMm * layout::kUnitsPerMm + 0.01;
    // The 0.01 units of slack keep an object ending exactly on the edge from counting as outside.
    const double height = heightMm * layout::kUnitsPerMm + 0.01;
    page->ForEach([&](const layout::TLayoutObject& object) {
        // ForEach also visits the page itself, which is skipped. Only right and bottom edges are
        // checked.
        if (&object != page && (object.Left + object.Width > width || object.Top + object.Height > height))
            names.append(object.Name);
    });
    return names;
}

void TfrmPageSetup::SetWrittenFile(const QString& file)
{
    // Said before OK: the file on disk changes at once, not at the next save.
    const QString text = file.isEmpty() ? QString()
                                        : _("По OK параметры страницы сразу запишутся в файл шаблона %s (Ctrl+Z в окне тавки вернёт прежние).",
                                            {QFileInfo(file).fileName()});
    // An empty file gives empty text and hides the note; the tooltip shows the full path with the
    // platform's separators.
    FWriteNote->setText(text);
    FWriteNote->setAccessibleName(text);
    FWriteNote->setToolTip(QDir::toNativeSeparators(file));
    FWriteNote->setVisible(!text.isEmpty());
}

std::optional<TPageSetupState> TfrmPageSetup::EdipPage(TTavkaWorkspace& workspace, QWidget* parent, const QString& writtenTo)
{
    const layout::TReportPage* label = workspace.Shablon().FirstReportPage();
    // The size the person gave (the page's width in whole layout units is
    // a few hundredths of a millimetre off it).
    const double width = label ? label->PaperWidth : 0;
    // Without a report page, both sizes are 0.
    const double height = label ? label->PaperHeight : 0;
    TfrmPageSetup dialog(workspace.ParamTavka, width, height, parent);
    dialog.SetWorkspace(&workspace);
    dialog.SetWrittenFile(writtenTo);
    // Cancel returns no state. OK returns the model's accepted setup together with the label size.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return TPageSetupState{dialog.Model().Accept(), dialog.Model().LabelWidthMm(), dialog.Model().LabelHeightMm()};
}
