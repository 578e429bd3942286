// STAND-IN, TO BE REPLACED by the foundation's TSBits (same operations): the selected
// rows of the grid, one bit per row index of the focused row set.
#pragma once

#include <stdexcept>
#include <vector>

class TSRowBits {
 public:
  int Size() const { return static_cast<int>(FBits.size()); }
  // Keeps the common bits and clears new ones.
  void SetSize(int AValue) { FBits.resize(static_cast<std::size_t>(std::max(AValue, 0)), false); }
  void SetBits(bool AValue) { std::fill(FBits.begin(), FBits.end(), AValue); }
  // Grows the set when AIndex lies beyond it.
  void SetBit(int AIndex, bool AValue) {
    if (AIndex < 0) throw std::out_of_range("Bits index out of range");
    if (AIndex >= Size()) SetSize(AIndex + 1);
    FBits[static_cast<std::size_t>(AIndex)] = AValue;
  }
  bool GetBit(int AIndex) const {
    if (AIndex < 0 || AIndex >= Size()) throw std::out_of_range("Bits index out of range");
    return FBits[static_cast<std::size_t>(AIndex)];
  }
  bool IsOff() const { return std::find(FBits.begin(), FBits.end(), true) == FBits.end(); }

 private:
  std::vector<bool> FBits;
};
