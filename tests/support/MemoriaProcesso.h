#pragma once

#include <QtGlobal>

// Resident memory (VmRSS) of a process in KiB, -1 when it cannot be read; pid 0 is this process.
long long MemoriaResidenteKib(qint64 pid = 0);
