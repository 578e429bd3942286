// Measuring the widest texts of displays, record by record or from their number range.
#include "query/textextents.h"

#include <QFont>
#include <QHash>

#include <map>
#include <utility>

#include "data/datastack.h"
#include "foundation/dataformatter.h"
#include "foundation/gridcellstyle.h"
#include "foundation/textmeasure.h"
#include "query/column.h"
#include "query/level.h"
#include "query/listdataengine.h"

// Finds the widest texts of displays that carry dfCalcTextExtent and stores text and width in
// their fetchers. Displays without a known number range are measured by walking the records of
// their block; those with one are measured from the two ends of the range, without reading
// records. The request flag is cleared as a display is handled, which is also how the second pass
// knows what the first one left over. The variant for a level first passes formats to the lookup's
// displays, then runs the same measuring on the lookup's stack.
const TSTextMeasurerOf& GridFontMeasurerOf() {
  // Both statics live until the program ends, so the references handed out stay valid, and the
  // lambda can use the default measurer without capturing it.
  static const TSFontMeasurer defaultMeasurer{QFont()};
  static const TSTextMeasurerOf measurerOf = [](const TSGridCellStyle* AStyle) -> const TSTextMeasurer& {
    const TSGridCellPainter* painter = AStyle ? AStyle->Painter() : nullptr;
    if (painter && painter->GridFont) return *painter->GridFont;
    return defaultMeasurer;
  };
  return measurerOf;
}

namespace {

// Texts repeat over the records (a member's description under every parent, one code shown
// by several displays, the same number in many rows): a measurer measures each text once in
// a call. The cache is emptied when it grows past a bound, so memory stays small.
class TSTextWidthCache {
 public:
  int Width(const QString& AText, bool AWidestWord, const TSTextMeasurer& AMeasurer) {
    // One map per measurer and mode, since a text has another width in another font, and its
    // widest word differs from the whole. The measurer's address is the key, so a measurer must
    // stay in place while the cache is in use.
    QHash<QString, int>& widths = FWidths[{&AMeasurer, AWidestWord}];
    if (const auto found = widths.constFind(AText); found != widths.cend()) return *found;
    const int width = GetTextWidth(AText, AWidestWord, AMeasurer);
    // The bound of 65536 texts holds for each map on its own. The width is already computed here,
    // so clearing costs only repeated measuring later.
    if (widths.size() >= MaxTexts) widths.clear();
    widths.insert(AText, width);
    return width;
  }

 private:
  static constexpr qsizetype MaxTexts = 1 << 16;
  std::map<std::pair<const TSTextMeasurer*, bool>, QHash<QString, int>> FWidths;
};

}  // namespace

void CalcDisplayTextExtents(TSDataStack& AStack, const TSTextMeasurerOf& AMeasurerOf, TSTextDeviceKind ADeviceKind,
                            bool ACanWrapText, int AMaxRecordCount) {
  // Extents are kept per device kind, while the texts MaxText and MaxMultiLineText exist once per
  // fetcher and come from the latest run.
  const int d = Ord(ADeviceKind);
  TSTextWidthCache widths;
  for (const auto& owned : AStack.DataBlocks) {
    TSDataBlock* block = owned.get();
    struct TSMeasured {
      TSDisplay* Display;
      const TSTextMeasurer* Measurer;
    };
    std::vector<TSMeasured> measured;
    for (std::size_t i = 0; i < block->Displays.size(); ++i) {
      TSDisplay* display = BlockDisplay(block, i);
      if (!display->DisplayFlags.Contains(TSDisplayFlag::dfCalcTextExtent) ||
          display->DisplayStates.Contains(TSDisplayState::dsHasMinMaxDoubles) || !display->Fetcher)
        continue;
      TSFetcher& f = *display->Fetcher;
      // Starting from nothing keeps the result of an earlier run from winning. A display whose
      // texts all have width 0 ends with an empty MaxText.
      f.MaxText.clear();
      f.MaxMultiLineText.clear();
      f.TextExtents[d] = 0;
      f.MultiLineExtents[d] = 0;
      display->DisplayFlags.Exclude(TSDisplayFlag::dfCalcTextExtent);
      display->DisplayFlags.Include(TSDisplayFlag::dfHasMaxText);
      measured.push_back({display, &AMeasurerOf(f.TextExtentGridCellStyle)});
    }
    if (!measured.empty()) {
      // The limit counts record positions, not hits: with a limit of 100 and UseRecordHits set,
      // the first 100 records are looked at and those without a hit are skipped.
      const int n = AMaxRecordCount >= 1 ? std::min(AMaxRecordCount, block->RecordCount) : block->RecordCount;
      TSDataBlockBookmark bookmark;
      // The loop moves the block from record to record, so its position is saved here and put back
      // afterwards for whoever was using it.
      block->SaveDataBlockBookMark(bookmark);
      for (int j = 0; j < n; ++j) {
        if (AStack.UseRecordHits && (j >= block->RecordHits.Size() || !block->RecordHits.GetBit(j))) continue;
        block->GotoRecord(j, true);
        for (const TSMeasured& m : measured) {
          m.Display->Fetch(false, false, false);
          const QString text = m.Display->AsText();
          TSFetcher& f = *m.Display->Fetcher;
          const int e = widths.Width(text, false, *m.Measurer);
          // Strictly wider, so among texts of equal width the first one stays.
          if (e > f.TextExtents[d]) {
            f.MaxText = text;
            f.TextExtents[d] = e;
          }
          if (ACanWrapText) {
            const int w = widths.Width(text, true, *m.Measurer);
            if (w > f.MultiLineExtents[d]) {
              f.MaxMultiLineText = text;
              f.MultiLineExtents[d] = w;
            }
          }
        }
      }
      block->RestoreDataBlockBookMark(bookmark);
      // Without wrapping no word was measured, so the multi-line results take over the single-line
      // ones instead of staying empty and 0.
      if (!ACanWrapText)
        for (const TSMeasured& m : measured) {
          m.Display->Fetcher->MaxMultiLineText = m.Display->Fetcher->MaxText;
          m.Display->Fetcher->MultiLineExtents[d] = m.Display->Fetcher->TextExtents[d];
        }
    }
  }
  // Numbers: the wider of the formatted smallest and largest value.
  for (const auto& owned : AStack.DataBlocks)
    for (std::size_t i = 0; i < owned->Displays.size(); ++i) {
      TSDisplay* display = BlockDisplay(owned.get(), i);
      if (!display->DisplayFlags.Contains(TSDisplayFlag::dfCalcTextExtent)) continue;
      // The request is cleared before the checks, so a display that cannot be measured here does
      // not ask again on the next call; it does not gain dfHasMaxText either.
      display->DisplayFlags.Exclude(TSDisplayFlag::dfCalcTextExtent);
      auto* f = dynamic_cast<TSTextExtentFetcher*>(display->Fetcher.get());
      if (!display->DisplayStates.Contains(TSDisplayState::dsHasMinMaxDoubles) || !f || !f->DataFormatter) continue;
      const TSTextMeasurer& measurer = AMeasurerOf(f->TextExtentGridCellStyle);
      f->MaxText = display->FormatDouble(f->MinDouble);
      f->TextExtents[d] = GetTextWidth(f->MaxText, false, measurer);
      const QString maxText = display->FormatDouble(f->MaxDouble);
      // Both ends are measured because the smaller number can have the longer text: for a range of
      // -1000 to 5 the minimum wins.
      if (const int e = GetTextWidth(maxText, false, measurer); e > f->TextExtents[d]) {
        f->MaxText = maxText;
        f->TextExtents[d] = e;
      }
      f->MaxMultiLineText = f->MaxText;
      f->MultiLineExtents[d] = f->TextExtents[d];
      display->DisplayFlags.Include(TSDisplayFlag::dfHasMaxText);
    }
}

void CalcLevelLookupTextExtents(TSLevel& ALevel, const TSTextMeasurerOf& AMeasurerOf, TSTextDeviceKind ADeviceKind,
                                bool ACanWrapText) {
  TSLookup* lookup = ALevel.Lookup;
  if (!lookup || !lookup->Opened() || !lookup->DataStack) return;
  for (const TSDisplayColumn* column : ALevel.DisplayColumns) {
    const TSDisplay* display = column->Display;
    const auto* seek = display ? dynamic_cast<const TSSeekFetcher*>(display->Fetcher.get()) : nullptr;
    if (!seek || !seek->DataFormatter || !seek->LookupDisplay || !seek->LookupDisplay->Fetcher) continue;
    // This has to come before the measuring below, because the format decides which text is
    // measured.
    seek->LookupDisplay->Fetcher->AcquireDataFormatter(nullptr, seek->DataFormatter->Format);
  }
  CalcDisplayTextExtents(*lookup->DataStack, AMeasurerOf, ADeviceKind, ACanWrapText, 0);
}
