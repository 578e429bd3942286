// The demo with more customers: each of its customers copied under other codes of the
// same length (so that no key is cut to its slot), each copy with the same 2011 sales
// lines, in the embedded database of a home of its own. By article and customer, 23
// copies give a stack of over a million rows.
#pragma once

#include <QString>

#include <cstdio>
#include <map>

#include "data/sqliteengine.h"
#include "repository/database.h"
#include "support/demohome.h"

namespace ulmaro::test {

// The demo's datamart opened as AUser on a home whose customers are copied ACopies times
// (at most 23: the letters D to Z); null when a step fails.
inline TSDatamart* OpenLargeDemo(TSDemoSession& ASession, const QString& AUser, int ACopies) {
  struct TSLargeHome {
    explicit TSLargeHome(int ACopies) : Home(ConfigureDemoSQLite) { Filled = Fill(ACopies); }
    bool Fill(int ACopies) {
      if (ACopies < 0 || ACopies > 23 || !Home.Written || !PutDemoDatabase(Home.Demo(), Home.Error)) return false;
      TSDatabase database;
      database.DBMSKind = TSDBMSKind::dbSQLite;
      database.DBMSDriver = TSDBMSDriver::ddNative;
      database.DatabaseName = DemoDatabasePath(Home.Demo());
      TSSQLiteEngine engine(&database);
      bool ok = engine.Open() && engine.ExecCommand(QStringLiteral("BEGIN"));
      for (int copy = 0; ok && copy < ACopies; ++copy) {
        const QString customer = QStringLiteral("'%1' || substr(COD_CLIENTE, 2)").arg(QChar(u'D' + copy));
        ok = engine.ExecCommand(QStringLiteral("INSERT INTO CLIENTI SELECT %1, RAGIONE_SOCIALE, COD_PROVINCIA, "
                                               "COD_AGENTE, COD_CANALE, TELEFONO FROM CLIENTI WHERE COD_CLIENTE LIKE 'C%'")
                                    .arg(customer));
        for (const char* table : {"VENDITE", "VENDITE_2011"})
          ok = ok && engine.ExecCommand(QStringLiteral("INSERT INTO %1 SELECT GIORNO, NUM_DOCUMENTO, RIGA, COD_ARTICOLO, "
                                                       "%2, COD_AGENTE, COD_CANALE, QUANTITA, PREZZO_UNITARIO, IMPORTO, "
                                                       "COSTO, SCONTO FROM %1 WHERE COD_CLIENTE LIKE 'C%' AND "
                                                       "GIORNO >= '2011-01-01'")
                                            .arg(QLatin1String(table), customer));
      }
      ok = ok && engine.ExecCommand(QStringLiteral("COMMIT"));
      if (!ok) Home.Error = engine.GetErrorMessage();
      engine.Close();
      return ok;
    }
    TSDemoHome Home;
    bool Filled = false;
  };
  // One home per number of copies, written once for the program.
  static std::map<int, TSLargeHome> homes;
  auto it = homes.find(ACopies);
  if (it == homes.end()) it = homes.try_emplace(ACopies, ACopies).first;
  if (!it->second.Filled) {
    std::fprintf(stderr, "the large demo: %s\n", qPrintable(it->second.Home.Error));
    return nullptr;
  }
  return ASession.OpenDatamart(it->second.Home.Folder.path(), {}, AUser);
}

}  // namespace ulmaro::test
