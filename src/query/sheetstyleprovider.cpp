// The style provider: band styles by pivot, and the cached styles of the section, slice
// and column asked last.
#include "query/sheetstyleprovider.h"

#include "formats/sheetcustomization.h"
#include "query/band.h"
#include "query/column.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"

// Sets the item option and band style that the section, slice and column styles inherit from, so
// it has to run before styles are asked for another pivot.
void TSSheetStyleProvider::GotoPivot(TSBandKind ABandKind, int APivotIndex) {
  ItemOption = Sheet->ItemOption(ABandKind, APivotIndex);
  // The item option's own style wins over the band styles. Otherwise data rows alternate: pivots 0
  // and 2 take the bkItem style, 1 and 3 the bkData style.
  if (ItemOption && ItemOption->GetSheetStyle())
    BandSheetStyle = ItemOption->GetSheetStyle();
  else if (ABandKind == TSBandKind::bkData && APivotIndex % 2 == 0)
    BandSheetStyle = BandSheetStyles[std::size_t(Ord(TSBandKind::bkItem))];
  else
    BandSheetStyle = BandSheetStyles[std::size_t(Ord(ABandKind))];
  // The cached styles were built on the previous pivot's band style and item option. Without
  // clearing these keys, the same column, section or slice would keep its old style.
  FDisplayColumn = nullptr;
  FSection = nullptr;
  FSlice = nullptr;
}

TSSheetStyle* TSSheetStyleProvider::SectionStyle(const TSSection* ASection) {
  if (ASection != FSection) {
    FSection = ASection;
    SectionSheetStyle = ASection->GetSheetStyle(BandSheetStyle, ItemOption);
  }
  return SectionSheetStyle;
}

TSSheetStyle* TSSheetStyleProvider::SliceStyle(const TSSlice* ASlice) {
  if (ASlice != FSlice) {
    // Goes through the section cache, so a slice builds on its section's style, which in turn
    // builds on the band style.
    TSSheetStyle* inherited = SectionStyle(ASlice->Section);
    FSlice = ASlice;
    SliceSheetStyle = ASlice->GetSheetStyle(inherited, ItemOption);
  }
  return SliceSheetStyle;
}

TSSheetStyle* TSSheetStyleProvider::GetSheetStyle(const TSBandObject* ABandObject) {
  switch (ABandObject->SheetObjectKind()) {
    case TSSheetObjectKind::sokBand: {
      const auto* band = static_cast<const TSBand*>(ABandObject);
      // Starts from the style of the band's own kind, not from BandSheetStyle, so the alternation
      // by pivot does not apply here.
      return band->GetSheetStyle(BandSheetStyles[std::size_t(Ord(band->Kind))], ItemOption);
    }
    case TSSheetObjectKind::sokSection: return SectionStyle(static_cast<const TSSection*>(ABandObject));
    case TSSheetObjectKind::sokSlice: return SliceStyle(static_cast<const TSSlice*>(ABandObject));
    case TSSheetObjectKind::sokSector: {
      const TSSlice* slice = static_cast<const TSSector*>(ABandObject)->GetSlice();
      return slice ? SliceStyle(slice) : BandSheetStyle;
    }
    case TSSheetObjectKind::sokColumn: {
      const auto* column = static_cast<const TSColumn*>(ABandObject);
      const TSDisplayColumn* displayColumn = column->GetDisplayColumn();
      // The display column is the key, so columns that return the same one share a cached style.
      if (displayColumn != FDisplayColumn) {
        const TSSector* sector = displayColumn->GetSector();
        const TSSlice* slice = sector ? sector->GetSlice() : nullptr;
        TSSheetStyle* inherited = slice ? SliceStyle(slice) : BandSheetStyle;
        FDisplayColumn = displayColumn;
        ColumnSheetStyle = displayColumn->GetSheetStyle(inherited, ItemOption);
      }
      return ColumnSheetStyle;
    }
    default: return BandSheetStyle;
  }
}
