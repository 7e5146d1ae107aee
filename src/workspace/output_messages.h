#pragma once

#include <QString>

namespace layout { struct TOutputResult; }

// Why a print or export failed, in the interface language, naming the
// file, folder or printer and the system's own reason.
QString OutputFailureText(const layout::TOutputResult& result);
