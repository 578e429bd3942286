// Bands: their option, visibility, widths, and the order and expression tags of their
// sections.
#include "query/band.h"

#include <algorithm>

#include "data/datablock.h"
#include "formats/formats.h"
#include "formats/sheetoptions.h"
#include "foundation/systemstrings.h"
#include "query/column.h"
#include "query/kernelroutines.h"
#include "query/level.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"

// The constructor hands the band itself to the sheet's list, so create it with new and leave its
// lifetime to the sheet. Id is read before the append: with two bands already there, the new one
// gets 2 and lands at index 2.
TSBand::TSBand(TSSheet* ASheet, TSBandKind AKind)
    : Kind(AKind), Sector(std::make_unique<TSBandSector>(this)), FSheet(ASheet) {
  Id = int(ASheet->Bands.size());
  ASheet->Bands.emplace_back(this);
}

TSBand::~TSBand() = default;

TSBandObjectOption* TSBand::GetBandObjectOption() const { return BandOption; }

// A band without an option counts as hidden, so it can't show before AcquireBandObjectOption has
// given it one.
bool TSBand::GetVisible() const { return BandOption && BandOption->GetVisible(); }

QString TSBand::GetDescription() const {
  switch (Kind) {
    case TSBandKind::bkItem: return SystemString(SheetSystemStrings(this), TSSystemStringKind::sskBandItem);
    case TSBandKind::bkTotal: return SystemString(SheetSystemStrings(this), TSSystemStringKind::sskBandTotal);
    case TSBandKind::bkData: break;
  }
  return {};
}

// Both arguments are ignored. Later calls reuse the option found or made by the first, but Open
// runs on each call.
TSBandObjectOption* TSBand::AcquireBandObjectOption(bool, bool) {
  if (!BandOption) {
    TSSheetCustomization& customization = *FSheet->SheetCustomization;
    for (int i = 0; i < customization.BandOptions.Count() && !BandOption; ++i) {
      auto* option = static_cast<TSBandOption*>(customization.BandOptions[i]);
      if (option->BandKind == Kind) BandOption = option;
    }
    if (!BandOption) {
      BandOption = new TSBandOption(&customization);
      BandOption->BandKind = Kind;
      BandOption->OptionFlags.Include(TSOptionFlag::ofNew);
    }
  }
  BandOption->Open();
  return BandOption;
}

// Without an item option the band's own style wins over ASheetStyle. With one the order is the
// item's style for bands, the band's own, the item's general style, then ASheetStyle.
TSSheetStyle* TSBand::GetSheetStyle(TSSheetStyle* ASheetStyle, const TSItemOption* AItemOption) const {
  TSSheetStyle* own = BandOption ? BandOption->GetSheetStyle() : nullptr;
  if (!AItemOption) return own ? own : ASheetStyle;
  // The search key carries no band kind, so one item style serves item, data and total bands
  // alike.
  const TSItemSheetStyleOption* general =
      FindItemSheetStyleOption(&AItemOption->ItemSheetStyleOptions, nullptr, TSSheetObjectKind::sokBand,
                               TSSectionKind::sckItem, 0, TSIntervalKind::ikRequest, 0, TSDisplayType::dtNone,
                               TSDisplayKind::dkNone);
  if (general && general->GetSheetStyle()) return general->GetSheetStyle();
  if (own) return own;
  return AItemOption->GetSheetStyle() ? AItemOption->GetSheetStyle() : ASheetStyle;
}

void TSBand::CalcGridWidth() {
  FGridWidth = 0;
  for (const auto& section : Sections)
    if (section->GetVisible()) FGridWidth += section->GetGridWidth();
}

void TSBand::CalcPrintoutWidth() {
  FPrintoutWidth = 0;
  for (const auto& section : Sections)
    if (section->GetVisible()) FPrintoutWidth += section->GetPrintoutWidth();
}

void TSBand::AdjustPrintoutWidth(qint32 AIncrement, double AMultiLineWeight, bool ADoClear, int ALevelId) {
  std::vector<TSSection*> sections;
  for (const auto& section : Sections)
    if (section->GetVisible() && !section->SliceGroups.empty()) sections.push_back(section.get());
  if (sections.empty()) return;
  // The widths are all collected before any section is adjusted, so the shares rest on the old
  // layout. If two sections of 200 and 100 make up the whole band, an increment of 30 splits into
  // 20 and 10.
  std::vector<qint32> widths;
  for (TSSection* section : sections) widths.push_back(section->GetPrintoutWidth());
  const std::vector<qint32> shares = SharePrintoutIncrement(widths, GetPrintoutWidth(), AIncrement);
  for (std::size_t i = 0; i < sections.size(); ++i)
    sections[i]->AdjustPrintoutWidth(shares[i], AMultiLineWeight, ADoClear, ALevelId);
  InvalidatePrintoutWidth();
}

void TSBand::CheckVisibility() {
  if (!BandOption) return;
  // The band starts hidden and is shown again at the first visible section, so one with no
  // sections stays hidden.
  BandOption->SetVisible(false);
  const bool hiddenTotals = Kind == TSBandKind::bkTotal &&
                            !(FSheet->SheetFormat && FSheet->SheetFormat->Options.Contains(TSSheetFormatOption::sfoShowPivotTotals));
  // A pivot over a selection that extracted nothing has no column to show, not one column
  // of a null key.
  const TSDataBlock* pivotBlock = FSheet->PivotMode && FSheet->PivotLevel ? FSheet->PivotLevel->DataBlock() : nullptr;
  // Only an existing block with zero records hides the data band. A null pivotBlock, as outside
  // pivot mode, leaves the decision to the sections.
  const bool noPivots = Kind == TSBandKind::bkData && pivotBlock && pivotBlock->RecordCount == 0;
  if (!hiddenTotals && !noPivots)
    for (const auto& section : Sections)
      if (section->GetVisible()) {
        BandOption->SetVisible(true);
        break;
      }
  InvalidateGridWidth();
}

void TSBand::ClearGridBands() {
  TSGridBandObject::ClearGridBands();
  for (const auto& section : Sections) section->ClearGridBands();
}

// The band sector's own invalidation reaches back to its band: only its cache here.
void TSBand::InvalidateGridWidth() {
  TSGridBandObject::InvalidateGridWidth();
  // The qualified call bypasses virtual dispatch, which would lead back to this method.
  Sector->TSSector::InvalidateGridWidth();
}

void TSBand::InvalidatePrintoutWidth() {
  TSGridBandObject::InvalidatePrintoutWidth();
  Sector->InvalidatePrintoutWidth();
}

void TSBand::UpdateVisibleColumns() { Sector->UpdateVisibleColumns(); }

QString ExpressionTagOfIndex(int AIndex) {
  QString tag;
  int n = AIndex;
  for (;;) {
    tag.prepend(QChar(u'A' + n % 26));
    if (n / 26 < 1) break;
    // The minus one is needed because these letters have no zero digit. For 28 the loop first
    // writes C (28 % 26 = 2), then 28 / 26 - 1 = 0 writes A in front, giving AC; 26 gives AA.
    n = n / 26 - 1;
  }
  return tag;
}

// Sections of other kinds use up no letter. Tags follow list order, so they have to be redone
// after UpdateSectionsPositions moves a section.
void TSBand::UpdateSectionsExpressionTags() {
  int counter = 0;
  for (const auto& section : Sections)
    if (section->Kind == TSSectionKind::sckPrimary || section->Kind == TSSectionKind::sckSecondary)
      section->ExpressionTag = ExpressionTagOfIndex(counter++);
}

void TSBand::UpdateSectionsPositions() {
  const auto left = [](const std::unique_ptr<TSSection>& ASection) {
    return ASection->SectionOption ? ASection->SectionOption->LeftPosition : -1;
  };
  // Sections without a position count as -1 and go to the front, and the stable sort keeps equals
  // in their former order. Positions 5, -1, 2 are sorted to -1, 2, 5, then get Ids 0, 1, 2 and
  // positions -1, 0, 1.
  std::stable_sort(Sections.begin(), Sections.end(),
                   [&](const auto& A, const auto& B) { return left(A) < left(B); });
  int position = 0;
  for (std::size_t i = 0; i < Sections.size(); ++i) {
    Sections[i]->Id = int(i);
    if (left(Sections[i]) >= 0) Sections[i]->SectionOption->LeftPosition = position++;
  }
}
