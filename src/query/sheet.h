// TSSheet: the levels and layers a data stack gives, the bands, sections, slices and
// columns laid over them, and the options that keep how they are shown.
#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "formats/formattypes.h"
#include "foundation/object.h"
#include "foundation/types.h"

#include <array>

#include "formats/formats.h"
#include "formats/look.h"
#include "formats/sheetcustomization.h"
#include "repository/script.h"

class TSBand;
class TSDataStack;
class TSDisplay;
class TSDisplayColumn;
class TSItemOption;
class TSSection;
class TSSector;
class TSSlice;
class TSSliceSector;
class TSMarksBuffer;
class TSSheetStyleProvider;
class TSValue;
enum class TSSliceKind : int;
class TSLayer;
class TSLevel;
class TSLevelOption;
class TSSortOption;
class TSUnitOfMeasurement;

TS_ENUM(TSSheetMode, smAlarm, smChart, smMark, smPivot, smShelf)
using TSSheetModes = TSSet<TSSheetMode>;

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
  // The sheet's kind, which gives its list sheets their differences.
  virtual TSSheetKind Kind() const { return SheetKind; }

  // ---- grid objects
  TSBand* CreateBand(TSBandKind AKind);
  TSSection* CreateSection(TSBand* ABand, TSSectionKind AKind, int ASeasonId, TSIntervalKind AIntervalKind,
                           int AIntervalId);
  // A quantity slice gets its value and value option; the item slices are kept by kind.
  // Every slice gets one sector per level.
  TSSlice* CreateSlice(TSSection* ASection, TSSliceKind AKind, TSValue* AValue);
  // The column of ADisplay's column kind in the slice and sector, with its label column.
  virtual TSDisplayColumn* CreateDisplayColumn(TSSlice* ASlice, TSSliceSector* ASector, TSDisplay* ADisplay,
                                               bool AIndipendent);
  TSBand* GetBand(TSBandKind ABandKind) const;
  // The first section of the item band.
  TSSection* ItemsSection() const;
  // The item option of a pivot index of a band; nullptr when none.
  TSItemOption* ItemOption(TSBandKind ABandKind, int APivotIndex) const;
  void ClearItemOptions();
  TSSheetFormat& AcquireSheetFormat(bool ASetDefault);
  TSSheetLook& AcquireSheetLook(bool ASetDefault);
  // The level's option in the customization, made (ofNew) when missing; opened.
  TSLevelOption* AcquireLevelOption(TSRepositoryObject* ALevelEntity);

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
  bool PivotMode = false;

  std::vector<std::unique_ptr<TSBand>> Bands;
  // Not owned: the bands by kind (the total band only in pivot mode).
  TSBand* DataBand = nullptr;
  TSBand* ItemBand = nullptr;
  TSBand* TotalBand = nullptr;
  // Per band kind, the item option of each pivot index (nullptr where none).
  std::array<std::vector<TSItemOption*>, 3> ItemOptions;
  // Not owned: the item slices of kinds slkCode, slkCounter and slkDescription.
  std::array<TSSlice*, 3> ItemSlices{};
  // The marks saved on close and restored on open, kept by the marks buffer's own code.
  TSMarksBuffer* MarksBuffer = nullptr;
  TSScriptStack ScriptStack;
  std::unique_ptr<TSSheetCustomization> SheetCustomization;
  std::unique_ptr<TSSheetFormat> SheetFormat;
  std::unique_ptr<TSSheetLook> SheetLook;
  std::unique_ptr<TSSheetStyleProvider> SheetStyleProvider;
};
