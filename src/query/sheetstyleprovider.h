// TSSheetStyleProvider: the style of every band object at one pivot column of one band,
// for the grid painter, printouts and exports; it keeps the last section, slice and
// column it resolved, because they are asked for cell after cell.
#pragma once

#include <array>

#include "formats/formattypes.h"

class TSBandObject;
class TSDisplayColumn;
class TSItemOption;
class TSSection;
class TSSheet;
class TSSheetStyle;
class TSSlice;

class TSSheetStyleProvider {
 public:
  explicit TSSheetStyleProvider(TSSheet* ASheet) : Sheet(ASheet) {}

  // None of the styles is owned.
  TSSheetStyle* BandSheetStyle = nullptr;
  // The look's style of each band kind, given by the sheet when it prepares its look.
  std::array<TSSheetStyle*, 3> BandSheetStyles{};
  TSSheetStyle* ColumnSheetStyle = nullptr;
  TSItemOption* ItemOption = nullptr;
  TSSheetStyle* SectionSheetStyle = nullptr;
  TSSheet* Sheet;
  TSSheetStyle* SliceSheetStyle = nullptr;

  // Positions the provider on a pivot column of a band: pivot columns of the data band
  // alternate between the item band's style and the data band's.
  void GotoPivot(TSBandKind ABandKind, int APivotIndex);
  TSSheetStyle* GetSheetStyle(const TSBandObject* ABandObject);

 private:
  TSSheetStyle* SectionStyle(const TSSection* ASection);
  TSSheetStyle* SliceStyle(const TSSlice* ASlice);

  const TSDisplayColumn* FDisplayColumn = nullptr;
  const TSSection* FSection = nullptr;
  const TSSlice* FSlice = nullptr;
};
