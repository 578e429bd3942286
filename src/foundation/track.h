// TSTrack, a map of positions: Count entries, -1 for one not filled yet.
#pragma once

#include <vector>

class TSTrack {
 public:
  int Count() const { return static_cast<int>(Indexes.size()); }
  // New entries are -1; existing ones keep their value.
  void SetCount(int AValue) { Indexes.resize(AValue < 0 ? 0 : static_cast<std::size_t>(AValue), -1); }
  void Invalidate() { Indexes.assign(Indexes.size(), -1); }

  std::vector<int> Indexes;
};
