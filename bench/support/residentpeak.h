// The process's peak resident size, which the kernel lets a program start again from what
// is resident now: what a piece of work adds at its peak, whatever the heap reuses.
#pragma once

#include <fstream>
#include <string>

// The peak resident size since the last reset, in kilobytes.
inline long PeakResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

inline void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }
