#pragma once

#include <QIcon>
#include <QString>

// The designer's toolbar pictures, drawn as simple vector shapes so they
// look the same on every desktop and at every scale.
QIcon DesignerIcon(const QString& name);
