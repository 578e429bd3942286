// TSBits, a growable set of bits kept in 32-bit words.
#pragma once

#include <QtGlobal>

#include <stdexcept>
#include <vector>

// Raised for a bit index outside the set: a programming error, as for any bounds check.
class EBitsError : public std::out_of_range {
 public:
  EBitsError() : std::out_of_range("Bits index out of range") {}
};

// Bit n is bit (n mod 32) of word (n div 32); bits beyond the size are always 0.
class TSBits {
 public:
  int Size() const { return FSize; }
  void SetSize(int AValue);
  // Bytes of storage: always whole 32-bit words.
  int MemSize() const { return static_cast<int>(FBits.size() * sizeof(quint32)); }

  bool GetBit(int AIndex) const;
  // Grows the set when AIndex is beyond its size.
  void SetBit(int AIndex, bool AValue);
  // Every bit of the set on or off.
  void SetBits(bool AValue);
  // True when any bit of the closed range [AFirstIndex, ALastIndex] (-1: the set's own
  // first or last) has AValue.
  bool HasBit(bool AValue, int AFirstIndex = -1, int ALastIndex = -1) const;
  bool IsOff() const;
  bool IsEqual(const TSBits& ABits) const { return FSize == ABits.FSize && FBits == ABits.FBits; }
  void Assign(const TSBits& ABits) { FSize = ABits.FSize; FBits = ABits.FBits; }

 private:
  void ClearTail();

  int FSize = 0;
  std::vector<quint32> FBits;
};
