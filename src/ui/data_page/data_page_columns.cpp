// The data grid's columns: fitted widths, the kept sort, grouping, the header's menu, filters, copies.

#include "data_page.h"

#include "error_group_model.h"
#include "ui/common/page_host.h"
#include "ui/dialogs/universal_selector.h"
#include "domain/files/localization.h"
#include "domain/table/data_table.h"
#include "domain/table/data_view.h"
#include "workspace/tavka_workspace.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

// ---- columns and grouping ---------------------------------------------------------------

void TDataPage::ApplyColumns()
{
    // A column whose width the table set anew (a data load) is fitted to
    // its caption and the values shown, within bounds; afterwards the
    // person's own width stays.
    constexpr int kMinWidth = 40;
    constexpr int kMaxWidth = 320;
    const TDataTable& table = FWorkspace.Table();
    // With its updates on, the header works out where each resized column
    // now stands on screen, a walk through every column before it: a data
    // file of thousands of columns would take minutes. It is drawn once
    // afterwards instead.
    QHeaderView* header = FGrid->header();
    const bool updates = header->updatesEnabled();
    header->setUpdatesEnabled(false);
    for (int c = 0; c < table.ColumnCount() && c < FRows->columnCount(); ++c) {
        const TDataColumn* column = table.Column(c);
        FGrid->setColumnHidden(c, !column->Visible);
        if (column->Width <= 0 || FFittedWidths.value(column) == column->Width)
            continue;
        FFittedWidths.insert(column, column->Width);
        const int contents = std::max(FGrid->header()->sectionSizeHint(c), static_cast<QAbstractItemView*>(FGrid)->sizeHintForColumn(c)) + 8;
        FFitting = true;
        FGrid->setColumnWidth(c, std::clamp(contents, kMinWidth, kMaxWidth));
        FFitting = false;
    }
    header->setUpdatesEnabled(updates);
    KeepSort();
}

void TDataPage::KeepSort()
{
    // After the table was made anew the arrow and the rows agree again:
    // sorted by the same column, or no arrow while that column is gone.
    if (FSortCaption.isEmpty() || !FGrid->isSortingEnabled())
        return;
    TDataTable& table = FWorkspace.Table();
    const int column = table.IndexOfColumn(table.FindColumnByName(FSortCaption));
    QHeaderView* header = FGrid->header();
    if (column < 0) {
        // (kept: the column may come back with the next load)
        if (header->sortIndicatorSection() >= 0)
            header->setSortIndicator(-1, Qt::AscendingOrder);
    } else if (header->sortIndicatorSection() != column || header->sortIndicatorOrder() != FSortOrder) {
        // The arrow went with the old columns: the rows are sorted anew.
        FGrid->sortByColumn(column, FSortOrder);
        table.View().invalidate();
    }
}

void TDataPage::ApplyGrouping()
{
    const bool grouped = FRows->Grouped();
    FGrid->setRootIsDecorated(grouped);
    if (!grouped)
        return;
    // The tree's marks go into the first shown column (the first columns
    // of the table may be hidden).
    for (int visual = 0; visual < FGrid->header()->count(); ++visual) {
        const int logical = FGrid->header()->logicalIndex(visual);
        if (!FGrid->header()->isSectionHidden(logical)) {
            FGrid->setTreePosition(logical);
            break;
        }
    }
    FGrid->expandAll();
}

// ---- the person's column filters and the quick column customisation ------------------

void TDataPage::ShowColumnMenu(const QPoint& globalPos, int column)
{
    TDataTable& table = FWorkspace.Table();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("ColumnMenu"));
    if (column >= 0 && column < table.ColumnCount() && FWorkspace.MoveData()) {
        const QString caption = table.Column(column)->Caption;
        QAction* filter = menu.addAction(_("Фильтр по значениям..."));
        connect(filter, &QAction::triggered, this, [this, column] { ChooseColumnFilter(column); });
        QAction* clear = menu.addAction(_("Снять фильтр колонки"));
        clear->setEnabled(table.View().ColumnFilterCaptions().contains(caption));
        connect(clear, &QAction::triggered, this, [&table, caption] { table.View().SetColumnFilter(caption, {}); });
        menu.addSeparator();
    }
    // The copies: this data column gives them, or (on the copies column
    // itself) none does and its own cells count.
    if (column >= 0 && column < table.ColumnCount()) {
        const TDataColumn* dataColumn = table.Column(column);
        const bool own = dataColumn == table.Copies();
        if (dataColumn->Tag == ctData || own) {
            QAction* copies = menu.addAction(_("Копии из этого столбца"));
            copies->setObjectName(QStringLiteral("ItemCopiesColumn"));
            copies->setCheckable(true);
            copies->setChecked(own ? !table.CopiesSource() : table.CopiesSource() == dataColumn);
            const QString name = own ? QString() : dataColumn->Caption;
            connect(copies, &QAction::triggered, this, [this, name](bool on) {
                FHost.Guarded([this, name, on] { FWorkspace.SetCopiesColumn(on ? name : QString(), true); });
            });
            menu.addSeparator();
        }
    }
    // Quick customisation: the customizable columns with check marks.
    QMenu* columns = menu.addMenu(_("Колонки"));
    for (int c = 0; c < table.ColumnCount(); ++c) {
        TDataColumn* dataColumn = table.Column(c);
        if (!dataColumn->Customizable)
            continue;
        QAction* item = columns->addAction(dataColumn->Caption);
        item->setCheckable(true);
        item->setChecked(dataColumn->Visible);
        connect(item, &QAction::toggled, this, [&table, dataColumn](bool on) { table.SetColumnVisible(dataColumn, on); });
    }
    columns->setEnabled(!columns->isEmpty());
    menu.exec(globalPos);
}

void TDataPage::FilterColumn(int column, const QStringList& values)
{
    TDataTable& table = FWorkspace.Table();
    if (column < 0 || column >= table.ColumnCount())
        return;
    table.View().SetColumnFilter(table.Column(column)->Caption, values);
}

void TDataPage::ChooseColumnFilter(int column)
{
    TDataTable& table = FWorkspace.Table();
    const TDataColumn* dataColumn = table.Column(column);
    QStringList values;
    if (ChooseColumnFilterValues(table, dataColumn, table.View().ColumnFilterValues(dataColumn->Caption), values, this))
        FilterColumn(column, values);
}

void TDataPage::RefreshFilterBar()
{
    const TDataView& view = FWorkspace.Table().View();
    QStringList parts;
    for (const QString& caption : view.ColumnFilterCaptions())
        parts.append(QStringLiteral("%1 = {%2}").arg(caption, view.ColumnFilterValues(caption).join(QStringLiteral(", "))));
    if (view.HasRecordFilter())
        parts.append(_("фильтр команды /FILTER"));
    FFilterText->setText(parts.isEmpty() ? QString() : _("Фильтр: %s", {parts.join(QStringLiteral("; "))}));
    // Filters stay as a host set them while it forbids moving the data.
    const bool mayMove = FWorkspace.MoveData();
    FClearColumnFilters->setVisible(mayMove && !view.ColumnFilterCaptions().isEmpty());
    FClearRowFilter->setVisible(mayMove && view.HasRecordFilter());
    FFilterBar->setVisible(!parts.isEmpty());
}

void TDataPage::RefreshCopiesText()
{
    const TDataTable& table = FWorkspace.Table();
    const TDataColumn* source = table.CopiesSource() ? table.CopiesSource() : table.Copies();
    FCopies->setText(source ? _("Копии: из столбца «%s»", {source->Caption}) : QString());
    // The header of the source says "(копии)": it is widened to show it.
    const int column = table.IndexOfColumn(table.CopiesSource());
    if (column >= 0 && column < FRows->columnCount()) {
        const int wanted = FGrid->header()->sectionSizeHint(column) + 8;
        if (FGrid->columnWidth(column) < wanted) {
            FFitting = true;
            FGrid->setColumnWidth(column, wanted);
            FFitting = false;
        }
    }
}
