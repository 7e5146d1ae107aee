#pragma once

#include <QSortFilterProxyModel>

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
    void SetRecordFilter(TRecordFilter filter);
    bool HasRecordFilter() const { return static_cast<bool>(FFilter); }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    TDataTable& FTable;
    TRecordFilter FFilter;
};
