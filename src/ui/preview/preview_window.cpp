/*
 * Shows a prepared report in a modal dialog with a toolbar, a side panel (start-position box,
 * outline and thumbnails), the page canvas and a status line. Changing the start position restarts
 * the report, and ReportChanged then rebuilds the canvas, thumbnails, outline and page box from
 * it. Printing and every export go through RunOutput, which shows progress, reports failure and
 * writes the journal entry only for outputs that finish. Search collects the matching labels once
 * for each new text, and repeating the same text steps through them.
 */
#include "preview_window.h"

#include "workspace/output_messages.h"

#include "output_progress.h"
#include "preview_canvas.h"
#include "ui/dialogs/message_service.h"
#include "domain/files/localization.h"
#include "domain/params/param_list.h"
#include "domain/params/param_tag.h"
#include "domain/print/print_queue.h"
#include "domain/table/data_table.h"
#include "layout/printer_service.h"
#include "layout/report_output.h"
#include "workspace/journal_reprint.h"
#include "workspace/tavka_workspace.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace layout;

namespace {

// Thumbnails painted when they come into view, from a small cache of
// their own.
class TThumbnailModel : public QAbstractListModel
{
public:
    // The thumbnails keep their own 16 MB cache, separate from the canvas's, so scrolling the list
    // does not push large pages out of the canvas cache.
    TThumbnailModel(const TPreparedReport& report, QObject* parent)
        : QAbstractListModel(parent)
        , FReport(report)
        , FImages(report, 16LL * 1024 * 1024)
    {
    }
    // One row per page, and no children, because the model is a flat list.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : FReport.PageCount(); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole)
            return QString::number(index.row() + 1);
        if (role == Qt::DecorationRole) {
            const QSizeF units = FImages.PageUnits(index.row());
            // The scale makes the longer side of the page 140 pixels, which matches the view's
            // icon size. For example, a page 400 by 600 units gets k = 140 / 600 and comes out
            // about 93 by 140.
            const double k = 140.0 / std::max(units.width(), units.height());
            return QPixmap::fromImage(FImages.Page(index.row(), k, 1.0));
        }
        return {};
    }

private:
    const TPreparedReport& FReport;
    // This is mutable because data() is const, but painting a page fills the cache.
    mutable TPageImages FImages;
};

} // namespace

// FJournalSource is taken from the workspace when the window opens, and every output of this
// preview is journaled against it.
TPreviewWindow::TPreviewWindow(const TPreparedReport& report, TTavkaWorkspace& workspace, QWidget* parent)
    : QDialog(parent)
    , FReport(report)
    , FWorkspace(workspace)
    , FJournalSource(workspace.RunJournalSource())
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(_("Предварительный просмотр"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("PreviewToolbar"));
    layout->addWidget(toolbar);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    // The side panel: where the first sheet starts, outline, thumbnails.
    FSide = new QWidget(splitter);
    auto* side = new QVBoxLayout(FSide);
    side->setContentsMargins(0, 0, 0, 0);
    auto* startRow = new QHBoxLayout;
    startRow->setContentsMargins(6, 4, 6, 2);
    auto* startLabel = new QLabel(_("&Начать с позиции:"), FSide);
    startRow->addWidget(startLabel);
    FStartBox = new QSpinBox(FSide);
    FStartBox->setObjectName(QStringLiteral("PreviewStartPosition"));
    FStartBox->setAccessibleName(_("Первая тавка на позиции первого листа"));
    FStartBox->setToolTip(_("Начатый лист: первая тавка встаёт на эту позицию первого листа (слева направо, затем вниз)"));
    // The labels per sheet come from the first item's layout. With no items the box allows only
    // position 1.
    const int perSheet = FReport.ItemCount() > 0 ? TPreparedReport::LabelsPerSheet(FReport.Layout(0)) : 1;
    FStartBox->setRange(1, perSheet);
    FStartBox->setValue(FReport.StartPosition());
    // With keyboard tracking off, a typed number is applied only on Enter or when focus leaves,
    // not digit by digit.
    FStartBox->setKeyboardTracking(false);
    startLabel->setBuddy(FStartBox);
    startRow->addWidget(FStartBox);
    // The sheet's count beside the box: a position past it is not taken.
    startRow->addWidget(new QLabel(_("из %d", {perSheet}), FSide));
    startRow->addStretch(1);
    side->addLayout(startRow);
    connect(FStartBox, &QSpinBox::valueChanged, this, &TPreviewWindow::SetStartPosition);
    FPanels = new QTabWidget(FSide);
    side->addWidget(FPanels, 1);
    FPanels->setObjectName(QStringLiteral("PreviewPanels"));
    FCanvas = new TPreviewCanvas(FReport, splitter);
    FCanvas->setAccessibleName(_("Страницы"));
    splitter->addWidget(FSide);
    splitter->addWidget(FCanvas);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 900});
    layout->addWidget(splitter, 1);
    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("PreviewStatus"));
    FStatus->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(FStatus);
    BuildToolbar(toolbar);
    BuildPanels();
    connect(FCanvas, &TPreviewCanvas::CurrentPageChanged, this, &TPreviewWindow::PageChanged);
    connect(FCanvas, &TPreviewCanvas::ZoomChanged, this, &TPreviewWindow::ZoomChanged);
    // A click marks just that label, replacing any search marks, and shows the label's record in
    // the status line.
    connect(FCanvas, &TPreviewCanvas::LabelClicked, this, [this](int page, int label) {
        FCanvas->SetMarks({{page, label}});
        FStatus->setText(LabelInfo(page, label));
    });
    // Sheets of labels want room: most of the screen, and the whole
    // toolbar when the screen has it.
    const QRect screen = this->screen()->availableGeometry();
    const int toolbarWidth = toolbar->sizeHint().width();
    // For example, an available screen of 1920 by 1040 gives min(1920, max(1100, 1728, toolbar))
    // wide and min(1040, max(760, 936)) = 936 high. The 1100 and 760 floors never exceed the
    // screen.
    resize(std::min(screen.width(), std::max({1100, screen.width() * 9 / 10, toolbarWidth})),
           std::min(screen.height(), std::max(760, screen.height() * 9 / 10)));
    // This runs after the resize, so the first view is at real size, in factor mode.
    FCanvas->SetZoom(1.0);
    // This makes the page box show page 1 before any scrolling happens.
    PageChanged(0);
    FStatus->setText(_("Страниц: %d, тавок: %d", {FReport.PageCount(), FReport.LabelCount()}));
    FCanvas->setFocus();
}

void TPreviewWindow::SetStartPosition(int position)
{
    // An empty report has no layout to size a sheet from. An unchanged position would restart for
    // nothing.
    if (FReport.ItemCount() == 0 || position == FReport.StartPosition())
        return;
    // Restart may settle on a position other than the one asked for. The box is then set back to
    // it with its signal blocked, so this slot is not entered again.
    FReport.Restart(std::clamp(position, 1, TPreparedReport::LabelsPerSheet(FReport.Layout(0))));
    if (FStartBox->value() != FReport.StartPosition()) {
        const QSignalBlocker quiet(FStartBox);
        FStartBox->setValue(FReport.StartPosition());
    }
    ReportChanged();
}

void TPreviewWindow::ReportChanged()
{
    FCanvas->ReportChanged();
    // The thumbnail view gets a new model, with an empty cache, for the new placement. deleteLater
    // defers deleting the old model to the event loop instead of deleting it during this call.
    QAbstractItemModel* previous = FThumbnails->model();
    FThumbnails->setModel(new TThumbnailModel(FReport, FThumbnails));
    if (previous)
        previous->deleteLater();
    FillOutline();
    // The page count may have changed, so the box's range and the " / N" label are redone.
    FPageBox->setRange(1, std::max(1, FReport.PageCount()));
    FPageCount->setText(QStringLiteral(" / %1 ").arg(FReport.PageCount()));
    // The old matches point at label positions from the previous placement.
    FFound.clear();
    FStatus->setText(_("Страниц: %d, тавок: %d", {FReport.PageCount(), FReport.LabelCount()}));
}

TPreviewWindow::~TPreviewWindow() = default;

void TPreviewWindow::BuildToolbar(QToolBar* toolbar)
{
    auto icon = [this](QStyle::StandardPixmap pixmap) { return style()->standardIcon(pixmap); };
    // Commands with their words; navigation, zoom and search as pictures
    // with tooltips.
    Qt::ToolButtonStyle buttonStyle = Qt::ToolButtonTextBesideIcon;
    // add creates a toolbar action with an object name and an optional shortcut, puts the shortcut
    // into the tooltip, and styles its button. buttonStyle is captured by reference, so each
    // button takes the style current when it is added: text beside icon for the commands, icon
    // only from the navigation on, and text again after the panel switch.
    auto add = [toolbar, &buttonStyle](const QIcon& icon, const QString& text, const char* name, const QKeySequence& key = {}) {
        QAction* action = toolbar->addAction(icon, text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        if (!key.isEmpty())
            action->setToolTip(text + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + u')');
        if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action))) {
            // An action without an icon shows only its words.
            button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : buttonStyle);
            // Reached with Tab too (a toolbar's buttons take no focus).
            button->setFocusPolicy(Qt::TabFocus);
        }
        return action;
    };
    QAction* print = add(icon(QStyle::SP_DialogApplyButton), _("Печать"), "PreviewPrint", QKeySequence::Print);
    // Print sends to the run's printer straight away. The dialog is only for "Печать на...".
    connect(print, &QAction::triggered, this, [this] { PrintTo(RunPrinter()); });
    QAction* printTo = add(QIcon(), _("Печать на..."), "PreviewPrintTo");
    connect(printTo, &QAction::triggered, this, &TPreviewWindow::PrintWithDialog);
    toolbar->addSeparator();
    QAction* pdf = add(icon(QStyle::SP_DialogSaveButton), _("Экспорт в PDF"), "PreviewExportPdf",
                       QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(pdf, &QAction::triggered, this, &TPreviewWindow::ExportPdf);
    QAction* images = add(QIcon(), _("Экспорт в рисунки"), "PreviewExportImages");
    connect(images, &QAction::triggered, this, &TPreviewWindow::ExportImages);
    QAction* quick = add(QIcon(), _("Быстрый экспорт"), "PreviewQuickExport");
    quick->setToolTip(_("PDF рядом с файлом данных"));
    connect(quick, &QAction::triggered, this, &TPreviewWindow::QuickExport);
    // A printer spoken to in its own language: its dots can be looked at.
    const layout::TLabelPrinterSetup labelPrinter = FWorkspace.LabelPrinterSetup(RunPrinter());
    // The label printer's setup is looked up once, for the printer current when the window opens.
    // The dots button exists only when that printer speaks a language.
    if (labelPrinter.SpeaksLanguage()) {
        QAction* dots = add(QIcon(), _("Точки принтера"), "PreviewPrinterDots");
        dots->setCheckable(true);
        dots->setToolTip(_("Тавки так, как их напечатает %s: точками его головки, %d dpi", {RunPrinter(), labelPrinter.Dpi}));
        connect(dots, &QAction::toggled, this,
                [this, dpi = labelPrinter.Dpi](bool on) { FCanvas->ShowPrinterDots(on ? dpi : 0); });
    }
    toolbar->addSeparator();

    buttonStyle = Qt::ToolButtonIconOnly;
    QAction* first = add(icon(QStyle::SP_MediaSkipBackward), _("Первая страница"), "PreviewFirst");
    QAction* previous = add(icon(QStyle::SP_MediaSeekBackward), _("Предыдущая страница"), "PreviewPrevious");
    FPageBox = new QSpinBox(toolbar);
    FPageBox->setObjectName(QStringLiteral("PreviewPageBox"));
    FPageBox->setAccessibleName(_("Номер страницы"));
    FPageBox->setRange(1, std::max(1, FReport.PageCount()));
    FPageBox->setKeyboardTracking(false);
    toolbar->addWidget(FPageBox);
    FPageCount = new QLabel(QStringLiteral(" / %1 ").arg(FReport.PageCount()), toolbar);
    toolbar->addWidget(FPageCount);
    QAction* next = add(icon(QStyle::SP_MediaSeekForward), _("Следующая страница"), "PreviewNext");
    QAction* last = add(icon(QStyle::SP_MediaSkipForward), _("Последняя страница"), "PreviewLast");
    connect(first, &QAction::triggered, this, [this] { FCanvas->GoToPage(0); });
    connect(previous, &QAction::triggered, this, [this] { FCanvas->GoToPage(FCanvas->CurrentPage() - 1); });
    connect(next, &QAction::triggered, this, [this] { FCanvas->GoToPage(FCanvas->CurrentPage() + 1); });
    connect(last, &QAction::triggered, this, [this] { FCanvas->GoToPage(FReport.PageCount() - 1); });
    // The box counts from 1 and the canvas from 0. The check skips a move when the box only
    // follows the canvas.
    connect(FPageBox, &QSpinBox::valueChanged, this, [this](int page) {
        if (page - 1 != FCanvas->CurrentPage())
            FCanvas->GoToPage(page - 1);
    });

    toolbar->addSeparator();
    FZoomBox = new QComboBox(toolbar);
    FZoomBox->setObjectName(QStringLiteral("PreviewZoom"));
    FZoomBox->setAccessibleName(_("Масштаб"));
    FZoomBox->setEditable(true);
    FZoomBox->setInsertPolicy(QComboBox::NoInsert);
    // As wide as a percentage, not as the longest mode's name (the list
    // shows the names whole): the toolbar keeps room for all its buttons.
    FZoomBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FZoomBox->setMinimumContentsLength(5);
    // The item data tells the choices apart: -1 is fit page, -2 is fit width, and any other value
    // is a percentage.
    FZoomBox->addItem(_("Страница целиком"), -1);
    FZoomBox->addItem(_("По ширине"), -2);
    for (int percent : {25, 50, 75, 100, 150, 200, 300})
        FZoomBox->addItem(QStringLiteral("%1%").arg(percent), percent);
    // The popup list is widened to its longest entry, while the box itself stays narrow.
    FZoomBox->view()->setMinimumWidth(FZoomBox->view()->sizeHintForColumn(0) + 2 * FZoomBox->view()->frameWidth() + 8);
    toolbar->addWidget(FZoomBox);
    // activated fires only on the person's choice, not when ZoomChanged sets the index, so no zoom
    // loop arises.
    connect(FZoomBox, &QComboBox::activated, this, [this](int index) {
        const int value = FZoomBox->itemData(index).toInt();
        if (value == -1)
            FCanvas->SetZoomMode(TPreviewCanvas::zmFitPage);
        else if (value == -2)
            FCanvas->SetZoomMode(TPreviewCanvas::zmFitWidth);
        else
            FCanvas->SetZoom(value / 100.0);
    });
    // Typed text is read as a percentage. "150 %" loses the sign and spaces and gives 1.5. Text
    // that is not a number, or a value of 0 or below, is ignored.
    connect(FZoomBox->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        bool ok = false;
        const int percent = FZoomBox->currentText().remove(u'%').trimmed().toInt(&ok);
        if (ok && percent > 0)
            FCanvas->SetZoom(percent / 100.0);
    });
    toolbar->addSeparator();
    FSearch = new QLineEdit(toolbar);
    FSearch->setObjectName(QStringLiteral("PreviewSearch"));
    FSearch->setPlaceholderText(_("Найти тавку"));
    FSearch->setAccessibleName(_("Найти тавку"));
    FSearch->setClearButtonEnabled(true);
    // Room for the words asking for a label, whatever the language.
    FSearch->setMinimumWidth(FSearch->fontMetrics().horizontalAdvance(FSearch->placeholderText()) + 48);
    FSearch->setMaximumWidth(220);
    toolbar->addWidget(FSearch);
    connect(FSearch, &QLineEdit::returnPressed, this, [this] { Find(FSearch->text()); });
    QAction* find = add(icon(QStyle::SP_FileDialogContentsView), _("Найти"), "PreviewFind", QKeySequence::FindNext);
    connect(find, &QAction::triggered, this, [this] { Find(FSearch->text()); });
    // Ctrl+F belongs to the window, not the toolbar, so it works wherever focus is and moves it to
    // the search field.
    QAction* focusSearch = new QAction(this);
    focusSearch->setShortcut(QKeySequence::Find);
    connect(focusSearch, &QAction::triggered, FSearch, qOverload<>(&QWidget::setFocus));
    addAction(focusSearch);
    toolbar->addSeparator();
    // The panel switch is a picture too: the commands after it keep their
    // place on a narrow screen.
    QAction* panels = add(icon(QStyle::SP_FileDialogListView), _("Оглавление"), "PreviewOutline");
    // This is set after the panel switch is added, so that button stays icon-only while Edit and
    // Close get their words.
    buttonStyle = Qt::ToolButtonTextBesideIcon;
    panels->setCheckable(true);
    panels->setChecked(true);
    connect(panels, &QAction::toggled, this, [this](bool on) { FSide->setVisible(on); });
    QAction* edit = add(QIcon(), _("Изменить"), "PreviewEdit");
    edit->setToolTip(_("Закрыть просмотр и открыть шаблон тавки"));
    // The signal goes out before the dialog closes, so its handler runs while the preview still
    // exists.
    connect(edit, &QAction::triggered, this, [this] {
        emit EditRequested();
        accept();
    });
    QAction* close = add(icon(QStyle::SP_DialogCloseButton), _("Закрыть"), "PreviewClose");
    connect(close, &QAction::triggered, this, &QDialog::accept);
}

void TPreviewWindow::FillOutline()
{
    FOutline->clear();
    // One entry per queue item: its template and record range, at its
    // first page.
    std::vector<int> firstPage(static_cast<size_t>(FReport.ItemCount()), -1);
    for (int page = 0; page < FReport.PageCount(); ++page) {
        for (const auto& placement : FReport.Page(page).Labels) {
            int& first = firstPage[static_cast<size_t>(placement.Item)];
            if (first < 0)
                first = page;
        }
    }
    for (int item = 0; item < FReport.ItemCount(); ++item) {
        const TLabelSource& source = FReport.Source(item);
        int low = -1, high = -1;
        // The lowest and highest record numbers over the item's rows, skipping rows with no record
        // (a negative number). If every row is skipped, the range text stays empty.
        for (int row = 0; row < source.RowCount(); ++row) {
            const int record = source.RecordOfRow(row);
            if (record < 0)
                continue;
            low = low < 0 ? record : std::min(low, record);
            high = std::max(high, record);
        }
        QString name;
        // Only queue items carry a template file name. For any other source the name stays empty.
        if (const auto* queueItem = dynamic_cast<const TPrintQueueItem*>(&source))
            name = queueItem->ShablonFileName.isEmpty() ? _("новый, не сохранён")
                                                        : QFileInfo(queueItem->ShablonFileName).fileName();
        // Records are shown from 1: records 4 to 9 read as "записи 5–10".
        const QString range = low < 0 ? QString() : _("записи %d–%d", {low + 1, high + 1});
        auto* entry = new QTreeWidgetItem(FOutline, {QStringLiteral("%1  %2  (%3)").arg(name, range,
                                                                                     _("тавок: %d", {source.RowCount()}))});
        entry->setData(0, Qt::UserRole, firstPage[static_cast<size_t>(item)]);
    }
}

void TPreviewWindow::BuildPanels()
{
    FOutline = new QTreeWidget(FPanels);
    FOutline->setObjectName(QStringLiteral("PreviewOutlineTree"));
    FOutline->setAccessibleName(_("Оглавление"));
    FOutline->setHeaderHidden(true);
    FOutline->setRootIsDecorated(false);
    FillOutline();
    // This is the same page stored by FillOutline; -1 means the item has no page.
    connect(FOutline, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* entry) {
        const int page = entry->data(0, Qt::UserRole).toInt();
        if (page >= 0)
            FCanvas->GoToPage(page);
    });
    FPanels->addTab(FOutline, _("Оглавление"));

    FThumbnails = new QListView(FPanels);
    FThumbnails->setObjectName(QStringLiteral("PreviewThumbnails"));
    FThumbnails->setAccessibleName(_("Миниатюры"));
    FThumbnails->setModel(new TThumbnailModel(FReport, FThumbnails));
    // 140 matches the scale TThumbnailModel paints at, so thumbnails are not scaled again.
    FThumbnails->setIconSize(QSize(140, 140));
    FThumbnails->setUniformItemSizes(true);
    FThumbnails->setViewMode(QListView::ListMode);
    FThumbnails->setSpacing(4);
    connect(FThumbnails, &QListView::clicked, this, [this](const QModelIndex& index) { FCanvas->GoToPage(index.row()); });
    FPanels->addTab(FThumbnails, _("Миниатюры"));
}

void TPreviewWindow::PageChanged(int page)
{
    // The box's signal is blocked while it follows the canvas. Otherwise its valueChanged would
    // send the canvas to the page again.
    if (FPageBox->value() != page + 1) {
        const QSignalBlocker block(FPageBox);
        FPageBox->setValue(page + 1);
    }
}

void TPreviewWindow::ZoomChanged(double zoom)
{
    // The box shows the zoom in percent; a fitting mode (its name longer
    // than the box) is named in the tooltip.
    int mode = -1;
    if (FCanvas->ZoomMode() == TPreviewCanvas::zmFitPage)
        mode = 0;
    else if (FCanvas->ZoomMode() == TPreviewCanvas::zmFitWidth)
        mode = 1;
    if (mode >= 0)
        FZoomBox->setCurrentIndex(mode);
    // The edit text is set after the index, so the box shows the percentage even in a fit mode.
    FZoomBox->setEditText(QStringLiteral("%1%").arg(qRound(zoom * 100)));
    FZoomBox->setToolTip(mode >= 0 ? _("Масштаб: %s", {FZoomBox->itemText(mode)}) : _("Масштаб"));
}

// ---- search and the record of a label -------------------------------------------------------

int TPreviewWindow::Find(const QString& text)
{
    // Surrounding spaces are ignored, and an empty search does nothing and answers 0.
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return 0;
    // A new text scans every label on every page once. A label counts once when any of its row's
    // texts contains the words, ignoring case. The matches are kept in page order.
    if (wanted != FFoundText) {
        FFound.clear();
        FFoundIndex = 0;
        FFoundText = wanted;
        for (int page = 0; page < FReport.PageCount(); ++page) {
            const auto& labels = FReport.Page(page).Labels;
            for (size_t label = 0; label < labels.size(); ++label) {
                const QStringList texts = FReport.Source(labels[label].Item).RowTexts(labels[label].Row);
                for (const QString& value : texts) {
                    if (value.contains(wanted, Qt::CaseInsensitive)) {
                        FFound.emplace_back(page, static_cast<int>(label));
                        break;
                    }
                }
            }
        }
    } else if (!FFound.empty()) {
        // Searching the same text again steps to the next match and wraps after the last one.
        FFoundIndex = (FFoundIndex + 1) % static_cast<int>(FFound.size());
    }
    // With no match, all marks are removed and the status says so.
    if (FFound.empty()) {
        FCanvas->SetMarks({});
        FStatus->setText(_("«%s» не найдено", {wanted}));
        return 0;
    }
    // The marks are rotated so the current match comes first, which is the one SetMarks scrolls
    // to. For example, three matches at index 1 give the order 1, 2, 0.
    std::vector<std::pair<int, int>> marks(FFound.begin() + FFoundIndex, FFound.end());
    marks.insert(marks.end(), FFound.begin(), FFound.begin() + FFoundIndex);
    FCanvas->SetMarks(marks);
    const auto [page, label] = FFound[static_cast<size_t>(FFoundIndex)];
    FStatus->setText(_("Найдено: %d из %d. ", {FFoundIndex + 1, static_cast<int>(FFound.size())}) + LabelInfo(page, label));
    return static_cast<int>(FFound.size());
}

QString TPreviewWindow::LabelInfo(int page, int label) const
{
    // label must be a valid index on that page. A row with no table record (a negative number)
    // gets only the page and label numbers.
    const auto& placement = FReport.Page(page).Labels[static_cast<size_t>(label)];
    const TLabelSource& source = FReport.Source(placement.Item);
    const int record = source.RecordOfRow(placement.Row);
    QString text = _("Страница %d, тавка %d", {page + 1, label + 1});
    if (record >= 0) {
        // The record's row in the table as shown. A negative answer leaves that part out.
        const int row = FWorkspace.Table().RowPosition(record);
        text += QStringLiteral(": ") + _("запись %d", {record + 1});
        if (row >= 0)
            text += QStringLiteral(" ") + _("(строка %d таблицы)", {row + 1});
        // The first data values tell the part.
        QStringList values;
        // Only non-empty values count, and the loop stops at the third one, so at most three name
        // = value pairs are listed.
        for (const TParamTag* param : FWorkspace.Params().DataList()) {
            QString value;
            if (source.Value(placement.Row, param->Name(), value) && !value.isEmpty())
                values.append(param->Name() + QStringLiteral(" = ") + value);
            if (values.size() == 3)
                break;
        }
        if (!values.isEmpty())
            text += QStringLiteral(" — ") + values.join(QStringLiteral("; "));
    }
    return text;
}

// ---- print and export ---------------------------------------------------------------------

QString TPreviewWindow::RunPrinter() const
{
    // A name of only spaces counts as none and falls back to the system's current printer.
    return FWorkspace.FPrinterName.trimmed().isEmpty() ? TPrinterService::CurrentPrinter() : FWorkspace.FPrinterName;
}

bool TPreviewWindow::RunOutput(const QString& title, const std::function<TOutputResult(const layout::TProgress&)>& output,
                               const std::function<QString(const TOutputResult&)>& done,
                               const TTavkaWorkspace::TJournalOutput& journal)
{
    // The progress box is created and gone within this call, so the messages below appear on their
    // own.
    const TOutputResult result = RunOutputWithProgress(this, title, FReport.PageCount(), output);
    // The progress is gone before anything is said.
    if (!result.Ok) {
        TDialogs::ErrBox(_("Ошибка при печати: %s", {OutputFailureText(result)}));
        return false;
    }
    // A cancel is reported as such. Otherwise the caller's done text is shown, for example the
    // printer or file written to.
    FStatus->setText(result.Cancelled ? _("Прервано пользователем") : done(result));
    if (!result.Cancelled)
        FWorkspace.JournalOutput(FReport, FJournalSource, journal);
    return !result.Cancelled;
}

bool TPreviewWindow::PrintTo(const QString& printer)
{
    return PrintTo(printer, layout::TPrintChoices());
}

bool TPreviewWindow::PrintTo(const QString& printer, const layout::TPrintChoices& choices)
{
    // In the printer's own language when it speaks one.
    QStringList how{FWorkspace.PrinterLanguageText(printer), PrintChoicesText(choices)};
    how.removeAll(QString());
    return RunOutput(
        _("Печать"),
        [this, &printer, &choices](const auto& progress) {
            return FWorkspace.PrintOnPrinter(FReport, printer, choices, progress);
        },
        [&printer](const TOutputResult&) { return _("Отправлено на принтер %s", {printer}); },
        {QStringLiteral("printer"), printer, how.join(QStringLiteral(", "))});
}

void TPreviewWindow::PrintWithDialog()
{
    // The dialog starts on the run's printer at high resolution.
    QPrinter printer(QPrinterInfo::printerInfo(RunPrinter()), QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(_("Печать на..."));
    if (dialog.exec() == QDialog::Accepted) {
        layout::TPrintChoices choices;
        // Only copies, collation and duplex are taken from the dialog. The print itself goes
        // through the workspace, to the printer named in the dialog.
        choices.Copies = printer.copyCount();
        choices.Collate = printer.collateCopies();
        choices.Duplex = static_cast<int>(printer.duplex());
        PrintTo(printer.printerName(), choices);
    }
}

bool TPreviewWindow::ExportPdfTo(const QString& path)
{
    return RunOutput(
        _("Экспорт в PDF"),
        [this, &path](const auto& progress) { return layout::ExportPdf(FReport, path, QStringLiteral("labels"), progress); },
        [&path](const TOutputResult&) { return _("Записан файл %s", {path}); },
        {QStringLiteral("pdf"), QFileInfo(path).absoluteFilePath(), QString()});
}

bool TPreviewWindow::ExportImagesTo(const QString& folder, const QString& extension)
{
    // The rules of silent image export: "label.N", 300 dpi, black and white.
    return RunOutput(
        _("Экспорт в рисунки"),
        [this, &folder, &extension](const auto& progress) {
            return layout::ExportImages(FReport, folder, QStringLiteral("label"), extension, 300, true, progress);
        },
        [&folder](const TOutputResult& result) {
            return _("Записано рисунков: %d в папку %s", {static_cast<int>(result.Files.size()), folder});
        },
        {QStringLiteral("images"), QFileInfo(folder).absoluteFilePath(), extension + QStringLiteral(" 300 dpi")});
}

void TPreviewWindow::ExportPdf()
{
    const QString path = QFileDialog::getSaveFileName(this, _("Экспорт в PDF"), QuickExportPath(),
                                                      _("Документ PDF (*.pdf)"), nullptr, QFileDialog::DontUseNativeDialog);
    // ".pdf" is added when missing, in any case: "parts" becomes "parts.pdf", and "PARTS.PDF" is
    // kept.
    if (!path.isEmpty())
        ExportPdfTo(path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".pdf"));
}

void TPreviewWindow::ExportImages()
{
    QString filter;
    const QString filters = _("Рисунки PNG (*.png);;Рисунки JPEG (*.jpg);;Рисунки TIFF (*.tif);;Рисунки BMP (*.bmp)");
    // The suggestion sits in the quick-export folder, so it is next to the data file when there is
    // one.
    const QString path = QFileDialog::getSaveFileName(this, _("Экспорт в рисунки: папка и формат"),
                                                      QFileInfo(QuickExportPath()).absolutePath() + QStringLiteral("/label.png"),
                                                      filters, &filter, QFileDialog::DontUseNativeDialog);
    if (path.isEmpty())
        return;
    QString extension = QFileInfo(path).suffix();
    // With no suffix typed, the extension comes from the chosen filter. "Рисунки JPEG (*.jpg)"
    // gives "jpg": the part after "*." up to ")".
    if (extension.isEmpty())
        extension = filter.section(QStringLiteral("*."), 1).section(u')', 0, 0);
    // Only the folder and the extension are used, and any file name typed is dropped.
    // "/x/y/foo.JPG" exports ".jpg" files into "/x/y".
    ExportImagesTo(QFileInfo(path).absolutePath(), u'.' + extension.toLower());
}

QString TPreviewWindow::QuickExportPath() const
{
    const QString data = FWorkspace.DataFile();
    if (!data.isEmpty())
        return QFileInfo(data).absolutePath() + u'/' + QFileInfo(data).completeBaseName() + QStringLiteral(".pdf");
    // Without a data file, the PDF goes to the home folder.
    return QDir::homePath() + QStringLiteral("/labels.pdf");
}

void TPreviewWindow::QuickExport()
{
    const QString path = QuickExportPath();
    // A PDF of that name may be another run's, or the person's own.
    if (QFileInfo::exists(path) && !TDialogs::MsgDlgYesNo(_("Файл %s уже существует. Заменить его?", {path})))
        return;
    // The confirmation comes only when the export finished. A cancel or failure has already been
    // reported by RunOutput.
    if (ExportPdfTo(path))
        TDialogs::MsgBox(_("Создан файл %s", {path}));
}
