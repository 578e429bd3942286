// The walk's chances: each step draws from a generator of its own, seeded by the walk's seed
// and the step's number, so that a walk with some steps left out still draws the same for
// the others (which is what lets a failing walk be shrunk), and so that the same seed makes
// the same choices with any compiler (no standard distribution, whose results the library
// chooses).
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace ulmaro::walk {

class TSWalkRandom {
 public:
  TSWalkRandom(std::uint64_t ASeed, std::uint64_t AStep) : FState(ASeed * 0x9E3779B97F4A7C15ull + AStep + 1) { Next(); }
  // splitmix64: tiny and with no bias worth the name for choices among a few hundred items.
  std::uint64_t Next() {
    std::uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number in [0, ACount); 0 for an empty range.
  int Below(int ACount) { return ACount <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(ACount)); }
  bool Percent(int AChance) { return Below(100) < AChance; }
  template <class T>
  const T& Pick(const QList<T>& AItems) {
    return AItems[Below(static_cast<int>(AItems.size()))];
  }
  // An index chosen by the weights (at least one of them positive).
  int Weighted(std::initializer_list<int> AWeights) {
    int total = 0;
    for (int w : AWeights) total += w;
    int draw = Below(total);
    int index = 0;
    for (int w : AWeights) {
      if (draw < w) return index;
      draw -= w;
      ++index;
    }
    return index - 1;
  }

 private:
  std::uint64_t FState;
};

}  // namespace ulmaro::walk
