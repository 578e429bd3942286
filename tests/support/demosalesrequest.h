// The demo request the report tests print: the amounts sold by region, province and
// customer, day by day through 2011 in monthly intervals.
#pragma once

#include "foundation/datetime.h"
#include "query/request.h"
#include "query/scenery.h"
#include "repository/library.h"
#include "repository/period.h"

namespace ulmaro::test {

inline void SetDemoSalesRequest(TSRequest& ARequest, TSLibrary& ALibrary) {
  ARequest.LevelEntities.Clear();
  for (const char16_t* code : {u"REGIONE", u"PROVINCIA", u"CLIENTE"})
    ARequest.LevelEntities.Add(ALibrary.Dimensions.FindByCode(QString::fromUtf16(code)));
  ARequest.QuantityEntities.Clear();
  ARequest.QuantityEntities.Add(ALibrary.Measures.FindByCode(QStringLiteral("IMPORTO")));
  ARequest.SetScalePeriod(static_cast<TSPeriod*>(ALibrary.Periods.FindByCode(QStringLiteral("GIORNO"))));
  ARequest.IntervalPeriod = static_cast<TSPeriod*>(ALibrary.Periods.FindByCode(QStringLiteral("MESE")));
  ARequest.IntervalCount = 1;
  ARequest.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31) + 0.99999, true);
}

}  // namespace ulmaro::test
