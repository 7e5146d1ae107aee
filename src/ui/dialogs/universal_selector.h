#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QListWidget;
class TDataColumn;
class TDataTable;

struct TSelectorItem
{
    QString Text;
    QVariant Object;
    bool Checked = false;
};

// The universal selector: one item of a list (twList), or a check list of
// items (twCheckList).
class TfrmUniversalSelector : public QDialog
{
    Q_OBJECT

public:
    enum TTypeWork { twList, twCheckList };

    TfrmUniversalSelector(TTypeWork mode, const QString& caption, const QList<TSelectorItem>& items,
                          QWidget* parent = nullptr);

    // One item; a double-click chooses it. True on OK, the item's object
    // in result.
    static bool SelectItem(const QString& caption, const QList<TSelectorItem>& items, QVariant& result,
                           QWidget* parent = nullptr);
    // Ticked items: the list becomes the ticked ones, in order. True only
    // on OK with at least one ticked.
    static bool SelectItems(const QString& caption, QList<TSelectorItem>& items, QWidget* parent = nullptr);

    QListWidget* List() const { return FList; }

private:
    TTypeWork FMode;
    QListWidget* FList = nullptr;
};

// The values a column filter lets through, chosen from the column's
// distinct texts over all records (sorted, at most 10,000; the current
// filter's values ticked). False when the person cancels.
bool ChooseColumnFilterValues(const TDataTable& table, const TDataColumn* column, const QStringList& current,
                              QStringList& chosen, QWidget* parent);
