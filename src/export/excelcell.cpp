#include "export/excelcell.h"

#include <algorithm>

TSExcelCell& TSExcelCell::Create(TSExcelCell& AParent) {
  auto& cell = AParent.Children.emplace_back(std::make_unique<TSExcelCell>());
  cell->Parent = &AParent;
  return *cell;
}

void TSExcelCell::IncColumnCount() {
  for (TSExcelCell* cell = this; cell; cell = cell->Parent) ++cell->ColCount;
}

void TSExcelCell::SortChildren() {
  std::stable_sort(Children.begin(), Children.end(), [](const auto& ALeft, const auto& ARight) {
    if (ALeft->TopPosition != ARight->TopPosition) return ALeft->TopPosition < ARight->TopPosition;
    return ALeft->LeftPosition < ARight->LeftPosition;
  });
}

void TSExcelCell::CollectLeaves(std::vector<TSExcelCell*>& ALeaves) {
  for (const auto& child : Children)
    if (child->Children.empty())
      ALeaves.push_back(child.get());
    else
      child->CollectLeaves(ALeaves);
}
