// The tags of files written before the current numbering (class number * 100000 +
// field number * 100 + sub-number), each mapped to the current tag that replaced it.
// The table holds the old tags whose current numbers are known here; an old tag it
// lacks comes back unchanged and is then skipped as an unknown tag. Adding a pair is
// adding a line (keep them in ascending order of the old tag).
#include <algorithm>
#include <iterator>

#include "foundation/tagfile.h"

namespace {

struct TSLegacyTag {
  int Old;
  int Current;
};

constexpr TSLegacyTag LegacyTags[] = {
    {100000, 100},  {120100, 101},  {120200, 102},    {200000, 115},
    {500050, 283},  {700201, 343},  {16900100, 1105}, {20900100, 997},
};

constexpr bool IsAscending() {
  for (std::size_t i = 1; i < std::size(LegacyTags); ++i)
    if (LegacyTags[i - 1].Old >= LegacyTags[i].Old) return false;
  return true;
}
static_assert(IsAscending(), "the legacy tag table is searched by halving");

// Tags up to this number are current tags, the end tag 9 among them.
constexpr int MaxCurrentFileTag = 99999;

}  // namespace

int MapLegacyFileTag(int AFileTag) {
  if (AFileTag <= MaxCurrentFileTag) return AFileTag;
  const auto* found = std::lower_bound(std::begin(LegacyTags), std::end(LegacyTags), AFileTag,
                                       [](const TSLegacyTag& t, int tag) { return t.Old < tag; });
  return found != std::end(LegacyTags) && found->Old == AFileTag ? found->Current : AFileTag;
}
