// Chart series of the slices.
#include "query/series.h"

#include <algorithm>

#include "formats/seriesoption.h"
#include "foundation/product.h"
#include "foundation/systemstrings.h"
#include "query/column.h"
#include "query/protectedobject.h"
#include "query/responsesheet.h"
#include "query/slice.h"

namespace {
// A value outside the enumerators falls past the switch and is named as the data series, so the
// caller always gets a usable string kind.
TSSystemStringKind SeriesKindSystemString(TSSeriesKind AKind) {
  using K = TSSystemStringKind;
  switch (AKind) {
    case TSSeriesKind::skData: return K::sskSeriesData;
    case TSSeriesKind::skCumulative: return K::sskSeriesCumulative;
    case TSSeriesKind::skAverage: return K::sskSeriesAverage;
    case TSSeriesKind::skMovingAverage: return K::sskSeriesMovingAverage;
    case TSSeriesKind::skCurveFitting: return K::sskSeriesCurveFitting;
    case TSSeriesKind::skMomentum: return K::sskSeriesMomentum;
    case TSSeriesKind::skTrend: return K::sskSeriesTrend;
  }
  return K::sskSeriesData;
}
}  // namespace

TSSeries::TSSeries(TSSlice* ASlice, TSSeriesKind AKind) : Kind(AKind), Slice(ASlice) {
  // The slice's list takes ownership of this object, so a series has to be created with new and
  // goes when its entry is removed from the list.
  ASlice->Serieses.emplace_back(this);
}

namespace {
// An option that goes leaves no series pointing at it.
void UnlinkSeriesFromGoneOption(TSSeries& ASeries, const TSSeriesOption& AOption) {
  // Only the link to the option that goes is cut; a series already moved to another option keeps
  // it.
  if (ASeries.SeriesOption == &AOption) ASeries.SeriesOption = nullptr;
}
}  // namespace

TSSeries::TSSeriesOptionUnlinkInstaller::TSSeriesOptionUnlinkInstaller() {
  SetSeriesOptionUnlink(&UnlinkSeriesFromGoneOption);
}

TSSeries::~TSSeries() {
  // Clears the option's pointer back to this series, which would otherwise dangle, since the
  // option belongs to the customization and can outlive the series.
  SetSeriesOption(nullptr);
  if (MasterSeries) {
    auto& slaves = MasterSeries->SlaveSerieses;
    slaves.erase(std::remove(slaves.begin(), slaves.end(), this), slaves.end());
  }
  // Derived series are not deleted with their data series; they stay in the slice with a null
  // MasterSeries, so their own destructors skip the unlinking above.
  for (TSSeries* slave : SlaveSerieses) slave->MasterSeries = nullptr;
}

TSProtectedObject* TSSeries::Chart() const {
  // On a sheet that is not a response sheet the cast gives nullptr, and so does this method.
  const auto* sheet = dynamic_cast<const TSResponseSheet*>(GetSheet());
  return sheet ? sheet->Chart.get() : nullptr;
}

QString TSSeries::GetCaption() const { return SystemString(SheetSystemStrings(this), SeriesKindSystemString(Kind)); }

QString TSSeries::GetDescription() const {
  const QString description = Slice->GetDescription();
  if (Kind == TSSeriesKind::skData) return description;
  return JoinWords(GetCaption(), description, Product().LocaleID());
}

void TSSeries::EmptyScriptStack() {
  // Undoes FillScriptStack: the series leaves the stack first here and enters it last there, after
  // chart, slice and axis.
  GetSheet()->ScriptStack.Series = nullptr;
  if (TSProtectedObject* chart = Chart()) chart->EmptyScriptStack();
  Slice->EmptyScriptStack();
  if (Axis) Axis->EmptyScriptStack();
}

void TSSeries::FillScriptStack() {
  if (TSProtectedObject* chart = Chart()) chart->FillScriptStack();
  Slice->FillScriptStack();
  if (Axis) Axis->FillScriptStack();
  GetSheet()->ScriptStack.Series = this;
}

TSSheet* TSSeries::GetSheet() const { return Slice->GetSheet(); }

TSSheetObjectOption* TSSeries::GetSheetObjectOption() const { return SeriesOption; }

void TSSeries::SetSeriesOption(TSSeriesOption* AOption) {
  // The old option is released only while it still names this series. If another series has taken
  // it over in the meantime, its pointer to that series stays.
  if (SeriesOption && SeriesOption->Series == this) SeriesOption->Series = nullptr;
  SeriesOption = AOption;
  if (AOption) AOption->Series = this;
}
