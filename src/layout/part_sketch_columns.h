#pragma once

#include <QString>
#include <QStringList>

namespace layout {

// The columns of a shop's own data a part sketch reads, found by what
// their names say ("Длина", "Width", "Кромка L1", "Edge W2 thickness",
// "Толщина кромки L2" ...); empty where no name says it.
struct TSketchColumns
{
    QString Length;
    QString Width;
    QString Codes[4]; // the edges' designations: L1, L2, W1, W2
    QString Thicknesses[4];

    bool Found() const;
};

TSketchColumns FindSketchColumns(const QStringList& names);

} // namespace layout
