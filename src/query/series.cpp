// Chart series of the slices.
#include "query/series.h"

#include <algorithm>

#include "formats/seriesoption.h"
#include "query/slice.h"

TSSeries::TSSeries(TSSlice* ASlice, TSSeriesKind AKind) : Kind(AKind), Slice(ASlice) {
  ASlice->Serieses.emplace_back(this);
}

TSSeries::~TSSeries() {
  SetSeriesOption(nullptr);
  if (MasterSeries) {
    auto& slaves = MasterSeries->SlaveSerieses;
    slaves.erase(std::remove(slaves.begin(), slaves.end(), this), slaves.end());
  }
  for (TSSeries* slave : SlaveSerieses) slave->MasterSeries = nullptr;
}

TSSheet* TSSeries::GetSheet() const { return Slice->GetSheet(); }

TSSheetObjectOption* TSSeries::GetSheetObjectOption() const { return SeriesOption; }

void TSSeries::SetSeriesOption(TSSeriesOption* AOption) {
  if (SeriesOption && SeriesOption->Series == this) SeriesOption->Series = nullptr;
  SeriesOption = AOption;
  if (AOption) AOption->Series = this;
}
