// Sections and slices: their places in the band, their options and their widths.
#include "query/section.h"

#include <algorithm>

#include "formats/sheetoptions.h"
#include "query/band.h"
#include "query/column.h"
#include "query/kernelroutines.h"
#include "query/sector.h"
#include "query/sheet.h"
#include "repository/value.h"

TSSection::TSSection(TSBand* ABand, TSSectionKind AKind, int ASeasonId, TSIntervalKind AIntervalKind, int AIntervalId)
    : IntervalId(qint8(AIntervalId)), IntervalKind(AIntervalKind), Kind(AKind), SeasonId(qint8(ASeasonId)),
      FBand(ABand) {
  Id = int(ABand->Sections.size());
  ABand->Sections.emplace_back(this);
}

TSSection::~TSSection() = default;

TSBandObjectOption* TSSection::GetBandObjectOption() const { return SectionOption; }

TSSheet* TSSection::GetSheet() const { return FBand->GetSheet(); }

TSBandObjectOption* TSSection::AcquireBandObjectOption(bool, bool) {
  if (SectionOption) return SectionOption;
  TSSheetCustomization& customization = *GetSheet()->SheetCustomization;
  TSList* options = &customization.SectionOptions;
  TSSectionOption* option = FindSectionOption(options, Kind, SeasonId, IntervalKind, IntervalId);
  if (!option) {
    // A new option copies the nearest one of a coarser season or interval; a template of
    // the same interval keeps its light adjustment.
    const TSSectionOption* templ = nullptr;
    bool sameInterval = false;
    if (Kind != TSSectionKind::sckItem) {
      if (SeasonId >= 1) templ = FindSectionOption(options, Kind, 0, IntervalKind, IntervalId);
      if (!templ && IntervalId > 0) templ = FindSectionOption(options, Kind, 0, IntervalKind, 0);
      sameInterval = templ != nullptr;
      if (!templ && IntervalKind != TSIntervalKind::ikRequest)
        templ = FindSectionOption(options, Kind, 0, TSIntervalKind::ikRequest, 0);
    }
    option = new TSSectionOption(&customization);
    if (templ) {
      option->Assign(templ);
      option->DisplayFormat.clear();
    } else {
      option->GridBandKind = SectionKindToGridBandKind(Kind);
    }
    if (!sameInterval) option->ApplyLightAdjustment = IntervalKind != TSIntervalKind::ikRequest;
    option->IntervalId = IntervalId;
    option->IntervalKind = IntervalKind;
    option->SeasonId = SeasonId;
    option->SectionKind = Kind;
    option->LeftPosition = -1;
    option->OptionFlags.Include(TSOptionFlag::ofNew);
  }
  SectionOption = option;
  option->Section = this;
  option->Open();
  return option;
}

void TSSection::CalcGridWidth() {
  FGridWidth = 0;
  for (const auto& slice : Slices)
    if (slice->GetVisible()) FGridWidth += slice->GetGridWidth();
}

void TSSection::CalcPrintoutWidth() { FPrintoutWidth = SectionOption ? SectionOption->GetPrintoutWidth(1.0) : 0; }

void TSSection::AdjustPrintoutWidth(qint32 AIncrement, double, bool, int) {
  if (SectionOption) SectionOption->PrinterExtentIncrement += AIncrement;
  InvalidatePrintoutWidth();
}

void TSSection::SetGridWidth(qint32 AWidth) {
  if (SectionOption) SectionOption->GridWidth = AWidth;
  InvalidateGridWidth();
}

void TSSection::InvalidateGridWidth() {
  TSSectionObject::InvalidateGridWidth();
  FBand->InvalidateGridWidth();
}

void TSSection::CheckVisibility() {
  if (!SectionOption) return;
  bool visible = false;
  for (const auto& slice : Slices) visible = visible || slice->GetVisible();
  SectionOption->SetVisible(visible);
  InvalidateGridWidth();
}

void TSSection::ForceVisibility() {
  if (SectionOption) SectionOption->SetVisible(true);
}

void TSSection::ClearGridBands() {
  TSSectionObject::ClearGridBands();
  for (const auto& slice : Slices) slice->ClearGridBands();
}

TSSlice::TSSlice(TSSection* ASection, TSSliceKind AKind) : Kind(AKind), Section(ASection) {
  Id = int(ASection->Slices.size());
  ASection->Slices.emplace_back(this);
}

TSSlice::~TSSlice() = default;

TSBand* TSSlice::GetBand() const { return Section->GetBand(); }
TSBandObjectOption* TSSlice::GetBandObjectOption() const { return SliceOption; }
TSSheet* TSSlice::GetSheet() const { return Section->GetSheet(); }

TSBandObjectOption* TSSlice::AcquireBandObjectOption(bool, bool) {
  if (SliceOption) return SliceOption;
  TSSheetCustomization& customization = *GetSheet()->SheetCustomization;
  TSSliceOption* option = FindSliceOption(&customization.SliceOptions, Kind, Value, Section->Kind, Section->SeasonId,
                                          Section->IntervalKind, Section->IntervalId);
  if (!option) {
    option = new TSSliceOption(&customization);
    option->SliceKind = Kind;
    option->Value = Value;
    option->SectionKind = Section->Kind;
    option->SeasonId = Section->SeasonId;
    option->IntervalKind = Section->IntervalKind;
    option->IntervalId = Section->IntervalId;
    option->LeftPosition = -1;
    option->OptionFlags.Include(TSOptionFlag::ofNew);
    option->SetVisible(option->IsDefaultVisible());
  }
  SliceOption = option;
  option->Open();
  return option;
}

TSValueOption* TSSlice::AcquireValueOption() {
  if (ValueOption || !Value) return ValueOption;
  TSSheetCustomization& customization = *GetSheet()->SheetCustomization;
  ValueOption = FindValueOption(&customization.ValueOptions, Value);
  if (!ValueOption) {
    ValueOption = new TSValueOption(&customization);
    ValueOption->Value = Value;
    ValueOption->OptionFlags.Include(TSOptionFlag::ofNew);
  }
  ValueOption->Slices.push_back(this);
  ValueOption->Open();
  return ValueOption;
}

TSSliceSector* TSSlice::Sector(int ALevelId) const {
  return ALevelId >= 0 && std::size_t(ALevelId) < Sectors.size() ? Sectors[std::size_t(ALevelId)].get() : nullptr;
}

void TSSlice::CalcGridWidth() {
  FGridWidth = 0;
  for (const auto& sector : Sectors)
    if (sector->GetVisible()) FGridWidth = std::max(FGridWidth, sector->GetGridWidth());
}

void TSSlice::CalcPrintoutWidth() {
  FPrintoutWidth = 0;
  for (const auto& sector : Sectors)
    if (sector->GetVisible()) FPrintoutWidth = std::max(FPrintoutWidth, sector->GetPrintoutWidth());
}

void TSSlice::AdjustPrintoutWidth(qint32 AIncrement, double AMultiLineWeight, bool ADoClear, int ALevelId) {
  if (TSSliceSector* sector = Sector(ALevelId)) sector->AdjustPrintoutWidth(AIncrement, AMultiLineWeight, ADoClear, ALevelId);
  InvalidatePrintoutWidth();
}

void TSSlice::SetGridWidth(qint32 AWidth) {
  if (SliceOption) SliceOption->GridWidth = AWidth;
  InvalidateGridWidth();
}

void TSSlice::InvalidateGridWidth() {
  TSSectionObject::InvalidateGridWidth();
  Section->InvalidateGridWidth();
}

void TSSlice::ForceVisibility() {
  if (SliceOption) SliceOption->SetVisible(true);
}

void TSSection::FillScriptStack() {
  if (Kind == TSSectionKind::sckItem) return;
  TSScriptStack& stack = GetSheet()->ScriptStack;
  stack.Section = this;
  stack.SeasonId = quint8(SeasonId);
  if (SeasonId < 0) {
    stack.IntervalKind = stack.IntervalId = 0;
    return;
  }
  stack.IntervalKind = quint8(Ord(IntervalKind));
  stack.IntervalId = quint8(IntervalId);
}

void TSSection::EmptyScriptStack() {
  if (Kind != TSSectionKind::sckItem) GetSheet()->ScriptStack.Section = nullptr;
}

QString TSSlice::GetDescription() const { return Value ? Value->GetCaption() : QString(); }

void TSSlice::FillScriptStack() {
  Section->FillScriptStack();
  GetSheet()->ScriptStack.Slice = this;
}

void TSSlice::EmptyScriptStack() {
  GetSheet()->ScriptStack.Slice = nullptr;
  Section->EmptyScriptStack();
}
