// Sections of a band (the item section, the time sections and their comparisons), the
// slices of a section (a kind of item column, or one value) and the groups of slices that
// side mode shows together. Here what the sheet and its columns stand on: their lists,
// kinds, ids and options.
#pragma once

#include <memory>
#include <vector>

#include "query/sheetobject.h"

class TSColumn;
class TSDisplayColumn;
class TSSectionOption;
class TSSlice;
class TSSliceGroup;
class TSSliceOption;
class TSSliceSector;
class TSValue;
class TSValueOption;
enum class TSSliceKind : int;

class TSSectionObject : public TSGridBandObject {};

class TSSection : public TSSectionObject {
 public:
  // The band's sections take the new section; its Id is its position there.
  TSSection(TSBand* ABand, TSSectionKind AKind, int ASeasonId, TSIntervalKind AIntervalKind, int AIntervalId);
  ~TSSection() override;

  QString ExpressionTag;
  bool HasIndipendentSliceHeaders = true;
  qint8 IntervalId = 0;
  TSIntervalKind IntervalKind = TSIntervalKind::ikRequest;
  TSSectionKind Kind;
  qint8 SeasonId = 0;
  TSSectionOption* SectionOption = nullptr;  // one of the customization's
  std::vector<std::unique_ptr<TSSlice>> Slices;
  std::vector<std::unique_ptr<TSSliceGroup>> SliceGroups;

  TSBand* GetBand() const override { return FBand; }
  TSBandObjectOption* GetBandObjectOption() const override;
  TSSection* GetSection() const override { return const_cast<TSSection*>(this); }
  TSSheet* GetSheet() const override;
  TSSheetObjectKind SheetObjectKind() const override { return TSSheetObjectKind::sokSection; }
  // The option of the section's kind, season and interval; a new one copies the nearest
  // stored one of a coarser season or interval.
  TSBandObjectOption* AcquireBandObjectOption(bool AForceCreate, bool AInherit) override;
  bool CanChart() const override { return Kind != TSSectionKind::sckItem; }
  bool CanHideHeader() const override { return false; }
  void CalcGridWidth() override;
  // The option's measured printed width and what the layout added to it.
  void CalcPrintoutWidth() override;
  void AdjustPrintoutWidth(qint32 AIncrement, double AMultiLineWeight, bool ADoClear, int ALevelId) override;
  void SetGridWidth(qint32 AWidth) override;
  void InvalidateGridWidth() override;
  // Visible as soon as one slice is.
  void CheckVisibility() override;
  void ForceVisibility() override;
  void ClearGridBands() override;
  // A time section names itself to the scripts.
  void FillScriptStack() override;
  void EmptyScriptStack() override;

 private:
  TSBand* FBand;
};

class TSSlice : public TSSectionObject {
 public:
  // The section's slices take the new slice; its Id is its position there.
  TSSlice(TSSection* ASection, TSSliceKind AKind);
  ~TSSlice() override;

  std::vector<std::unique_ptr<TSColumn>> Columns;
  // Not owned: the columns and sectors whose headers stand on their own.
  std::vector<TSDisplayColumn*> IndipendentDisplayColumns;
  std::vector<TSSliceSector*> IndipendentSectors;
  TSSliceKind Kind;
  // Owned: one sector per level, in level order.
  std::vector<std::unique_ptr<TSSliceSector>> Sectors;
  TSSection* Section;
  TSSliceGroup* SliceGroup = nullptr;       // not owned
  TSSliceOption* SliceOption = nullptr;     // one of the customization's
  TSValue* Value = nullptr;                 // a quantity slice's value
  TSValueOption* ValueOption = nullptr;     // a quantity slice's value option

  TSBand* GetBand() const override;
  TSBandObjectOption* GetBandObjectOption() const override;
  TSSection* GetSection() const override { return Section; }
  TSSheet* GetSheet() const override;
  TSSheetObjectKind SheetObjectKind() const override { return TSSheetObjectKind::sokSlice; }
  // The option of the slice's kind, value and section, made when missing.
  TSBandObjectOption* AcquireBandObjectOption(bool AForceCreate, bool AInherit) override;
  // The option of the slice's value, made (ofNew) when missing; the slice joins its slices.
  TSValueOption* AcquireValueOption();
  TSSliceSector* Sector(int ALevelId) const;
  void CalcGridWidth() override;
  void CalcPrintoutWidth() override;
  void AdjustPrintoutWidth(qint32 AIncrement, double AMultiLineWeight, bool ADoClear, int ALevelId) override;
  void SetGridWidth(qint32 AWidth) override;
  void InvalidateGridWidth() override;
  void CheckVisibility() override {}
  void ForceVisibility() override;
  QString GetDescription() const override;
  void FillScriptStack() override;
  void EmptyScriptStack() override;
};

// Slices shown side by side under the first one (the right slice).
class TSSliceGroup {
 public:
  std::vector<TSSlice*> Slices;  // not owned
  TSSlice* RightSlice = nullptr;
  bool Visible = false;
};
