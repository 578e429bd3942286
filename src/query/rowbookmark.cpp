// The side-mode bookmark tree in flat arrays per depth.
#include "query/rowbookmark.h"

#include <algorithm>

// Builds and reads a tree stored as flat arrays, one set per depth. Clear sizes the depths,
// AddNode appends nodes parent before children, and Finish adds a closing start at every depth but
// the deepest. A node's children then run from its own start to the next node's start, which is
// what FindChild searches.
void TSRowBookmark::Clear(int ADepthCount) {
  FDepths.assign(std::size_t(std::max(0, ADepthCount)), {});
}

void TSRowBookmark::AddNode(int ADepth, int AFirstRowIndex) {
  TSDepth& depth = FDepths[std::size_t(ADepth)];
  // With two children under the first node and one under the second, the starts are 0 and 2, and
  // Finish appends 3.
  if (std::size_t(ADepth) + 1 < FDepths.size())
    depth.ChildStarts.push_back(qint32(FDepths[std::size_t(ADepth) + 1].FirstRowIndexes.size()));
  depth.FirstRowIndexes.push_back(AFirstRowIndex);
  depth.Nulls.push_back(false);
}

void TSRowBookmark::SetNull(int ADepth, bool AIsNull) { FDepths[std::size_t(ADepth)].Nulls.back() = AIsNull; }

void TSRowBookmark::Finish() {
  for (std::size_t d = 0; d + 1 < FDepths.size(); ++d)
    FDepths[d].ChildStarts.push_back(qint32(FDepths[d + 1].FirstRowIndexes.size()));
}

int TSRowBookmark::ChildBegin(TSNode ANode) const {
  if (ANode.Depth < 0) return 0;
  const TSDepth& depth = FDepths[std::size_t(ANode.Depth)];
  return depth.ChildStarts.empty() ? 0 : depth.ChildStarts[std::size_t(ANode.Index)];
}

int TSRowBookmark::ChildEnd(TSNode ANode) const {
  if (ANode.Depth < 0) return FDepths.empty() ? 0 : int(FDepths[0].FirstRowIndexes.size());
  const TSDepth& depth = FDepths[std::size_t(ANode.Depth)];
  // Deepest nodes have no starts, so both bounds are 0 and the child count is 0.
  if (std::size_t(ANode.Depth) + 1 >= FDepths.size() || std::size_t(ANode.Index) + 1 >= depth.ChildStarts.size())
    return 0;
  return depth.ChildStarts[std::size_t(ANode.Index) + 1];
}

int TSRowBookmark::FirstRowIndex(TSNode ANode) const {
  return ANode.Depth < 0 ? 0 : FDepths[std::size_t(ANode.Depth)].FirstRowIndexes[std::size_t(ANode.Index)];
}

bool TSRowBookmark::IsNull(TSNode ANode) const {
  return ANode.Depth >= 0 && FDepths[std::size_t(ANode.Depth)].Nulls[std::size_t(ANode.Index)];
}

int TSRowBookmark::FindChild(TSNode ANode, int ARowIndex) const {
  const int begin = ChildBegin(ANode), end = ChildEnd(ANode);
  if (begin >= end) return -1;
  const std::vector<qint32>& firsts = FDepths[std::size_t(ANode.Depth + 1)].FirstRowIndexes;
  // The search needs ascending first rows among siblings. With firsts 0, 5, 9, row 7 stops at 9
  // and gives position 1; a row before the first child is clamped to 0.
  const auto it = std::upper_bound(firsts.begin() + begin, firsts.begin() + end, ARowIndex);
  return std::max(0, int(it - firsts.begin()) - 1 - begin);
}

qsizetype TSRowBookmark::MemorySize() const {
  qsizetype size = 0;
  for (const TSDepth& d : FDepths)
    size += qsizetype(d.FirstRowIndexes.capacity() * 4 + d.ChildStarts.capacity() * 4 + d.Nulls.capacity() / 8);
  return size;
}
