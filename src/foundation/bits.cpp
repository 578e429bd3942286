// TSBits: word-wise where it can.
#include "foundation/bits.h"

#include <limits>

void TSBits::SetSize(int AValue) {
  if (AValue < 0) throw EBitsError();
  // resize keeps the common prefix and zero-fills new words.
  FBits.resize((static_cast<std::size_t>(AValue) + 31) / 32);
  FSize = AValue;
  ClearTail();
}

void TSBits::ClearTail() {
  // Bits past the size stay 0, so that a set that grows shows them clear and two sets
  // with the same bits compare equal however they were filled.
  if (FSize % 32 != 0) FBits.back() &= (1u << (FSize % 32)) - 1u;
}

bool TSBits::GetBit(int AIndex) const {
  if (AIndex < 0 || AIndex >= FSize) throw EBitsError();
  return (FBits[static_cast<std::size_t>(AIndex / 32)] >> (AIndex % 32)) & 1u;
}

void TSBits::SetBit(int AIndex, bool AValue) {
  if (AIndex < 0 || AIndex == std::numeric_limits<int>::max()) throw EBitsError();
  if (AIndex >= FSize) SetSize(AIndex + 1);
  quint32& word = FBits[static_cast<std::size_t>(AIndex / 32)];
  const quint32 mask = 1u << (AIndex % 32);
  word = AValue ? (word | mask) : (word & ~mask);
}

void TSBits::SetBits(bool AValue) {
  for (quint32& word : FBits) word = AValue ? 0xFFFFFFFFu : 0u;
  ClearTail();
}

bool TSBits::IsOff() const {
  for (quint32 word : FBits)
    if (word) return false;
  return true;
}

bool TSBits::HasBit(bool AValue, int AFirstIndex, int ALastIndex) const {
  const int first = AFirstIndex == -1 ? 0 : AFirstIndex;
  const int last = ALastIndex == -1 ? FSize - 1 : ALastIndex;
  if (first < 0 || last >= FSize) throw EBitsError();
  int i = first;
  // Bit by bit up to the first word boundary, whole words while they fit, then the rest.
  for (; i <= last && i % 32 != 0; ++i)
    if (GetBit(i) == AValue) return true;
  const quint32 none = AValue ? 0u : 0xFFFFFFFFu;
  for (; i + 31 <= last; i += 32)
    if (FBits[static_cast<std::size_t>(i / 32)] != none) return true;
  for (; i <= last; ++i)
    if (GetBit(i) == AValue) return true;
  return false;
}
