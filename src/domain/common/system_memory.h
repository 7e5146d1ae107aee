#pragma once

#include <QtGlobal>

// The memory a process can still take without the system running out: the
// available physical memory and the free swap, in bytes; -1 when the
// system does not say.
qint64 AvailableMemoryBytes();
