#pragma once

#include "param_tag.h"

class TParamColumn;

// A parameter whose values are the cells of its own data-table column.
class TDataParam : public TParamTag
{
public:
    TDataParam(QString name, TParamColumn* column);

    TParamColumn* Column() const { return FColumn; }
    void SetColumn(TParamColumn* column) { FColumn = column; }

    QString GetValue() const override;
    QString GetValueTranslate() const override;
    QString GetValues(int Num) const override;

private:
    TParamColumn* FColumn;
};
