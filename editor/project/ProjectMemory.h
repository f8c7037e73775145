#pragma once

#include <QtGlobal>

// The one figure of memory a project may take on this machine: the open holds a project to it,
// and a save checks against it that what it wrote opens again here.
namespace ProjectMemory {

// ProjectLimits::MaxProjectMemory, or the machine's memory when that is less.
qint64 figure();
// The machine's memory as the figure takes it: the physical memory, or the stand-in.
qint64 machineMemory();
// Stands in for the machine's memory (a test of a small machine on a large one); 0 takes the
// machine's own again.
void setMachineMemory(qint64 bytes);

} // namespace ProjectMemory
