// The data window: parameter panel, data toolbar, grid and status line
// (the grid's columns, their menu and filters: data_page_columns.cpp).

#include "data_page.h"

#include "error_group_model.h"
#include "ui/common/page_host.h"
#include "ui/dialogs/calc_params_dialog.h"
#include "ui/dialogs/complex_params_dialog.h"
#include "ui/dialogs/constant_params_dialog.h"
#include "ui/dialogs/csv_export_dialog.h"
#include "ui/dialogs/message_service.h"
#include "domain/files/localization.h"
#include "domain/params/param_list.h"
#include "domain/table/data_table.h"
#include "domain/table/data_view.h"
#include "domain/table/param_panel.h"
#include "domain/table/table_status.h"
#include "workspace/tavka_workspace.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMetaProperty>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace {

// Cells typed in edit mode go through the table; a refused value (text in
// the copies column) is said, and the cell keeps its value.
class TValidatingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Reads the editor's user property, the value it holds, and offers it to the model as
    // EditRole. On refusal, the message names the column by its header caption and quotes the
    // typed text. Nothing else writes the value, so the cell keeps its old one.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QByteArray property = editor->metaObject()->userProperty().name();
        const QVariant value = editor->property(property.constData());
        if (!model->setData(index, value, Qt::EditRole)) {
            const QString caption = model->headerData(index.column(), Qt::Horizontal).toString();
            TDialogs::ErrBox(_("В колонке «%s» допускается только целое число; значение «%s» не принято",
                               {caption, value.toString()}));
        }
    }
};

// The grid: a group row of the error grouping shows its text across the
// whole row. (A spanned first column is not drawn at all when the table's
// last column is hidden, as the error column is.)
class TDataGrid : public QTreeView
{
public:
    using QTreeView::QTreeView;

protected:
    // Tab (and Shift+Tab) go along the row to the next shown column, then
    // to the next row, as in a spreadsheet; a tree would go down.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        // Only Tab moves with a current cell are taken over; arrows, paging and a grid with no
        // current cell go to the tree's own handling.
        const QModelIndex current = currentIndex();
        if ((action != MoveNext && action != MovePrevious) || !current.isValid())
            return QTreeView::moveCursor(action, modifiers);
        const int step = action == MoveNext ? 1 : -1;
        // The walk goes by visual position and skips hidden sections; with columns 0 to 3 and
        // column 2 hidden, Tab from 1 lands on 3.
        for (int visual = header()->visualIndex(current.column()) + step; visual >= 0 && visual < header()->count();
             visual += step) {
            const int logical = header()->logicalIndex(visual);
            if (!header()->isSectionHidden(logical))
                return current.siblingAtColumn(logical);
        }
        // Past the last shown column, the tree's own up or down step finds the neighbouring
        // visible row.
        const QModelIndex row = QTreeView::moveCursor(step > 0 ? MoveDown : MoveUp, modifiers);
        // On the first or last row the tree gives back the same row or nothing, and the cursor
        // stays put rather than wrapping.
        if (!row.isValid() || row.row() == current.row())
            return current;
        // On the new row, Tab starts at the first shown column and Shift+Tab at the last.
        for (int visual = step > 0 ? 0 : header()->count() - 1; visual >= 0 && visual < header()->count(); visual += step) {
            const int logical = header()->logicalIndex(visual);
            if (!header()->isSectionHidden(logical))
                return row.siblingAtColumn(logical);
        }
        // If every column is hidden, the row index is returned as the tree gave it.
        return row;
    }

    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Only rows whose GroupRole is true get the full-width painting below; record rows draw as
        // usual.
        if (!index.data(TErrorGroupModel::GroupRole).toBool()) {
            QTreeView::drawRow(painter, option, index);
            return;
        }
        // The rectangle spans the whole viewport rather than one column, so the group text is not
        // cut at a column edge.
        const QRect row(0, option.rect.y(), viewport()->width(), option.rect.height());
        const bool selected = selectionModel() && selectionModel()->isSelected(index);
        painter->fillRect(row, selected ? palette().highlight() : palette().alternateBase());
        // The branch arrow keeps an indentation-wide strip on the left. The text starts 4 pixels
        // after it and is elided 4 pixels before the right edge.
        const int branch = indentation();
        drawBranches(painter, QRect(row.x(), row.y(), branch, row.height()), index);
        QFont font = index.data(Qt::FontRole).value<QFont>();
        // Saving and restoring keep this row's font and pen from carrying over to the rows painted
        // after it.
        painter->save();
        painter->setFont(font);
        painter->setPen(selected ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Text));
        const QRect text = row.adjusted(branch + 4, 0, -4, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
        painter->restore();
    }
};

// Returns the typed text; ok is false on cancel, and callers act only when it is true.
QString InputName(QWidget* parent, const QString& current, bool& ok)
{
    // The title ends in a Latin "a", as the program has always written it.
    return QInputDialog::getText(parent, _("Редактирование параметрa"), _("Введите наименование параметра"),
                                 QLineEdit::Normal, current, &ok);
}

} // namespace

// The order of construction matters. The model must exist before BuildGrid sets it on the grid and
// creates the filter bar. ConnectActions needs FGrid, FParams, FRows and the labels already built.
// The Apply and Refresh calls at the end fill the columns, grouping and labels for the table as it
// is now, because the signals report only later changes.
TDataPage::TDataPage(TTavkaWorkspace& workspace, TPageHost& host, QWidget* parent)
    : QWidget(parent)
    , FWorkspace(workspace)
    , FHost(host)
{
    setObjectName(QStringLiteral("tshData"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("DataSplitter"));
    auto* panel = new QWidget(splitter);
    BuildPanel(panel);
    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(2);
    FToolbar = new QToolBar(right);
    BuildToolbar();
    rightLayout->addWidget(FToolbar);
    // FRows wraps the workspace's table, and grid indexes are turned into record numbers through
    // it (RecordOf, IndexOfRecord).
    FRows = new TErrorGroupModel(workspace.Table(), this);
    BuildGrid();
    rightLayout->addWidget(FFilterBar);
    rightLayout->addWidget(FGrid, 1);
    FFooter = new QLabel(right);
    FFooter->setObjectName(QStringLiteral("DataViewFooter"));
    FFooter->setFrameShape(QFrame::StyledPanel);
    // The count and, beside it, where the copies come from.
    auto* footerRow = new QHBoxLayout;
    footerRow->setSpacing(2);
    footerRow->addWidget(FFooter, 1);
    FCopies = new QLabel(right);
    FCopies->setObjectName(QStringLiteral("lblCopies"));
    FCopies->setFrameShape(QFrame::StyledPanel);
    FCopies->setToolTip(_("Выбрать столбец копий: правая кнопка мыши на заголовке столбца, «Копии из этого столбца»"));
    footerRow->addWidget(FCopies, 1);
    rightLayout->addLayout(footerRow);
    FSum = new QLabel(right);
    FSum->setObjectName(QStringLiteral("lblSum"));
    rightLayout->addWidget(FSum);
    splitter->addWidget(panel);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    // The split starts at 200 to 900 pixels, and only the right side grows with the window.
    splitter->setSizes({200, 900});
    layout->addWidget(splitter);
    ConnectActions();
    ApplyColumns();
    ApplyGrouping();
    RefreshFooter();
    RefreshCopiesText();
}

void TDataPage::BuildPanel(QWidget* panel)
{
    panel->setObjectName(QStringLiteral("ParamsPanel"));
    panel->setMinimumWidth(160);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 2, 4);
    auto* caption = new QLabel(_("Параметры"), panel);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    layout->addWidget(caption);
    FParams = new QListView(panel);
    FParams->setObjectName(QStringLiteral("lbParamsData"));
    FParams->setAccessibleName(_("Параметры"));
    // The list shows the table's parameter panel model directly; names change only through the
    // rename action, never in place.
    FParams->setModel(&FWorkspace.Table().Panel());
    FParams->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FParams->setContextMenuPolicy(Qt::CustomContextMenu);
    caption->setBuddy(FParams);
    layout->addWidget(FParams, 1);
    FCountParams = new QLabel(panel);
    FCountParams->setObjectName(QStringLiteral("lblCountParams"));
    layout->addWidget(FCountParams);
}

void TDataPage::BuildToolbar()
{
    FToolbar->setObjectName(QStringLiteral("tbData"));
    FToolbar->setAccessibleName(_("Панель данных"));
    FToolbar->setIconSize(QSize(16, 16));
    // Every toolbar item is one of the host's shared actions looked up by name, so enabling set by
    // the host shows here too.
    auto action = [this](const char* name) { return FHost.Action(QString::fromLatin1(name)); };
    // The tool button for an action exists only after addAction, so its text-beside-icon style is
    // set afterwards.
    auto withText = [this](QAction* item, QStyle::StandardPixmap icon) {
        item->setIcon(style()->standardIcon(icon));
        FToolbar->addAction(item);
        if (auto* button = qobject_cast<QToolButton*>(FToolbar->widgetForAction(item)))
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    };
    auto spacer = [this](int width) {
        auto* space = new QWidget(FToolbar);
        space->setFixedWidth(width);
        FToolbar->addWidget(space);
    };
    withText(action("ActionLoadDataFromFile"), QStyle::SP_DialogOpenButton);
    withText(action("ActionSaveDataToFile"), QStyle::SP_DialogSaveButton);
    FToolbar->addSeparator();
    // The load sources share one button that opens its menu on any click.
    auto* loadFrom = new QMenu(_("Загрузить из"), FToolbar);
    loadFrom->setObjectName(QStringLiteral("LoadFromMenu"));
    loadFrom->addAction(action("ActionLoadFromDBF"));
    loadFrom->addSeparator();
    loadFrom->addAction(action("ActionLoadFromTXT"));
    loadFrom->addSeparator();
    loadFrom->addAction(action("ActionLoadFromSheet"));
    loadFrom->addAction(action("ActionLoadFromCSV"));
    auto* loadButton = new QToolButton(FToolbar);
    loadButton->setObjectName(QStringLiteral("LoadFromButton"));
    loadButton->setText(_("Загрузить из"));
    loadButton->setMenu(loadFrom);
    loadButton->setPopupMode(QToolButton::InstantPopup);
    FToolbar->addWidget(loadButton);
    FToolbar->addSeparator();
    FToolbar->addAction(action("ActionExportToCSV"));
    FToolbar->addAction(action("ActionShowPreview"));
    // The expanding blank widget pushes the clear and parameter buttons to the right end, with
    // fixed 15-pixel gaps around the clear button.
    auto* stretch = new QWidget(FToolbar);
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    FToolbar->addWidget(stretch);
    spacer(15);
    withText(action("ActionClearAllData"), QStyle::SP_TrashIcon);
    spacer(15);
    withText(action("ActionComplexParam"), QStyle::SP_FileDialogDetailedView);
    FToolbar->addAction(action("ActionFixParams"));
    withText(action("ActionCalcparams"), QStyle::SP_FileDialogContentsView);
}

void TDataPage::BuildGrid()
{
    FFilterBar = new QWidget(this);
    FFilterBar->setObjectName(QStringLiteral("FilterBar"));
    auto* filterLayout = new QHBoxLayout(FFilterBar);
    filterLayout->setContentsMargins(4, 0, 4, 0);
    FFilterText = new QLabel(FFilterBar);
    FFilterText->setObjectName(QStringLiteral("lblFilter"));
    FFilterText->setTextFormat(Qt::PlainText);
    filterLayout->addWidget(FFilterText, 1);
    FClearColumnFilters = new QToolButton(FFilterBar);
    FClearColumnFilters->setObjectName(QStringLiteral("btnClearColumnFilters"));
    FClearColumnFilters->setText(_("Сбросить фильтры колонок"));
    FClearRowFilter = new QToolButton(FFilterBar);
    FClearRowFilter->setObjectName(QStringLiteral("btnClearRowFilter"));
    FClearRowFilter->setText(_("Снять фильтр команды /FILTER"));
    filterLayout->addWidget(FClearColumnFilters);
    filterLayout->addWidget(FClearRowFilter);
    // Both buttons act on the table's view: one clears every column filter, the other sets the
    // /FILTER record filter to empty.
    connect(FClearColumnFilters, &QToolButton::clicked, this, [this] { FWorkspace.Table().View().ClearColumnFilters(); });
    connect(FClearRowFilter, &QToolButton::clicked, this, [this] { FWorkspace.Table().View().SetRecordFilter({}); });

    FGrid = new TDataGrid(this);
    FGrid->setObjectName(QStringLiteral("DateGrid"));
    FGrid->setAccessibleName(_("Таблица данных"));
    FGrid->setModel(FRows);
    FGrid->setUniformRowHeights(true);
    FGrid->setAllColumnsShowFocus(true);
    FGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Editing starts off; ApplyEditMode changes triggers and selection when edit mode is toggled.
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setItemDelegate(new TValidatingDelegate(FGrid));
    FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    FGrid->setAlternatingRowColors(true);
    // Sections stay in place, and the header's right-click goes to ShowColumnMenu, which is
    // connected in ConnectActions.
    FGrid->header()->setSectionsMovable(false);
    FGrid->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    FGrid->header()->setDefaultAlignment(Qt::AlignCenter);
    // The page filters the grid's key presses itself, for Delete and Insert.
    FGrid->installEventFilter(this);
    // Header clicks sort only while the workspace allows moving data, and sortByColumn(-1) starts
    // with no sort column.
    FGrid->setSortingEnabled(FWorkspace.MoveData());
    FGrid->sortByColumn(-1, Qt::AscendingOrder);
}

void TDataPage::ConnectActions()
{
    auto action = [this](const char* name) { return FHost.Action(QString::fromLatin1(name)); };
    // Record actions and their shortcuts (Ctrl+C, Ctrl+V) belong to this
    // window: they act only while it has the focus.
    for (const char* name : {"ActionNewRecord", "ActionCopyRecord", "ActionPasteRecord", "ActionDeleteRecord"}) {
        QAction* item = action(name);
        item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The actions are added to this page so their shortcuts belong to its widget tree;
        // SetActive narrows them later.
        addAction(item);
        FRecordActions.push_back(item);
    }
    FPopData = new QMenu(this);
    FPopData->setObjectName(QStringLiteral("popData"));
    FPopData->addAction(action("ActionNewRecord"));
    FPopData->addSeparator();
    FPopData->addAction(action("ActionCopyRecord"));
    FPopData->addAction(action("ActionPasteRecord"));
    FPopData->addSeparator();
    FPopData->addAction(action("ActionDeleteRecord"));
    FPopData->addSeparator();
    FPopData->addAction(action("ActionEditData"));
    FPopData->addAction(action("ActionShowErrorData"));
    FPopData->addSeparator();
    FPopData->addAction(action("ActionShowAllColumn"));
    FPopData->addAction(action("ActionHideAllColumn"));
    FPopData->addSeparator();
    FPopData->addAction(action("ActionDeleteDuplicate"));
    // Right-click positions arrive in viewport coordinates, so the viewport maps them to the
    // screen.
    connect(FGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { FPopData->popup(FGrid->viewport()->mapToGlobal(pos)); });

    FPopParams = new QMenu(this);
    FPopParams->setObjectName(QStringLiteral("popParams"));
    FPopParams->addAction(action("ActionAddParam"));
    FPopParams->addAction(action("ActionReNameParam"));
    FPopParams->addSeparator();
    FPopParams->addAction(action("ActionDelParam"));
    connect(FParams, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { FPopParams->popup(FParams->viewport()->mapToGlobal(pos)); });

    TTavkaWorkspace& workspace = FWorkspace;
    TDataTable& table = workspace.Table();
    // Each handler runs through the host's Guarded, so a failure in it goes through the
    // workspace's one error guard.
    auto on = [this](QAction* item, std::function<void()> handler) {
        connect(item, &QAction::triggered, this, [this, handler] { FHost.Guarded(handler); });
    };
    // A new record becomes the current row and is scrolled into view.
    on(action("ActionNewRecord"), [this, &workspace] {
        const int record = workspace.NewRecord();
        FGrid->setCurrentIndex(FRows->IndexOfRecord(record));
        FGrid->scrollTo(FGrid->currentIndex());
    });
    on(action("ActionCopyRecord"), [this, &workspace] { workspace.CopyRecords(SelectedRecords()); });
    // Pasting is given the focused record, and if anything was pasted, the first pasted record
    // becomes current.
    on(action("ActionPasteRecord"), [this, &workspace] {
        const std::vector<int> pasted = workspace.PasteRecords(FocusedRecord());
        if (!pasted.empty())
            FGrid->setCurrentIndex(FRows->IndexOfRecord(pasted.front()));
    });
    on(action("ActionDeleteRecord"), [this, &workspace] { workspace.DeleteRecords(SelectedRecords()); });
    on(action("ActionClearAllData"), [&workspace] { workspace.ClearAllData(); });
    on(action("ActionDeleteDuplicate"), [&workspace] { workspace.DeleteDuplicates(); });
    on(action("ActionShowAllColumn"), [&table] { table.ShowAllColumns(); });
    on(action("ActionHideAllColumn"), [&table] { table.HideAllColumns(); });
    on(action("ActionShowErrorData"), [&workspace] { workspace.ActionShowErrorDataExecute(); });
    // Edit mode follows toggled, not the guard. The table's EditModeChanged then calls
    // ApplyEditMode, so a change made in the table also updates the action.
    connect(action("ActionEditData"), &QAction::toggled, this, [&table](bool on) { table.SetEditMode(on); });
    connect(&table, &TDataTable::EditModeChanged, this, &TDataPage::ApplyEditMode);

    on(action("ActionAddParam"), [this, &workspace] {
        bool ok = false;
        const QString name = InputName(this, QString(), ok);
        if (ok)
            workspace.AddDataParam(name);
    });
    on(action("ActionReNameParam"), [this, &workspace] {
        // Renaming needs a selected parameter; a null name means none is selected, and nothing
        // happens.
        const QString current = SelectedPanelName();
        if (current.isNull())
            return;
        bool ok = false;
        const QString name = InputName(this, current, ok);
        if (ok)
            workspace.RenameDataParam(current, name);
    });
    // The name goes to the workspace as it is, null when nothing is selected.
    on(action("ActionDelParam"), [this, &workspace] { workspace.ActionDelParamExecute(SelectedPanelName()); });
    on(action("ActionExportToCSV"), [this, &workspace] { TfrmExportToCSV::Execute(workspace, this); });
    on(action("ActionCalcparams"), [this, &workspace] { TfrmCalcParams::ShowCalcParamReference(workspace, this); });
    on(action("ActionComplexParam"), [this, &workspace] { TfrmComplexParams::ShowComplexParams(workspace, this); });
    // The constant parameters are edited as one text, which is applied only when the dialog
    // returns true.
    on(action("ActionFixParams"), [this, &workspace] {
        QString text = workspace.Params().GetConstantParamAsText();
        if (TfrmConstantParams::ShowConstantParams(workspace, text, this))
            workspace.ApplyConstantParams(text);
    });

    // Both a current-item change and a plain click refresh the host's enabling, because clicking
    // the current item can select it without moving it.
    connect(FParams->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { FHost.RefreshAction(); });
    connect(FParams, &QListView::clicked, this, [this] { FHost.RefreshAction(); });
    connect(FParams, &QListView::doubleClicked, this, &TDataPage::PanelDoubleClicked);
    // The workspace learns which record has focus before the footer is recomputed for it.
    connect(FGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        FWorkspace.SetFocusedRecord(FocusedRecord());
        RefreshFooter();
    });
    connect(FGrid->header(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        ShowColumnMenu(FGrid->header()->mapToGlobal(pos), FGrid->header()->logicalIndexAt(pos));
    });
    connect(FGrid->header(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // The person's width goes into the table; the grid's own fitting
        // does not.
        if (FFitting || column >= FWorkspace.Table().ColumnCount() || size <= 0)
            return;
        // The width is stored on the column and in FFittedWidths, keyed by the column pointer.
        TDataColumn* dataColumn = FWorkspace.Table().Column(column);
        dataColumn->Width = size;
        FFittedWidths.insert(dataColumn, size);
    });
    connect(FGrid->header(), &QHeaderView::sortIndicatorChanged, this, [this](int section, Qt::SortOrder order) {
        // The sort is remembered by the column's caption: a data file loaded
        // again makes its columns anew (and the arrow goes with them).
        const TDataTable& table = FWorkspace.Table();
        // A cleared indicator (-1) and sections past the table's columns are not remembered, so
        // the last real sort stays.
        if (section < 0 || section >= table.ColumnCount())
            return;
        FSortCaption = table.Column(section)->Caption;
        FSortOrder = order;
    });
    connect(&table, &TDataTable::ColumnsChanged, this, &TDataPage::ApplyColumns);
    // Both slots run on a reset in connection order: grouping first, then the columns.
    connect(FRows, &QAbstractItemModel::modelReset, this, &TDataPage::ApplyGrouping);
    connect(FRows, &QAbstractItemModel::modelReset, this, &TDataPage::ApplyColumns);
    // Inserted rows and a view reset change the count, so the footer is recomputed.
    connect(&table.View(), &QAbstractItemModel::rowsInserted, this, &TDataPage::RefreshFooter);
    connect(&table.View(), &QAbstractItemModel::modelReset, this, [this] {
        RefreshFilterBar();
        RefreshFooter();
    });
    connect(&table.View(), &TDataView::FilterChanged, this, [this] {
        // A filter changed: the record line counts what the view shows.
        RefreshFilterBar();
        RefreshFooter();
        // After RefreshFooter, the sum line is overwritten with FilterChangedFooter's text for the
        // focused record.
        FSum->setText(FilterChangedFooter(FWorkspace.Table(), FocusedRecord()));
    });
    // With moving off, headers also stop taking clicks, so no new sort can start.
    connect(&workspace, &TTavkaWorkspace::MoveDataChanged, this, [this](bool move) {
        FGrid->setSortingEnabled(move);
        FGrid->header()->setSectionsClickable(move);
        RefreshFilterBar();
    });
    connect(&table, &TDataTable::CopiesSourceChanged, this, &TDataPage::RefreshCopiesText);
    connect(&table, &TDataTable::ColumnsChanged, this, &TDataPage::RefreshCopiesText);
    connect(&workspace, &TTavkaWorkspace::TableStateChanged, this, &TDataPage::RefreshFilterBar);
    // Each state change refreshes the filter bar and then calls KeepSort, in connection order.
    connect(&workspace, &TTavkaWorkspace::TableStateChanged, this, &TDataPage::KeepSort);
}

// ---- state ---------------------------------------------------------------------

std::vector<int> TDataPage::SelectedRecords() const
{
    // selectedIndexes gives one index per cell, so seen keeps each record once. Indexes with a
    // negative RecordOf are skipped.
    std::vector<std::pair<int, int>> rows; // view row, record
    std::set<int> seen;
    for (const QModelIndex& index : FGrid->selectionModel()->selectedIndexes()) {
        const int record = FRows->RecordOf(index);
        if (record >= 0 && seen.insert(record).second)
            rows.emplace_back(FRows->ViewRow(index), record);
    }
    // Sorting by view row returns records in on-screen order, not selection order; rows picked as
    // 7 then 2 come back as 2, 7.
    std::sort(rows.begin(), rows.end());
    std::vector<int> records;
    records.reserve(rows.size());
    for (const auto& row : rows)
        records.push_back(row.second);
    return records;
}

int TDataPage::FocusedRecord() const
{
    // Whatever RecordOf gives for the current index is returned, also when the grid has no current
    // cell.
    return FRows->RecordOf(FGrid->currentIndex());
}

std::optional<int> TDataPage::SelectedPanelTag() const
{
    const QModelIndex current = FParams->currentIndex();
    // Only an item that is both current and selected counts, so an item left current after
    // deselection gives nothing.
    if (!current.isValid() || !FParams->selectionModel()->isSelected(current))
        return std::nullopt;
    return current.data(TParamPanel::TagRole).toInt();
}

QString TDataPage::SelectedPanelName() const
{
    const QModelIndex current = FParams->currentIndex();
    // No selection gives a null string, which callers test with isNull.
    if (!current.isValid() || !FParams->selectionModel()->isSelected(current))
        return QString();
    return current.data(Qt::DisplayRole).toString();
}

void TDataPage::RefreshFooter()
{
    const TTableFooter footer = FWorkspace.Footer(FocusedRecord());
    FSum->setText(footer.Sum);
    FCountParams->setText(footer.CountParams);
    // The count shows the table's shown rows, so filtered-out rows are not counted.
    FFooter->setText(_("Количество: %d", {FWorkspace.Table().ShownRowCount()}));
}

void TDataPage::SetActive(bool active)
{
    // When active, record shortcuts fire with the focus anywhere in the page. When inactive, they
    // fire only while the page widget itself has the focus.
    for (QAction* item : FRecordActions)
        item->setShortcutContext(active ? Qt::WidgetWithChildrenShortcut : Qt::WidgetShortcut);
}

// ---- edit mode ----------------------------------------------------------------------

void TDataPage::ApplyEditMode(bool on)
{
    // setChecked with the value the action already has emits no toggled, so this does not start a
    // loop.
    FHost.Action(QStringLiteral("ActionEditData"))->setChecked(on);
    // Edit mode selects single cells so that one can be edited; otherwise whole rows are selected.
    FGrid->setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    // While editing, Tab moves to the next column's cell.
    FGrid->setTabKeyNavigation(on);
    // AnyKeyPressed lets typing into a cell start an edit with that key.
    FGrid->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                    QAbstractItemView::AnyKeyPressed
                              : QAbstractItemView::NoEditTriggers);
}

bool TDataPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FGrid && event->type() == QEvent::KeyPress) {
        // While a cell is edited its editor has the keys, not the grid.
        const auto* key = static_cast<QKeyEvent*>(event);
        // Delete and Insert without modifiers run the host's record actions when enabled. They are
        // swallowed even when disabled, so the tree never sees them.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            QAction* remove = FHost.Action(QStringLiteral("ActionDeleteRecord"));
            if (remove->isEnabled())
                remove->trigger();
            return true;
        }
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            QAction* add = FHost.Action(QStringLiteral("ActionNewRecord"));
            if (add->isEnabled())
                add->trigger();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TDataPage::PanelDoubleClicked()
{
    const QString name = SelectedPanelName();
    // Without a selected parameter, an error box is shown and nothing moves.
    if (name.isNull()) {
        TDialogs::ErrBox(_("Выберите параметр для удаления"));
        return;
    }
    const TDataTable& table = FWorkspace.Table();
    const TDataColumn* column = table.FindColumnByName(name);
    if (!column)
        return;
    const int index = table.IndexOfColumn(column);
    // The current row stays and only the column changes; with no current cell, the first row is
    // used.
    QModelIndex target = FGrid->currentIndex().isValid() ? FGrid->currentIndex().siblingAtColumn(index)
                                                         : FRows->index(0, index);
    // An invalid sibling falls back to row 0; in an empty grid the target stays invalid.
    if (!target.isValid())
        target = FRows->index(0, index);
    FGrid->scrollTo(target);
    FGrid->setCurrentIndex(target);
    FGrid->setFocus();
}
