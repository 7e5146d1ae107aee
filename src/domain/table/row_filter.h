#pragma once

#include <QString>

#include <vector>

class TDataTable;

// The row filter of "/FILTER=": criteria "Name=Value" or "Name<>Value"
// joined by the words AND and OR, read into a tree of criteria lists and
// set as the data table view's filter.
// A criterion names its column by caption and finds it when it filters:
// columns are rebuilt (templates with parameters, a new data file) while the
// filter stays, so it never holds on to a column itself. A criterion whose
// column is gone takes no part.
struct TFilterCriterion
{
    QString Caption;
    bool Equal = true;
    QString Value;
};

struct TFilterList
{
    bool JoinByOr = false;
    std::vector<TFilterCriterion> Criteria;
    std::vector<TFilterList> SubLists;

    bool IsEmpty() const;
    bool Matches(const TDataTable& table, int record) const;
};

// Reads the filter text; criteria that name no column are left out.
TFilterList ParseRowFilter(const QString& text, const TDataTable& table);

// Replaces the view's filter by the one the text describes (all rows when
// it holds no usable criterion).
void ReadCondition(TDataTable& table, const QString& text);
