// The large request of the data engine's benchmarks: on the demo datamart, two facts, two
// sceneries (last year), three seasons and six intervals give 72 unions, and seven measures
// in each of the 36 slots give 252 value columns (and 72 cluster columns).
#pragma once

#include "query/scenery.h"
#include "repository/dimension.h"
#include "repository/fact.h"
#include "repository/measure.h"
#include "support/demodatamart.h"

namespace ulmaro::bench {

// Fills the engine's input for the large request over the two sceneries; false with the
// reason in AError.
inline bool SetUpLargeShot(TSBenchDemo& ADemo, TSBenchEngine& AEngine, TSScenery& APrimary, TSScenery& ASecondary,
                           QString& AError) {
  AEngine.Datamart = ADemo.Datamart;
  TSShotPlanInput& input = AEngine.Input;
  input.Sceneries[0] = &APrimary;
  input.Sceneries[1] = &ASecondary;
  input.LastYear = true;
  input.SeasonCount = 3;
  input.IntervalCount = 6;
  input.Historical = true;
  for (const char16_t* code : {u"VENDITE", u"BUDGET"}) {
    auto* fact = TSBenchDemo::Find<TSFact>(ADemo.Library().Facts, code);
    if (!fact || !fact->Open()) {
      AError = QStringLiteral("a demo fact did not open");
      return false;
    }
    input.Facts.push_back(fact);
    if (!input.ScalePeriodValue && fact->TimeDimension) input.ScalePeriodValue = fact->TimeDimension->GetValue();
  }
  for (const char16_t* code : {u"REGIONE", u"CATEGORIA", u"SOTTOCATEGORIA"})
    input.ShotLevelEntities.push_back(TSBenchDemo::Find<TSLevelEntity>(ADemo.Library().Dimensions, code));
  for (const char16_t* code :
       {u"IMPORTO", u"QUANTITA", u"COSTO", u"SCONTO", u"NUM_RIGHE", u"IMPORTO_BUDGET", u"QUANTITA_BUDGET"})
    input.QuantityEntities.push_back(TSBenchDemo::Find<TSEntity>(ADemo.Library().Measures, code));
  return true;
}

}  // namespace ulmaro::bench
