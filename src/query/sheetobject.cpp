// The behaviour the grid objects share: visibility through the option, cached widths,
// headers made by scripts and the plain style.
#include "query/sheetobject.h"

#include "formats/sheetoptions.h"
#include "query/band.h"
#include "query/sheet.h"

bool TSSheetObject::GetVisible() const {
  const TSSheetObjectOption* option = GetSheetObjectOption();
  return option && option->GetVisible();
}

qint32 TSGridObject::GetPrintoutWidth() {
  if (FPrintoutWidth == -1) CalcPrintoutWidth();
  return FPrintoutWidth;
}

qint32 TSBandObject::GetGridWidth() {
  if (FGridWidth == -1) CalcGridWidth();
  return FGridWidth;
}

QString TSBandObject::GetHeader() {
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
  return sheet && sheet->PivotMode && sheet->DataBand && GetBand() == sheet->DataBand;
}

TSSheetObjectOption* TSBandObject::GetSheetObjectOption() const { return GetBandObjectOption(); }

TSGridBand* TSGridBandObject::GetGridBand(int AIndex) const {
  const TSBand* band = GetBand();
  const int index = AIndex - (band ? band->FirstPivotIndex : 0);
  return index >= 0 && index < int(FGridBands.size()) ? FGridBands[std::size_t(index)] : nullptr;
}
