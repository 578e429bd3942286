// Slices: within a section, one kind of item column (code, description, counter) or one
// value, with its columns, a sector per level and its chart series; and the slice groups
// that show slices side by side under one header.
#pragma once

#include <memory>
#include <vector>

#include "query/sectionobject.h"

class TSColumn;
class TSDisplayColumn;
class TSSection;
class TSSeries;
class TSSliceGroup;
class TSSliceOption;
class TSSliceSector;
class TSValue;
class TSUnitOfMeasurement;
class TSValueOption;
struct TSColumnTab;
enum class TSSliceKind : int;

class TSSlice : public TSSectionObject {
 public:
  // The section's slices take the new slice; its Id is its position there.
  TSSlice(TSSection* ASection, TSSliceKind AKind);
  ~TSSlice() override;

  std::vector<std::unique_ptr<TSColumn>> Columns;
  // Not owned: the display columns whose visibility the slice counts, and the sectors
  // whose layout it drives.
  std::vector<TSDisplayColumn*> IndipendentDisplayColumns;
  std::vector<TSSliceSector*> IndipendentSectors;
  TSSliceKind Kind;
  // Owned: one sector per level, in level order.
  std::vector<std::unique_ptr<TSSliceSector>> Sectors;
  TSSection* Section;
  // Owned: the chart series of the slice's chartable columns.
  std::vector<std::unique_ptr<TSSeries>> Serieses;
  TSSliceGroup* SliceGroup = nullptr;    // not owned
  TSSliceOption* SliceOption = nullptr;  // one of the customization's
  TSValue* Value = nullptr;              // a quantity slice's value
  TSValueOption* ValueOption = nullptr;  // a quantity slice's value option

  TSBand* GetBand() const override;
  TSBandObjectOption* GetBandObjectOption() const override;
  TSSection* GetSection() const override { return Section; }
  TSSheet* GetSheet() const override;
  TSSheetObjectKind SheetObjectKind() const override { return TSSheetObjectKind::sokSlice; }
  // Its group holds other slices beside it.
  bool GetIsOnSide() const override;
  bool IsRightSlice() const;
  int VisibleColumnCount() const override;
  // The series whose option is visible: how many, and of which kinds.
  int VisibleSeriesCount() const;
  TSSeriesKinds VisibleSeriesKinds() const;
  TSSliceSector* Sector(int ALevelId) const;

  // The option of the slice's kind (and, for a value, its section), found or made from the
  // nearest stored one: a coarser season or interval, the datamart's default layout, the
  // primary section's.
  TSBandObjectOption* AcquireBandObjectOption(bool AForceCreate, bool AInherit) override;
  // The option of the slice's value, found or made (from the datamart's when it has one);
  // the slice joins its slices.
  TSValueOption* AcquireValueOption();

  // The right slice carries the group's widths; the others take its.
  void CalcGridWidth() override;
  void CalcPrintoutWidth() override;
  qint32 GetPrintoutLeft() const override;
  void AdjustPrintoutWidth(qint32 AIncrement, double AMultiLineWeight, bool ADoClear, int ALevelId) override;
  void SetGridWidth(qint32 AWidth) override;
  void InvalidateGridWidth() override;

  bool CanChart() const override;
  bool CanHide() const override;
  // A visible slice without visible columns is hidden.
  void CheckVisibility() override;
  void ForceVisibility() override;
  void VisibleChanged() override;

  void UpdateVisibleColumns() override;
  void UpdateColumnsSheetBounds();
  // The tabs of the independent sectors, each of the slice's edges once, after those
  // already in the list.
  void UpdateColumnTabs(std::vector<TSColumnTab>& AColumnTabList);
  void UpdateCompareDelta();
  // The displays of the value's columns convert to the unit the value option chose.
  void UpdateConversionFactors();
  void UpdateFormatters();
  bool HasConversionFactor() const;

  QString GetDescription() const override;
  TSSheetStyle* GetSheetStyle(TSSheetStyle* ASheetStyle, const TSItemOption* AItemOption) const override;
  void FillScriptStack() override;
  void EmptyScriptStack() override;
};

// The factor from the value's unit to the unit its option chose: 1 for the same unit or
// none, and where the division cannot give a finite number.
double SliceConversionFactor(const TSUnitOfMeasurement* AOptionUnit, const TSUnitOfMeasurement* AValueUnit);

// Shows or hides a slice option: shown again it takes its standard place (an item kind)
// or goes after the section's other slices (a value), and its slices show a column.
void SetSliceOptionVisible(TSSliceOption& AOption, bool AVisible);

// Slices shown side by side under one header; the first (the right slice) carries the
// group's widths and, once grouped, the columns of all.
class TSSliceGroup {
 public:
  explicit TSSliceGroup(TSSection* ASection = nullptr) : Section(ASection) {}

  TSSlice* RightSlice = nullptr;  // not owned
  TSSection* Section;             // not owned
  std::vector<TSSlice*> Slices;   // not owned
  bool Visible = false;

  int VisibleSliceCount() const;
  int VisibleHeaderCount() const;
  // Keeps (ASave) or drops the slices' layout as the datamart's default for new sheets.
  void SaveDefaultLayout(bool ASave);
};
