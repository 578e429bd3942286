// Position arithmetic of column, section and slice drops, in 64 bits, ranked afterwards.
#include "designer/sheetframedrops.h"

#include <algorithm>

using enum TSDropPosition;

std::vector<qint32> RankDropPositions(const std::vector<qint64>& APositions) {
  std::vector<qint64> placed;
  for (qint64 p : APositions)
    if (p >= 0) placed.push_back(p);
  std::sort(placed.begin(), placed.end());
  placed.erase(std::unique(placed.begin(), placed.end()), placed.end());
  std::vector<qint32> result;
  result.reserve(APositions.size());
  for (qint64 p : APositions)
    result.push_back(p < 0 ? qint32(std::max<qint64>(p, -1))
                           : qint32(std::lower_bound(placed.begin(), placed.end(), p) - placed.begin()));
  return result;
}

namespace {

// Spreads a placed position apart; one not placed stays so.
qint64 SpreadDropPosition(qint64 APosition, qint64 AFactor, qint64 AOffset) {
  return APosition < 0 ? APosition : AFactor * (APosition + AOffset);
}

void RankColumnDropOptions(std::vector<TSColumnDropOption>& AOptions) {
  std::vector<qint64> lefts, tops;
  for (const TSColumnDropOption& o : AOptions) {
    lefts.push_back(o.LeftPosition);
    tops.push_back(o.TopPosition);
  }
  const std::vector<qint32> l = RankDropPositions(lefts), t = RankDropPositions(tops);
  for (std::size_t i = 0; i < AOptions.size(); ++i) {
    AOptions[i].LeftPosition = l[i];
    AOptions[i].TopPosition = t[i];
  }
}

// Columns not placed yet (-1) stand where their left edges put them; before a drop moves
// things among them they take places after the placed ones, in the order shown (row, left
// edge, a label before its column), so that the drop keeps that order.
void PlaceUnplacedColumnDropOptions(std::vector<TSColumnDropOption>& AOptions) {
  std::vector<std::size_t> unplaced;
  qint64 next = 0;
  for (std::size_t i = 0; i < AOptions.size(); ++i) {
    if (AOptions[i].LeftPosition < 0)
      unplaced.push_back(i);
    else
      next = std::max(next, AOptions[i].LeftPosition + 1);
  }
  std::stable_sort(unplaced.begin(), unplaced.end(), [&](std::size_t A, std::size_t B) {
    const TSColumnDropOption& a = AOptions[A];
    const TSColumnDropOption& b = AOptions[B];
    if (a.TopPosition != b.TopPosition) return a.TopPosition < b.TopPosition;
    if (a.GridLeft != b.GridLeft) return a.GridLeft < b.GridLeft;
    return a.Label && !b.Label;
  });
  for (std::size_t i : unplaced) AOptions[i].LeftPosition = next++;
}

}  // namespace

void DropColumnPositions(TSColumnDrop& ADrop, TSDropPosition APosition) {
  auto& o = ADrop.Options;
  if (APosition != dpAbove && APosition != dpBelow && APosition != dpOnLeft && APosition != dpOnRight) return;
  PlaceUnplacedColumnDropOptions(o);
  TSColumnDropOption& s = o[std::size_t(ADrop.Source)];
  const TSColumnDropOption& t = o[std::size_t(ADrop.Target)];
  // Without a label option the display option stands for it on the target's side.
  const TSColumnDropOption& tl = ADrop.TargetLabel >= 0 ? o[std::size_t(ADrop.TargetLabel)] : t;
  TSColumnDropOption none;
  TSColumnDropOption& sl = ADrop.SourceLabel >= 0 ? o[std::size_t(ADrop.SourceLabel)] : none;
  switch (APosition) {
    case dpAbove:
    case dpBelow:
      s.GridLeft = t.GridLeft;
      sl.GridLeft = tl.GridLeft;
      if (ADrop.TargetRightAligned) {
        s.GridWidth = s.ScreenTextExtent;
        sl.GridWidth = sl.ScreenTextExtent;
      } else {
        if (t.Visible) s.GridWidth = t.GridWidth;
        if (tl.Visible) sl.GridWidth = tl.GridWidth;
      }
      s.TopPosition = 2 * t.TopPosition + (APosition == dpAbove ? 1 : 3);
      sl.TopPosition = s.TopPosition;
      break;
    case dpOnLeft:
      s.GridLeft = tl.GridLeft + sl.ColumnGridWidth;
      s.LeftPosition = 3 * tl.LeftPosition + 2;
      s.TopPosition = 2 * tl.TopPosition + 2;
      sl.GridLeft = tl.GridLeft;
      sl.LeftPosition = s.LeftPosition - 1;
      sl.TopPosition = s.TopPosition;
      break;
    case dpOnRight:
      s.GridLeft = t.GridLeft + t.ColumnGridWidth + sl.ColumnGridWidth;
      s.LeftPosition = 3 * t.LeftPosition + 5;
      s.TopPosition = 2 * t.TopPosition + 2;
      sl.GridLeft = t.GridLeft + t.ColumnGridWidth;
      sl.LeftPosition = s.LeftPosition - 1;
      sl.TopPosition = s.TopPosition;
      break;
    default:
      break;
  }
  // The others move apart, so that the pair falls between its new neighbours. The target's
  // values were read above.
  for (TSColumnDropOption& other : o) {
    if (other.Moving) continue;
    other.LeftPosition = 3 * (other.LeftPosition + 1);
    other.TopPosition = 2 * (other.TopPosition + 1);
  }
  RankColumnDropOptions(o);
}

void DropSectionPositions(std::vector<qint64>& ALeftPositions, int ASource, int ATarget, TSDropPosition APosition) {
  if (APosition != dpOnLeft && APosition != dpOnRight) return;
  // The others go to 2 (p + 1), so that a place left of the first one is still placed.
  const qint64 target = ALeftPositions[std::size_t(ATarget)];
  ALeftPositions[std::size_t(ASource)] = 2 * (target + 1) + (APosition == dpOnLeft ? -1 : 1);
  for (std::size_t i = 0; i < ALeftPositions.size(); ++i)
    if (int(i) != ASource) ALeftPositions[i] = SpreadDropPosition(ALeftPositions[i], 2, 1);
  const std::vector<qint32> ranked = RankDropPositions(ALeftPositions);
  ALeftPositions.assign(ranked.begin(), ranked.end());
}

TSSliceDropResult DropSlicePositions(const std::vector<TSSliceDropSlice>& ASlices, int ASource, int ATarget,
                                     TSDropPosition APosition) {
  const auto groupOf = [&](int AGroup) {
    std::vector<int> members;
    for (std::size_t i = 0; i < ASlices.size(); ++i)
      if (ASlices[i].Group == AGroup) members.push_back(int(i));
    return members;
  };
  const int sourceGroup = ASlices[std::size_t(ASource)].Group;
  const int targetGroup = ASlices[std::size_t(ATarget)].Group;
  std::vector<int> g = groupOf(sourceGroup), h = groupOf(targetGroup);
  std::vector<int> moved{ASource};
  if (g.size() > 1 && std::none_of(g.begin(), g.end(), [&](int i) { return i != ASource && ASlices[std::size_t(i)].Visible; }))
    moved = g;  // the hidden companions go along
  const auto remove = [&](std::vector<int>& AList) {
    std::erase_if(AList, [&](int i) { return std::find(moved.begin(), moved.end(), i) != moved.end(); });
  };

  std::vector<qint64> left;
  for (const TSSliceDropSlice& slice : ASlices) left.push_back(slice.LeftPosition < 0 ? slice.LeftPosition : slice.LeftPosition + 1000000);
  std::vector<bool> side;
  for (const TSSliceDropSlice& slice : ASlices) side.push_back(slice.SideMode);

  // The moved slices land, in their order, just before or just after an anchor slice whose
  // place is spread apart by m; the others are spread by m below.
  const qint64 count = qint64(moved.size());
  const qint64 m = count + 1;
  qint64 anchor = 0;
  bool before = true;
  switch (APosition) {
    case dpAbove: anchor = left[std::size_t(ATarget)]; break;
    case dpBelow: anchor = left[std::size_t(ATarget)]; before = false; break;
    case dpOnLeft: anchor = left[std::size_t(h.front())]; break;
    case dpOnRight: anchor = left[std::size_t(h.back())]; before = false; break;
    default: {
      // A drop nowhere moves nothing.
      TSSliceDropResult unchanged;
      unchanged.LeftPositions = RankDropPositions(left);
      unchanged.SideModes = side;
      return unchanged;
    }
  }
  for (qint64 j = 0; j < count; ++j)
      left[std::size_t(moved[std::size_t(j)])] = before ? anchor * m - count + j : anchor * m + 1 + j;

  remove(g);
  remove(h);
  if (APosition == dpAbove || APosition == dpBelow) {
    auto at = std::find(h.begin(), h.end(), ATarget);
    if (APosition == dpBelow && at != h.end()) ++at;
    h.insert(at, moved.begin(), moved.end());
  } else if ((APosition == dpOnLeft || APosition == dpOnRight) && moved.size() == 1) {
    side[std::size_t(ASource)] = false;
  }
  for (const std::vector<int>* list : {&g, &h})
    for (std::size_t i = 0; i < list->size(); ++i) side[std::size_t((*list)[i])] = i > 0;
  for (std::size_t i = 0; i < ASlices.size(); ++i)
    if (std::find(moved.begin(), moved.end(), int(i)) == moved.end()) left[i] = SpreadDropPosition(left[i], m, 0);

  TSSliceDropResult result;
  result.LeftPositions = RankDropPositions(left);
  result.SideModes = side;
  result.Moved = moved;
  result.IntoOtherGroup = (APosition == dpAbove || APosition == dpBelow) && sourceGroup != targetGroup;
  return result;
}
