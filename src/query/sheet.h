// TSSheet: the levels and layers a data stack gives, the bands, sections, slices and
// columns laid over them, and the options that keep how they are shown; opened in a fixed
// order over its stack, read level by level, and kept in its document with its marks.
#pragma once

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "formats/formats.h"
#include "formats/formattypes.h"
#include "formats/look.h"
#include "formats/sheetcustomization.h"
#include "foundation/list.h"
#include "foundation/object.h"
#include "foundation/types.h"
#include "query/protectedobject.h"
#include "query/textextents.h"
#include "repository/script.h"

class TSBand;
class TSCustomFormFile;
class TSDataStack;
class TSDisplay;
class TSDisplayColumn;
class TSExportPrefs;
class TSFileLocation;
class TSFilter;
class TSItemOption;
class TSKernel;
class TSLayer;
class TSLevel;
class TSLevelOption;
class TSMarksBuffer;
class TSSection;
class TSSector;
class TSSheetObject;
class TSSheetStyleProvider;
class TSSlice;
class TSSliceSector;
class TSSortOption;
class TSUnitOfMeasurement;
class TSValue;
enum class TSSliceKind : int;
enum class TSDisplayFlag : int;

TS_ENUM(TSSheetMode, smAlarm, smChart, smMark, smPivot, smShelf)
using TSSheetModes = TSSet<TSSheetMode>;

// The cell a filter is made from, as the grid describes it: the sheet object under it (a
// display column or a level), the pivot index, whether the cell stands for one item and
// the grid's focused row.
struct TSSheetFilterCell {
  TSSheetObject* SheetObject = nullptr;
  TSLevel* Level = nullptr;  // for a level cell, in place of a sheet object
  int PivotIndex = 0;
  bool IsItem = false;
  int FocusedRow = 0;
};

// The sheet's file tags.
inline constexpr int SheetCodeFileTag = 845;
inline constexpr int LegacySheetExportFileNameScriptFileTag = 846;
inline constexpr int LegacySheetExportFolderPathFileTag = 847;
inline constexpr int SheetExportPrefsFileTag = 848;
inline constexpr int SheetLevelEntitiesFileTag = 849;
inline constexpr int SheetMarksBufferFileTag = 850;
inline constexpr int SheetCustomizationFileTag = 851;
inline constexpr int SheetFormatFileTag = 852;
inline constexpr int SheetLookFileTag = 853;
inline constexpr int SheetModesFileTag = 854;
inline constexpr int SheetExportFileLocationFileTag = 1115;

class TSSheet : public TSProtectedObject {
  TS_TAGFILE_CLASS(TSSheet, TSProtectedObject)

 public:
  explicit TSSheet(TSObject* AOwner = nullptr);
  ~TSSheet() override;

  // ---- what a concrete sheet gives (the base answers the least)
  virtual TSDisplayColumn* CreateDisplayColumn(TSSlice* ASlice, TSSliceSector* ASector, TSDisplay* ADisplay,
                                               bool AIndipendent);
  // Bands, sections, slices and display columns; none in the base.
  virtual void CreateSheetObjects() {}
  virtual void CreateLevels(TSDataStack* ADataStack, std::vector<std::unique_ptr<TSLevel>>& ALevelList);
  virtual void CreateDisplays(TSDataStack* ADataStack) { Q_UNUSED(ADataStack); }
  virtual TSKernel* GetKernel() const { return nullptr; }
  virtual QString GetTabCaption() const { return {}; }
  virtual QString GetTitle() const { return {}; }
  // Ties data blocks and their displays to the levels; nothing in the base.
  virtual void LinkDataBlocks() {}
  virtual void AcquireBandObjectOptions();
  // Measures the display texts on the screen through ScreenMeasurerOf; nothing in the base.
  virtual void CalcScreenTextExtents() {}
  // The value a filter on the cell would select by; nullptr in the base.
  virtual TSValue* CanCreateFilter(const TSSheetFilterCell& ACell) const {
    Q_UNUSED(ACell);
    return nullptr;
  }
  virtual bool CanMark() const { return true; }
  // The reports the sheet can print; none in the base.
  virtual TSSet<TSReportKind> GetReportKinds() const { return {}; }
  // The sheet's kind, which gives its list sheets their differences.
  virtual TSSheetKind Kind() const { return SheetKind; }
  virtual void UpdateIndipendentHeaders() {}
  // True when the level buffers were rebuilt and the levels resynchronised.
  virtual bool UpdateLevelBuffers() { return false; }

  bool Opened() const { return States.Contains(TSObjectState::osOpened); }
  TSProtectionFamily ProtectionFamily() const override { return TSProtectionFamily::prfResponseSheet; }
  int ProtectionImageIndex() const override { return 2; }
  QString GetCode() const override { return FCode; }
  void SetCode(const QString& ACode) override { FCode = ACode; }
  void SetDescription(const QString&) override {}
  void Clear() override;
  bool ReadFromTagFile(TSTagFile& ATagFile) override;

  // ---- grid objects
  TSBand* CreateBand(TSBandKind AKind);
  TSSection* CreateSection(TSBand* ABand, TSSectionKind AKind, int ASeasonId, TSIntervalKind AIntervalKind,
                           int AIntervalId);
  // A quantity slice gets its value and value option; the item slices are kept by kind.
  // Every slice gets one sector per level.
  TSSlice* CreateSlice(TSSection* ASection, TSSliceKind AKind, TSValue* AValue);
  TSBand* GetBand(TSBandKind ABandKind) const;
  // The first section of the item band.
  TSSection* ItemsSection() const;
  // The item option of a pivot index of a band; nullptr when none.
  TSItemOption* ItemOption(TSBandKind ABandKind, int APivotIndex) const;
  void ClearItemOptions();
  void UpdateItemOptions();
  // Regroups the slices of every section by side mode and gathers each group's columns
  // in its right slice.
  void CreateSliceGroups();
  // Renumbers the section options in the order the sheet format asks, then lays out every
  // band, section and slice again.
  void UpdateSheetObjectsPositions();
  void LinkDisplays();
  // Prepares the look and the customization's styles for the screen's pixel density and
  // gives the style provider each band's style (the look's first where a band has none).
  void PrepareSheetLook(int APixelsPerInch);

  // ---- options and on-demand members
  // With ASetDefault a new member copies the user's default (a format or a look takes the
  // program's defaults where there are no user preferences).
  TSExportPrefs& AcquireExportPrefs(bool ASetDefault);
  TSSheetFormat& AcquireSheetFormat(bool ASetDefault);
  TSSheetLook& AcquireSheetLook(bool ASetDefault);
  // The level's option in the customization, made (ofNew) when missing; opened.
  TSLevelOption* AcquireLevelOption(TSRepositoryObject* ALevelEntity);
  // Appends a sort option by ADisplayColumn to ALevelOption and opens it; nothing
  // without a column.
  TSSortOption* CreateSortOption(TSLevelOption* ALevelOption, int APivotIndex, TSDisplayColumn* ADisplayColumn,
                                 TSSortOrder ASortOrder);

  // ---- levels
  // A new level at the end of Levels, chained under the previous one; a new layer at
  // the end of Layers.
  TSLevel* AddLevel();
  TSLayer* AddLayer();
  TSLevel* RootLevel() const;
  TSLevel* TotalsLevel() const;
  // Sets each level's left, right, up, down and detail levels from its layer; the id of
  // the data block of the last level's left level.
  int UpdateLevelsRelations(const std::vector<std::unique_ptr<TSLevel>>& ALevelList);
  void SynchronizeLevels(int AFirstLevelId, int ALastLevelId);
  void InvalidateData();
  // Hides the extended row as the format says (AUseFormat) or as asked, and puts every
  // level on its first row.
  void RefreshLevels(bool AUseFormat, bool AHideExtendedRow);
  // Hands every level's block the sheet's choice of hiding extended rows, then
  // synchronises the levels from the root row level down on their first rows, sorted or
  // in data order.
  void RefreshLevels(bool ASort);
  // Erases every mark when the sheet stops working on marked rows.
  void SetIsMarked(bool AValue);

  // ---- reading
  // Between BeginRead and EndRead (reads nest) the reader moves the levels' current rows:
  // the views fill nothing from the sheet meanwhile, and are told when the last read ends.
  void BeginRead(TSReadMode AReadMode, TSLevel* ALastLevel);
  void EndRead();
  bool Reading() const { return FReadDepth > 0; }
  // Runs ARead between BeginRead(rmAllLevels) and EndRead, which runs however ARead ends.
  void ReadAllLevels(const std::function<void()>& ARead);
  void GetReadParams(TSReadMode AReadMode, TSReadOptions AReadOptions, TSLayer*& ARootRowLayer, TSLayer*& ABodyLayer,
                     bool& AMarkedOnly) const;
  // The largest row count of the layer under any parent row, computed once.
  int GetMaxRowCount(TSLayer* ALayer);
  void CheckLayersMaxRowCount();
  bool HasVisibleDisplayFlags(TSLevel* AFirstLevel, TSLevel* ARightLevel, TSDisplayStates ADisplayStates) const;
  // Scans the levels' displays (40 rows per level, or every row) for their least and
  // greatest values; AScanFlag is dfFullScan or dfPartialScan.
  void CalcDisplayMinMaxDoubles(TSDisplayFlag AScanFlag);
  // The filter that selects the rows of a cell, owned by the caller; nullptr when the
  // cell gives none.
  std::unique_ptr<TSFilter> CreateFilter(const TSSheetFilterCell& ACell);

  // ---- sorting
  void UpdateSort(TSLevel* ALevel, int APivotIndex, TSDisplayColumn* ADisplayColumn, TSSortOrder ASortOrder,
                  bool AIsShiftPressed);
  void SortLevel(TSLevel* ALevel, int ABottomLevelId);

  // ---- what the query document asks of its sheets
  bool IsInShelfMode() const { return SheetModes.Contains(TSSheetMode::smShelf); }
  // The marks buffer keeps the current marks.
  void SaveMarks();
  // The sheet's scripts name AFile as their file.
  void SetScriptFile(TSCustomFormFile* AFile);
  // Before a sheet opened only to be printed: links its displays.
  void PrepareForPrint();

  bool CanHideExtendedRow = false;
  TSDataStack* DataStack = nullptr;  // not owned
  // The caption of the totals level.
  QString GrandTotalDescription;
  bool HideExtendedRow = false;
  // The sheet works on marked rows (SetIsMarked also erases the marks).
  bool IsMarked = false;
  std::vector<std::unique_ptr<TSLayer>> Layers;
  std::vector<std::unique_ptr<TSLevel>> Levels;
  std::vector<std::unique_ptr<TSLevel>> PivotAuxLevels;
  // Not owned: the level shown as columns, the first level shown as rows and the right
  // level of the lowest layer shown.
  TSLevel* PivotLevel = nullptr;
  TSLevel* RootRowLevel = nullptr;
  TSLevel* BottomLevel = nullptr;
  // 1 when the stack has a totals level (level 0), else 0.
  int RootLevelId = 0;
  TSSheetKind SheetKind = TSSheetKind::shkResponse;
  TSSheetModes SheetModes;
  bool PivotMode = false;
  TSDataStack* PivotAuxDataStack = nullptr;  // not owned
  // Per layer, the row of its right level that BeginRead found current.
  std::vector<int> Bookmark;
  // The data block ids of the left level of the last level and pivot auxiliary level.
  std::array<int, 3> LeftDetailDatablockIds{};
  // Kept for the views.
  int LastFoundLevelId = -1;
  int LeftOffset = 0;
  // Not owned: the level entities the sheet shows, from the top level down.
  TSList LevelEntities{false};
  TSList Masks{false};

  std::vector<std::unique_ptr<TSBand>> Bands;
  // Not owned: the bands by kind (the total band only in pivot mode).
  TSBand* DataBand = nullptr;
  TSBand* ItemBand = nullptr;
  TSBand* TotalBand = nullptr;
  // Per band kind, the item option of each pivot index (nullptr where none).
  std::array<std::vector<TSItemOption*>, 3> ItemOptions;
  // Not owned: the item slices of kinds slkCode, slkCounter and slkDescription.
  std::array<TSSlice*, 3> ItemSlices{};
  std::unique_ptr<TSFileLocation> ExportFileLocation;
  std::unique_ptr<TSExportPrefs> ExportPrefs;
  // The marks saved on close and restored once the levels are rebuilt.
  std::unique_ptr<TSMarksBuffer> MarksBuffer;
  TSScriptStack ScriptStack;
  std::unique_ptr<TSSheetCustomization> SheetCustomization;
  std::unique_ptr<TSSheetFormat> SheetFormat;
  std::unique_ptr<TSSheetLook> SheetLook;
  std::unique_ptr<TSSheetStyleProvider> SheetStyleProvider;
  // A sheet format read from a file before 7.0 that showed no column headers: the sheet's
  // report, which the printing library makes, prints none either (it clears its printout
  // format's spfoPrintColumnHeaders when it is made).
  bool PrintoutHidesColumnHeaders = false;
  // The measurer of a cell style on the screen, given by the view that shows the sheet;
  // without one no text is measured.
  TSTextMeasurerOf ScreenMeasurerOf;

 protected:
  bool InternalOpen() override;
  void InternalClose() override;
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
  // The response sheet reads its script tags (19200100, 19200200) and its tab index.
  virtual void ReadLegacyScript(int AFileTag, const QString& ASourceCode) {
    Q_UNUSED(AFileTag);
    Q_UNUSED(ASourceCode);
  }
  virtual void LegacyCodeRead() {}

 private:
  void BuildLayers();
  void PruneCustomization();
  void SettlePivotLevelEntities();
  void SettleSortOptions();
  void CloseSheetObjects();
  int ScanMinMaxLevel(TSLevel* ALevel, TSDisplayFlag AScanFlag, struct TSMinMaxScan& AScan);

  QString FCode;
  int FReadDepth = 0;
};

// The display column of ALevel that ASortOption sorts by: same band kind, and the
// column option's value, season, interval, section kind, display type and kind; nullptr
// when none.
TSDisplayColumn* FindSortOptionDisplayColumn(const TSLevel& ALevel, const TSSortOption& ASortOption);
