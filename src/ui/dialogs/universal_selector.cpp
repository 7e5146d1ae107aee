/*
 * Builds a modal list dialog that works in two modes, and the helpers that run it. In twList mode
 * the person picks one row: a double-click accepts, the first row starts current, and the window
 * is sized to the item texts. In twCheckList mode each row has a check box, a search field hides
 * rows that do not match, and two buttons tick or untick only the visible rows. Each row keeps its
 * item's Object under Qt::UserRole, which SelectItem and SelectItems read back after exec.
 * ChooseColumnFilterValues builds a check list from a column's distinct texts and turns the ticked
 * ones into filter values.
 */
#include "universal_selector.h"

#include "dialog_buttons.h"
#include "domain/files/localization.h"
#include "domain/table/data_table.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

TfrmUniversalSelector::TfrmUniversalSelector(TTypeWork mode, const QString& caption, const QList<TSelectorItem>& items,
                                             QWidget* parent)
    : QDialog(parent)
    , FMode(mode)
{
    setObjectName(QStringLiteral("frmUniversalSelector"));
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    FList = new QListWidget(this);
    FList->setObjectName(QStringLiteral("lstItems"));
    FList->setAccessibleName(caption);
    for (const TSelectorItem& item : items) {
        auto* row = new QListWidgetItem(item.Text, FList);
        // The item's Object travels with the row under Qt::UserRole, and the static helpers return
        // it from there.
        row->setData(Qt::UserRole, item.Object);
        if (mode == twCheckList)
            row->setCheckState(item.Checked ? Qt::Checked : Qt::Unchecked);
    }
    if (mode == twCheckList) {
        // Long lists: a search field and "all / none".
        auto* search = new QLineEdit(this);
        search->setObjectName(QStringLiteral("edSearch"));
        search->setPlaceholderText(_("Поиск"));
        search->setAccessibleName(_("Поиск"));
        search->setClearButtonEnabled(true);
        // The match is a case-insensitive substring test, and empty text matches every row, so
        // clearing the field shows all rows again. Hidden rows keep their check state.
        connect(search, &QLineEdit::textChanged, this, [this](const QString& text) {
            for (int i = 0; i < FList->count(); ++i)
                FList->item(i)->setHidden(!FList->item(i)->text().contains(text, Qt::CaseInsensitive));
        });
        layout->addWidget(search);
    }
    layout->addWidget(FList, 1);
    auto* buttons = new QHBoxLayout;
    if (mode == twCheckList) {
        auto* all = new QPushButton(_("Отметить все"), this);
        all->setObjectName(QStringLiteral("btnCheckAll"));
        auto* none = new QPushButton(_("Снять все"), this);
        none->setObjectName(QStringLiteral("btnCheckNone"));
        // Hidden rows are skipped, so after a search "all" and "none" change only the matching
        // rows.
        auto mark = [this](Qt::CheckState state) {
            for (int i = 0; i < FList->count(); ++i) {
                if (!FList->item(i)->isHidden())
                    FList->item(i)->setCheckState(state);
            }
        };
        connect(all, &QPushButton::clicked, this, [mark] { mark(Qt::Checked); });
        connect(none, &QPushButton::clicked, this, [mark] { mark(Qt::Unchecked); });
        buttons->addWidget(all);
        buttons->addWidget(none);
    }
    layout->addLayout(buttons);
    QPushButton* ok = AddDialogButtons(this, layout, QString(), buttons).Ok;

    if (mode == twList) {
        connect(FList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
        if (FList->count() > 0)
            FList->setCurrentRow(0);
        // Sized to its items: 38 px an item (up to 20), 8 px a character of
        // the longest text, at least 200, scaled with the screen.
        const double scale = screen() ? screen()->logicalDotsPerInch() / 96.0 : 1.0;
        const int count = static_cast<int>(items.size());
        qsizetype longest = 0;
        for (const TSelectorItem& item : items)
            longest = std::max(longest, item.Text.size());
        int w = 360;
        int h = 300;
        // For example, with 5 items, an OK button 30 px high and scale 1, the height is 190 + 30 +
        // 30 = 250. With 2 items it is 136, which is raised to the minimum of 200. More than 20
        // items keep 300.
        if (count <= 20)
            h = std::max(200, static_cast<int>((38 * count + ok->sizeHint().height() + 20 + 10) * scale));
        // For example, a longest text of 30 characters gives 240 px, and one of 10 gives 80, which
        // is raised to 200. A text of 400 characters or more keeps the width at 360.
        if (longest < 400)
            w = std::max(200, static_cast<int>(8 * longest * scale));
        resize(w, h);
    } else {
        // A short list gets a short window: room for its rows, the search
        // line and the buttons.
        const int rows = std::max(1, static_cast<int>(items.size()));
        // The row's own size hint is used when it is larger than the font height plus 4; otherwise
        // the font height sets the row height.
        const int rowHeight = std::max(FList->sizeHintForRow(0), fontMetrics().height() + 4);
        // For example, rows of 20 px, 10 items and a font 16 px high give 200 + 64 + 60 = 324,
        // inside the 220..480 range. With 30 items the result of 724 is clamped to 480.
        resize(420, std::clamp(rowHeight * rows + 4 * fontMetrics().height() + 60, 220, 480));
    }
}

bool TfrmUniversalSelector::SelectItem(const QString& caption, const QList<TSelectorItem>& items, QVariant& result,
                                       QWidget* parent)
{
    TfrmUniversalSelector dialog(twList, caption, items, parent);
    // An accepted dialog with no current row, such as an empty list, also returns false.
    if (dialog.exec() != QDialog::Accepted || !dialog.FList->currentItem())
        return false;
    result = dialog.FList->currentItem()->data(Qt::UserRole);
    return true;
}

bool TfrmUniversalSelector::SelectItems(const QString& caption, QList<TSelectorItem>& items, QWidget* parent)
{
    TfrmUniversalSelector dialog(twCheckList, caption, items, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QList<TSelectorItem> ticked;
    // Every row is checked, hidden ones included, so ticks made before a search narrowed the list
    // still count.
    for (int i = 0; i < dialog.FList->count(); ++i) {
        const QListWidgetItem* row = dialog.FList->item(i);
        if (row->checkState() == Qt::Checked)
            ticked.append({row->text(), row->data(Qt::UserRole), true});
    }
    // With no row ticked, items stays as the caller passed it, and the call returns false just as
    // a cancel does.
    if (ticked.isEmpty())
        return false;
    items = ticked;
    return true;
}

bool ChooseColumnFilterValues(const TDataTable& table, const TDataColumn* column, const QStringList& current,
                              QStringList& chosen, QWidget* parent)
{
    std::set<QString> distinct;
    // The scan stops once 10,000 distinct texts are collected. The std::set drops duplicates and
    // keeps the texts sorted by QString's operator<.
    for (int record = 0; record < table.RecordCount() && distinct.size() < 10000; ++record)
        distinct.insert(table.DisplayText(record, column));
    // The values in effect are ticked: every one while the column has no
    // filter.
    QList<TSelectorItem> items;
    for (const QString& text : distinct)
        items.append({text.isEmpty() ? _("(пусто)") : text, text, current.isEmpty() || current.contains(text)});
    if (!TfrmUniversalSelector::SelectItems(_("Фильтр: %s", {column->Caption}), items, parent))
        return false;
    chosen.clear();
    // Every value ticked is no filter at all.
    if (items.size() == static_cast<qsizetype>(distinct.size()))
        return true;
    for (const TSelectorItem& item : items)
        chosen.append(item.Object.toString());
    return true;
}
