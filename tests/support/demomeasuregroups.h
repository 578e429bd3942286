// Every measure of the demo summed up by the DBMS itself over 2011: the sales and the
// budget grouped by region, category and month (each optional), and the calculated
// measures over them. The figures that the sheet's grid and its exports are compared with.
#pragma once

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "repository/databaseengine.h"

namespace ulmaro::test {

using namespace Qt::StringLiterals;

inline const QStringList EveryDemoMeasure = {u"IMPORTO"_s,      u"QUANTITA"_s,     u"COSTO"_s,       u"SCONTO"_s,
                                      u"PREZZO_MEDIO"_s, u"NUM_RIGHE"_s,    u"NUM_DOCUMENTI"_s, u"MARGINE"_s,
                                      u"MARGINE_PERC"_s, u"IMPORTO_BUDGET"_s, u"QUANTITA_BUDGET"_s, u"SCOSTAMENTO"_s};

// Quantities and counts are whole numbers; amounts, averages and ratios have two decimals.
inline int MeasureDecimals(const QString& AMeasure) {
  static const std::set<QString> whole = {u"QUANTITA"_s, u"NUM_RIGHE"_s, u"NUM_DOCUMENTI"_s, u"QUANTITA_BUDGET"_s};
  return whole.count(AMeasure) ? 0 : 2;
}

// One group's figures: (region, category, month) -> measure -> number; "" where the
// grouping does not split.
using TSMeasureGroupKey = std::tuple<QString, QString, QString>;
using TSMeasureGroups = std::map<TSMeasureGroupKey, std::map<QString, double>>;

// Adds the figures of one grouping (by region, by category, by month, each optional) of the
// sales and the budget of 2011, and the calculated measures over them.
inline void AddMeasureGroups(TSDatabaseEngine& AEngine, bool AEmbedded, bool ARegion, bool ACategory, bool AMonth,
                      TSMeasureGroups& AGroups) {
  const auto month = [&](const QString& AColumn) {
    return AEmbedded ? u"substr(%1, 1, 7)"_s.arg(AColumn) : u"to_char(%1, 'YYYY-MM')"_s.arg(AColumn);
  };
  // The key columns: a grouped expression, or '' (left out of the grouping).
  const auto keys = [&](const QString& ARegionColumn, const QString& AMonthColumn, QStringList& AGroupBy) {
    QStringList columns;
    const std::pair<bool, QString> parts[] = {
        {ARegion, ARegionColumn}, {ACategory, u"S.\"COD_CATEGORIA\""_s}, {AMonth, month(AMonthColumn)}};
    for (const auto& [grouped, expression] : parts) {
      columns << (grouped ? expression : u"''"_s);
      if (grouped) AGroupBy << expression;
    }
    return columns.join(u", "_s);
  };
  const auto run = [&](const QString& ASelect, const QStringList& AMeasures) {
    if (!AEngine.ExecSelect(ASelect, false)) {
      ADD_FAILURE() << AEngine.ErrorMessage.toStdString() << "\n" << ASelect.toStdString();
      return;
    }
    for (; !AEngine.Eof; AEngine.NextRecord()) {
      bool isNull = false;
      const TSMeasureGroupKey key{AEngine.GetString(0, isNull).trimmed(), AEngine.GetString(1, isNull).trimmed(),
                                  AEngine.GetString(2, isNull).trimmed()};
      for (int i = 0; i < int(AMeasures.size()); ++i) AGroups[key][AMeasures[i]] = AEngine.GetDouble(3 + i, isNull, false);
    }
  };
  QStringList salesGroups, budgetGroups;
  QString sales = u"select "_s + keys(u"P.\"COD_REGIONE\""_s, u"V.\"GIORNO\""_s, salesGroups) +
                  u", sum(V.\"IMPORTO\"), sum(V.\"QUANTITA\"), sum(V.\"COSTO\"), sum(V.\"SCONTO\"), "
                  u"avg(V.\"PREZZO_UNITARIO\"), count(V.\"RIGA\"), count(distinct V.\"NUM_DOCUMENTO\") "
                  u"from \"VENDITE\" V join \"CLIENTI\" C on C.\"COD_CLIENTE\" = V.\"COD_CLIENTE\" "
                  u"join \"PROVINCE\" P on P.\"COD_PROVINCIA\" = C.\"COD_PROVINCIA\" "
                  u"join \"ARTICOLI\" A on A.\"COD_ARTICOLO\" = V.\"COD_ARTICOLO\" "
                  u"join \"SOTTOCATEGORIE\" S on S.\"COD_SOTTOCATEGORIA\" = A.\"COD_SOTTOCATEGORIA\" "
                  u"where V.\"GIORNO\" >= '2011-01-01' and V.\"GIORNO\" < '2012-01-01'"_s;
  if (!salesGroups.isEmpty()) sales += u" group by "_s + salesGroups.join(u", "_s);
  run(sales, {u"IMPORTO"_s, u"QUANTITA"_s, u"COSTO"_s, u"SCONTO"_s, u"PREZZO_MEDIO"_s, u"NUM_RIGHE"_s,
              u"NUM_DOCUMENTI"_s});
  QString budget = u"select "_s + keys(u"B.\"COD_REGIONE\""_s, u"B.\"MESE\""_s, budgetGroups) +
                   u", sum(B.\"IMPORTO_BUDGET\"), sum(B.\"QUANTITA_BUDGET\") from \"BUDGET\" B "
                   u"join \"SOTTOCATEGORIE\" S on S.\"COD_SOTTOCATEGORIA\" = B.\"COD_SOTTOCATEGORIA\" "
                   u"where B.\"MESE\" >= '2011-01-01' and B.\"MESE\" < '2012-01-01'"_s;
  if (!budgetGroups.isEmpty()) budget += u" group by "_s + budgetGroups.join(u", "_s);
  run(budget, {u"IMPORTO_BUDGET"_s, u"QUANTITA_BUDGET"_s});
  for (auto& [key, values] : AGroups) {
    if (!values.count(u"IMPORTO"_s)) continue;
    const double amount = values[u"IMPORTO"_s], cost = values[u"COSTO"_s];
    values[u"MARGINE"_s] = amount - cost;
    values[u"MARGINE_PERC"_s] = (amount - cost) / amount * 100;
    if (values.count(u"IMPORTO_BUDGET"_s)) values[u"SCOSTAMENTO"_s] = amount - values[u"IMPORTO_BUDGET"_s];
  }
}

// The members of one of the demo's tables (REGIONI, CATEGORIE) by description, as the
// sheet shows them, with their codes.
inline std::map<QString, QString> DemoMemberCodes(TSDatabaseEngine& AEngine, const QString& ATable,
                                                  const QString& ACodeField, const QString& ADescriptionField) {
  std::map<QString, QString> codes;
  const QString select = u"select \"%1\", \"%2\" from \"%3\""_s.arg(ACodeField, ADescriptionField, ATable);
  if (!AEngine.ExecSelect(select, false)) {
    ADD_FAILURE() << AEngine.ErrorMessage.toStdString();
    return codes;
  }
  bool isNull = false;
  for (; !AEngine.Eof; AEngine.NextRecord()) codes[AEngine.GetString(1, isNull).trimmed()] = AEngine.GetString(0, isNull).trimmed();
  AEngine.CloseSelect();
  return codes;
}

}  // namespace ulmaro::test
