#pragma once

#include <QStringList>

// The 74 column names the cutting module writes into its label data files,
// in its order (untranslated).
QStringList StandardCuttingParamNames();
