// The demo's sales summed by the DBMS itself: the yardstick of the tests that run a query
// end to end and compare what it shows with plain SQL.
#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <map>

#include "repository/databaseengine.h"

namespace ulmaro::test {

// The days of 2011, as a condition on the sales (V).
inline const QString DemoSales2011 = QStringLiteral("V.\"GIORNO\" >= '2011-01-01' and V.\"GIORNO\" < '2012-01-01'");

// The sum of the sales' amounts for each value of AKey, a column of the sales (V), their
// customers (C) or the customers' provinces (P), over the sales that meet ACondition (all
// where empty); a select the engine refuses fails the test and answers nothing.
inline std::map<QString, double> DemoSalesSums(TSDatabaseEngine& AEngine, const QString& AKey,
                                               const QString& ACondition = {}) {
  std::map<QString, double> sums;
  const QString select = QStringLiteral(
                             "select %1, sum(V.\"IMPORTO\") from \"VENDITE\" V "
                             "join \"CLIENTI\" C on C.\"COD_CLIENTE\" = V.\"COD_CLIENTE\" "
                             "join \"PROVINCE\" P on P.\"COD_PROVINCIA\" = C.\"COD_PROVINCIA\" %2group by %1")
                             .arg(AKey, ACondition.isEmpty() ? QString() : QStringLiteral("where ") + ACondition + u' ');
  if (!AEngine.ExecSelect(select, false)) {
    ADD_FAILURE() << AEngine.ErrorMessage.toStdString();
    return sums;
  }
  for (bool isNull = false; !AEngine.Eof; AEngine.NextRecord())
    sums[AEngine.GetString(0, isNull).trimmed()] = AEngine.GetDouble(1, isNull, false);
  AEngine.CloseSelect();
  return sums;
}

}  // namespace ulmaro::test
