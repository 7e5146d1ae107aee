#pragma once

#include <QHash>
#include <QWidget>

#include <optional>
#include <vector>

class QAction;
class QLabel;
class QListView;
class QMenu;
class QToolBar;
class QToolButton;
class QTreeView;
class TDataColumn;
class TErrorGroupModel;
class TPageHost;
class TTavkaWorkspace;

// The data window ("Данные"): the parameter panel on the left, the data
// toolbar, the grid of the parts table and the status line on the right.
// The grid shows the workspace's table through its view (and the error
// grouping proxy); nothing of the data is copied into widgets.
class TDataPage : public QWidget
{
    Q_OBJECT

public:
    TDataPage(TTavkaWorkspace& workspace, TPageHost& host, QWidget* parent = nullptr);

    QTreeView* Grid() const { return FGrid; }
    QListView* ParamsList() const { return FParams; }
    TErrorGroupModel& Rows() const { return *FRows; }

    // The records of the selected rows, top to bottom.
    std::vector<int> SelectedRecords() const;
    // The focused record (-1: none).
    int FocusedRecord() const;
    // The tag of the selected panel entry, if one is selected.
    std::optional<int> SelectedPanelTag() const;
    QString SelectedPanelName() const;

    // "Запись: n из m" and "Всего параметров:k".
    void RefreshFooter();
    // Shortcuts of the record actions only while the data window is shown.
    void SetActive(bool active);

    // The person's column filter (the grid's filter facility).
    void FilterColumn(int column, const QStringList& values);
    // The same, its values chosen in a check list of the column's texts.
    void ChooseColumnFilter(int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPanel(QWidget* panel);
    void BuildToolbar();
    void BuildGrid();
    void ConnectActions();
    void ApplyColumns();
    void KeepSort();
    void ApplyGrouping();
    void ApplyEditMode(bool on);
    void ShowColumnMenu(const QPoint& globalPos, int column);
    void RefreshFilterBar();
    void RefreshCopiesText();
    void PanelDoubleClicked();

    TTavkaWorkspace& FWorkspace;
    TPageHost& FHost;
    TErrorGroupModel* FRows = nullptr;
    QListView* FParams = nullptr;
    QLabel* FCountParams = nullptr;
    QToolBar* FToolbar = nullptr;
    QTreeView* FGrid = nullptr;
    // The table's width of each column when the grid last fitted it.
    QHash<const TDataColumn*, int> FFittedWidths;
    // The column the person sorted by, by its caption, and the order.
    QString FSortCaption;
    Qt::SortOrder FSortOrder = Qt::AscendingOrder;
    bool FFitting = false;
    QWidget* FFilterBar = nullptr;
    QLabel* FFilterText = nullptr;
    QToolButton* FClearColumnFilters = nullptr;
    QToolButton* FClearRowFilter = nullptr;
    QLabel* FFooter = nullptr;
    QLabel* FCopies = nullptr;
    QLabel* FSum = nullptr;
    QMenu* FPopData = nullptr;
    QMenu* FPopParams = nullptr;
    std::vector<QAction*> FRecordActions;
};
