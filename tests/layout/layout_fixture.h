/*
 * Builds label layouts in code for tests. MakeLabel gives a report with a data page and one
 * margin-free page, and AddView places objects on that report's first page by millimetres.
 * TTableSource feeds variable values from a table of rows. MakeLabel must come before AddView,
 * because AddView needs a report page to exist.
 */
#pragma once

#include "layout/layout_objects.h"
#include "layout/print_layout.h"
#include "layout/units.h"

#include <QHash>
#include <QStringList>

#include <memory>

// A label template made in code: a report with a data page and one label
// page of the given size in millimetres, without margins.
inline std::unique_ptr<layout::TLayoutReport> MakeLabel(double widthMm, double heightMm)
{
    auto report = std::make_unique<layout::TLayoutReport>();
    report->Attributes.push_back({QStringLiteral("Version"), QStringLiteral("4.7.157")});
    auto data = std::make_unique<layout::TDataPage>();
    data->Name = QStringLiteral("Data");
    report->Children.push_back(std::move(data));
    auto page = std::make_unique<layout::TReportPage>();
    page->Name = QStringLiteral("Page1");
    page->PaperWidth = widthMm;
    page->PaperHeight = heightMm;
    page->PaperSize = 256;
    page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 0;
    // Called after paper size and margins are set, so the page's derived dimensions match them.
    page->UpdateDimensions();
    report->Children.push_back(std::move(page));
    return report;
}

template <typename T>
T* AddView(layout::TLayoutReport& report, const QString& name, double leftMm, double topMm, double widthMm,
           double heightMm)
{
    auto view = std::make_unique<T>();
    view->Name = name;
    view->Left = layout::MmToUnits(leftMm);
    view->Top = layout::MmToUnits(topMm);
    view->Width = layout::MmToUnits(widthMm);
    view->Height = layout::MmToUnits(heightMm);
    // AddChild takes ownership and returns the stored object as a base pointer. It is cast back to
    // T so callers can set type-specific fields.
    return static_cast<T*>(report.FirstReportPage()->AddChild(std::move(view)));
}

// Labels whose variables come from a table of rows.
class TTableSource : public layout::TLabelSource
{
public:
    TTableSource(QStringList columns, QList<QStringList> rows)
        : FColumns(std::move(columns))
        , FRows(std::move(rows))
    {
    }

    int RowCount() const override { return static_cast<int>(FRows.size()); }
    bool Value(int row, const QString& name, QString& value) const override
    {
        // Columns are looked up by name. An unknown variable returns false, so the caller can
        // treat it as not provided.
        const qsizetype column = FColumns.indexOf(name);
        if (column < 0)
            return false;
        // QStringList::value gives an empty string when a row is shorter than the column list, and
        // the lookup still reports success.
        value = FRows[row].value(column);
        return true;
    }

private:
    QStringList FColumns;
    QList<QStringList> FRows;
};
