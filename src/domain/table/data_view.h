#pragma once

#include <QHash>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStringList>

#include <functional>

class TDataTable;

// The rows the data grid shows: the table's records sorted by the column
// the user clicked and filtered by the row filter. A record's row position
// is its row here; it comes from the proxy's own mapping, so numbering all
// rows costs linear time.
class TDataView : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using TRecordFilter = std::function<bool(int record)>;

    explicit TDataView(TDataTable& table);

    // Keeps the records the filter accepts; an empty filter keeps all.
    // This is the row filter of "/FILTER=".
    void SetRecordFilter(TRecordFilter filter);
    bool HasRecordFilter() const { return static_cast<bool>(FFilter); }

    // A person's filter on a column (by its caption): only records whose
    // shown text is one of the values pass; an empty list removes it. It
    // applies together with the row filter; clearing one leaves the other.
    void SetColumnFilter(const QString& caption, const QStringList& values);
    void ClearColumnFilters();
    // Captions with a column filter, and each one's values.
    QStringList ColumnFilterCaptions() const;
    QStringList ColumnFilterValues(const QString& caption) const;

signals:
    // The row filter or a column filter changed.
    void FilterChanged();

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    TDataTable& FTable;
    TRecordFilter FFilter;
    QHash<QString, QSet<QString>> FColumnFilters;
    QStringList FColumnFilterOrder;
};
