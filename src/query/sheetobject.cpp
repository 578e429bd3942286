// The behaviour the grid objects share: visibility through the option, cached widths,
// headers made by scripts and the plain style.
#include "query/sheetobject.h"

#include "formats/sheetoptions.h"
#include "query/band.h"
#include "query/sheet.h"

// Each share but the last is cut from the whole increment, and left tracks what is still to give.
// Widths 33, 33, 34 with total 100 and increment 10 give 3 and 3, then the last takes the
// remaining 4. An empty list gives no shares.
std::vector<qint32> SharePrintoutIncrement(const std::vector<qint32>& AWidths, qint32 ATotal, qint32 AIncrement) {
  const qint32 n = qint32(AWidths.size());
  std::vector<qint32> shares;
  qint32 left = AIncrement;
  for (qint32 i = 0; i < n; ++i) {
    qint32 share = left;
    // The product is taken in 64 bits because two qint32 factors can overflow 32.
    if (i < n - 1)
      share = ATotal < 1 ? AIncrement / n : qint32(qint64(AWidths[std::size_t(i)]) * AIncrement / ATotal);
    left -= share;
    shares.push_back(share);
  }
  return shares;
}

bool TSSheetObject::GetVisible() const {
  const TSSheetObjectOption* option = GetSheetObjectOption();
  return option && option->GetVisible();
}

qint32 TSGridObject::GetPrintoutWidth() {
  // The width is computed only while the field holds -1, so a change that affects it shows up only
  // after InvalidatePrintoutWidth.
  if (FPrintoutWidth == -1) CalcPrintoutWidth();
  return FPrintoutWidth;
}

qint32 TSBandObject::GetGridWidth() {
  if (FGridWidth == -1) CalcGridWidth();
  return FGridWidth;
}

QString TSBandObject::GetHeader() {
  // The default header is what the script starts from, and it stands as it is when there is no
  // option, script or sheet.
  QString header = GetDefaultHeader();
  TSBandObjectOption* option = GetBandObjectOption();
  TSSheet* sheet = GetSheet();
  if (option && option->HeaderScript && sheet) option->HeaderScript->Execute(&sheet->ScriptStack, this, header, true);
  return header;
}

bool TSBandObject::GetHeaderVisible() const {
  const TSBandObjectOption* option = GetBandObjectOption();
  return option && GetVisible() && option->OptionFlags.Contains(TSOptionFlag::ofHeaderVisible);
}

TSBandObjectOption* TSBandObject::AcquireBandObjectOption(bool, bool) { return GetBandObjectOption(); }

TSSheetStyle* TSBandObject::GetSheetStyle(TSSheetStyle* ASheetStyle, const TSItemOption*) const { return ASheetStyle; }

bool TSBandObject::GetIsOnPivot() const {
  const TSSheet* sheet = GetSheet();
  // The DataBand test keeps an object without a band from matching a sheet without a data band, as
  // two null pointers would compare equal.
  return sheet && sheet->PivotMode && sheet->DataBand && GetBand() == sheet->DataBand;
}

TSSheetObjectOption* TSBandObject::GetSheetObjectOption() const { return GetBandObjectOption(); }

TSGridBand* TSGridBandObject::GetGridBand(int AIndex) const {
  const TSBand* band = GetBand();
  // The list starts at the band's first pivot index. With FirstPivotIndex 4 and three grid bands,
  // index 5 gives position 1, while 3 and 7 fall outside and give nullptr.
  const int index = AIndex - (band ? band->FirstPivotIndex : 0);
  return index >= 0 && index < int(FGridBands.size()) ? FGridBands[std::size_t(index)] : nullptr;
}
