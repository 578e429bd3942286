// Checks of the demo's rows by plain SQL against what the generator counted, shared by the
// embedded database's tests and the PostgreSQL twin's.
#pragma once

#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

#include "demodata.h"
#include "demonames.h"
#include "repository/databaseengine.h"

namespace ulmaro::test {

using namespace Qt::StringLiterals;

// The demo's names are quoted capitals: the select's capitalised words outside literals are
// quoted (in double quotes, or as AQuote quotes them), except the SQL words it uses.
inline QString QuoteDemoNames(const QString& ASelect, const std::function<QString(const QString&)>& AQuote = {}) {
  static const QStringList keywords = {u"SELECT"_s, u"COUNT"_s, u"FROM"_s, u"SUM"_s, u"WHERE"_s, u"BETWEEN"_s,
                                       u"AND"_s, u"LEFT"_s, u"JOIN"_s, u"ON"_s, u"IS"_s, u"NULL"_s, u"OR"_s};
  static const QRegularExpression token(u"'[^']*'|\\b[A-Z][A-Z0-9_]+\\b"_s);
  QString result;
  qsizetype last = 0;
  for (auto match = token.globalMatch(ASelect); match.hasNext();) {
    const auto found = match.next();
    result += ASelect.mid(last, found.capturedStart() - last);
    const QString word = found.captured();
    result += word.startsWith(u'\'') || keywords.contains(word) ? word : AQuote ? AQuote(word) : u'"' + word + u'"';
    last = found.capturedEnd();
  }
  return result + ASelect.mid(last);
}

inline double SelectNumber(TSDatabaseEngine& AEngine, const QString& ASelect) {
  const QString select = QuoteDemoNames(ASelect);
  if (!AEngine.ExecSelect(select, false) || AEngine.Eof) {
    ADD_FAILURE() << select.toStdString() << ": " << AEngine.ErrorMessage.toStdString();
    return -1;
  }
  bool isNull = false;
  const double value = AEngine.GetDouble(0, isNull, false);
  AEngine.CloseSelect();
  return value;
}

// What the rows say about themselves, checked against what the generator counted.
inline void CheckDemoData(TSDatabaseEngine& AEngine, const TSDemoTotals& ATotals) {
  EXPECT_EQ(SelectNumber(AEngine, u"SELECT COUNT(*) FROM VENDITE"_s), double(ATotals.SalesLines));
  EXPECT_EQ(SelectNumber(AEngine, u"SELECT COUNT(*) FROM BUDGET"_s), double(ATotals.BudgetLines));
  EXPECT_EQ(SelectNumber(AEngine, u"SELECT COUNT(*) FROM CLIENTI"_s), double(ATotals.Customers));
  EXPECT_EQ(SelectNumber(AEngine, u"SELECT COUNT(*) FROM ARTICOLI"_s), double(ATotals.Articles));
  for (int year = demo::FirstYear; year <= demo::LastYear; ++year) {
    const QString within = u" WHERE GIORNO BETWEEN '%1-01-01' AND '%1-12-31'"_s.arg(year);
    EXPECT_NEAR(SelectNumber(AEngine, u"SELECT SUM(IMPORTO) FROM VENDITE"_s + within),
                double(ATotals.SalesAmountCents.value(year)) / 100, 0.5)
        << year;
  }
  // The spanning copy holds exactly the last year.
  EXPECT_EQ(SelectNumber(AEngine, u"SELECT COUNT(*) FROM VENDITE_2011"_s),
            SelectNumber(AEngine, u"SELECT COUNT(*) FROM VENDITE WHERE GIORNO >= '2011-01-01'"_s));
  // Every key of a fact and of a member is a member of its dimension.
  const QStringList orphans = {
      u"SELECT COUNT(*) FROM VENDITE V LEFT JOIN ARTICOLI A ON A.COD_ARTICOLO = V.COD_ARTICOLO "
      u"WHERE A.COD_ARTICOLO IS NULL"_s,
      u"SELECT COUNT(*) FROM VENDITE V LEFT JOIN CLIENTI C ON C.COD_CLIENTE = V.COD_CLIENTE "
      u"WHERE C.COD_CLIENTE IS NULL OR C.COD_AGENTE <> V.COD_AGENTE OR C.COD_CANALE <> V.COD_CANALE"_s,
      u"SELECT COUNT(*) FROM VENDITE V LEFT JOIN CALENDARIO D ON D.GIORNO = V.GIORNO WHERE D.GIORNO IS NULL"_s,
      u"SELECT COUNT(*) FROM CLIENTI C LEFT JOIN PROVINCE P ON P.COD_PROVINCIA = C.COD_PROVINCIA "
      u"WHERE P.COD_PROVINCIA IS NULL"_s,
      u"SELECT COUNT(*) FROM BUDGET B LEFT JOIN MESI M ON M.MESE = B.MESE WHERE M.MESE IS NULL"_s,
      u"SELECT COUNT(*) FROM BUDGET B LEFT JOIN REGIONI R ON R.COD_REGIONE = B.COD_REGIONE "
      u"WHERE R.COD_REGIONE IS NULL"_s,
  };
  for (const QString& select : orphans) EXPECT_EQ(SelectNumber(AEngine, select), 0.0) << select.toStdString();
  // Five calendar years, 2008 and 2012 leap years.
  EXPECT_EQ(SelectNumber(AEngine, u"SELECT COUNT(*) FROM CALENDARIO"_s), 1827.0);
  EXPECT_EQ(SelectNumber(AEngine, u"SELECT COUNT(*) FROM MESI"_s), 60.0);
  // The fiscal year of a day in March is the one that began the April before.
  EXPECT_EQ(SelectNumber(AEngine, u"SELECT COUNT(*) FROM CALENDARIO WHERE GIORNO = '2011-03-31' AND "
                                  u"ANNO_FISCALE = '2010-04-01'"_s),
            1.0);
  for (const char16_t* table : {demo::DataRanges, demo::DataUpdates, demo::HookDays})
    EXPECT_EQ(SelectNumber(AEngine, u"SELECT COUNT(*) FROM "_s + QString::fromUtf16(table)), 2.0);
  EXPECT_EQ(SelectNumber(AEngine, u"SELECT COUNT(*) FROM ENV_TABLESETS WHERE COD_SPAN_TABLE = 'VENDITE_2011'"_s),
            1.0);
}

}  // namespace ulmaro::test
