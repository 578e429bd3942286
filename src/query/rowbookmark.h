// TSRowBookmark: the bookmark tree of a side-mode layer, which maps the flat row numbers
// of the layer to the rows of its nested levels. A side layer may hold millions of rows,
// so the nodes of each depth are kept in flat arrays (first flat row, children's start,
// null bit) rather than one object per row.
#pragma once

#include <QtGlobal>

#include <vector>

class TSRowBookmark {
 public:
  // A node: depth -1 is the root; otherwise the node's index among its depth's nodes.
  struct TSNode {
    int Depth = -1;
    int Index = 0;
  };

  // Empties the tree for ADepthCount side left levels.
  void Clear(int ADepthCount);
  bool IsEmpty() const { return FDepths.empty() || FDepths[0].FirstRowIndexes.empty(); }
  int DepthCount() const { return int(FDepths.size()); }

  // Appends a node at ADepth under the node last appended one depth above.
  void AddNode(int ADepth, int AFirstRowIndex);
  void SetNull(int ADepth, bool AIsNull);
  // Closes the building: every node knows where its children end.
  void Finish();

  // The children of a node, as a range of indexes at the next depth.
  int ChildBegin(TSNode ANode) const;
  int ChildEnd(TSNode ANode) const;
  int ChildCount(TSNode ANode) const { return ChildEnd(ANode) - ChildBegin(ANode); }
  TSNode Child(TSNode ANode, int APosition) const { return {ANode.Depth + 1, ChildBegin(ANode) + APosition}; }
  int FirstRowIndex(TSNode ANode) const;
  bool IsNull(TSNode ANode) const;
  // The position among the node's children of the child whose first flat row equals
  // ARowIndex, or else of the last one with a smaller first row; -1 without children.
  int FindChild(TSNode ANode, int ARowIndex) const;
  // Bytes held by the arrays.
  qsizetype MemorySize() const;

 private:
  struct TSDepth {
    std::vector<qint32> FirstRowIndexes;
    // Where the children of each node start at the next depth; one more entry at the end.
    std::vector<qint32> ChildStarts;
    std::vector<bool> Nulls;
  };
  std::vector<TSDepth> FDepths;
};
