#pragma once

#include "cell_store.h"
#include "../params/param_column.h"

#include <QString>

#include <memory>

class TDataTable;
class TParamTag;

// Tags naming the kind that owns a table column (also the objects of the
// parameter panel's entries).
enum TColumnTag : int {
    ctData = 0,
    ctConstant = -2,
    ctComplex = -3,
    ctFixed = -4,
    ctCalculate = -5,
};

enum TColumnValueType { cvtNone, cvtString, cvtInteger };

// The width the grid gives a column nobody sized.
inline constexpr int kDefaultColumnWidth = 64;

// One column of the data table. Stored columns keep a cell per record;
// computed columns keep nothing and produce their text when shown.
class TDataColumn final : public TParamColumn
{
public:
    TDataColumn(const TDataTable& table, bool stored);

    QString Caption;
    int Tag = ctData;
    TColumnValueType ValueType = cvtNone;
    int Width = kDefaultColumnWidth;
    bool Visible = true;
    bool Customizable = true; // listed in the quick column customization
    bool Editing = true;
    bool HasDisplayHandler = false; // computed: text from the display rules
    TParamTag* LinkedParam = nullptr; // computed complex/calculated columns

    bool IsStored() const { return FCells != nullptr; }
    TCellStore& Cells() { return *FCells; }
    const TCellStore& Cells() const { return *FCells; }

    QString RecordText(int record) const override;
    int RecordCount() const override;
    int RowPosition(int record) const override;

private:
    const TDataTable& FTable;
    std::unique_ptr<TCellStore> FCells;
};
