// TSSheet and TSDisplayColumn in the form the levels need: the level lists, pivot and
// root row levels, modes and kind, the extended-row flags and the making of sort options;
// the columns with their display, band and unit. The sheet's assembly, bands, sections
// and slices complete them.
#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "formats/formattypes.h"
#include "foundation/object.h"
#include "foundation/types.h"

class TSDataStack;
class TSDisplay;
class TSLayer;
class TSLevel;
class TSLevelOption;
class TSSortOption;
class TSUnitOfMeasurement;

TS_ENUM(TSSheetMode, smAlarm, smChart, smMark, smPivot, smShelf)
using TSSheetModes = TSSet<TSSheetMode>;

// A column of a sheet showing one display of a level's block.
class TSDisplayColumn : public TSObject {
 public:
  TSDisplayColumn(TSDisplay* ADisplay, TSBandKind ABandKind) : BandKind(ABandKind), Display(ADisplay) {}

  TSBandKind BandKind;
  TSDisplay* Display;  // not owned
  // Not owned: the unit the column shows its values in (nullptr: the value's own).
  TSUnitOfMeasurement* UnitOfMeasurement = nullptr;
};

class TSSheet : public TSObject {
 public:
  TSSheet();
  ~TSSheet() override;

  // A new level at the end of Levels, chained under the previous one; a new layer at
  // the end of Layers.
  TSLevel* AddLevel();
  TSLayer* AddLayer();
  // Appends a sort option by ADisplayColumn to ALevelOption and opens it; nothing
  // without a column.
  TSSortOption* CreateSortOption(TSLevelOption* ALevelOption, int APivotIndex, TSDisplayColumn* ADisplayColumn,
                                 TSSortOrder ASortOrder);
  // Hands every level's block the sheet's choice of hiding extended rows, then
  // synchronises the levels from the root row level down on their first rows.
  void RefreshLevels(bool ASort);
  // The columns the sheet owns (made by its sections later).
  TSDisplayColumn* AddDisplayColumn(TSDisplay* ADisplay, TSBandKind ABandKind);

  bool CanHideExtendedRow = false;
  TSDataStack* DataStack = nullptr;  // not owned
  // The caption of the totals level.
  QString GrandTotalDescription;
  bool HideExtendedRow = false;
  // The sheet works on marked rows.
  bool IsMarked = false;
  std::vector<std::unique_ptr<TSLayer>> Layers;
  std::vector<std::unique_ptr<TSLevel>> Levels;
  // Not owned: the level shown as columns, and the first level shown as rows.
  TSLevel* PivotLevel = nullptr;
  TSLevel* RootRowLevel = nullptr;
  int RootLevelId = 0;
  TSSheetKind SheetKind = TSSheetKind::shkResponse;
  TSSheetModes SheetModes;
  std::vector<std::unique_ptr<TSDisplayColumn>> DisplayColumns;
};
