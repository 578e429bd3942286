// Makes tests of several test programs that write the same tables of a shared server
// database take turns: a PostgreSQL advisory lock held by the test's own session.
#pragma once

#include <gtest/gtest.h>

#include "repository/databaseengine.h"

class TSDatabaseTurn {
 public:
  // Waits for the turn named by AKey on an open PostgreSQL engine; the engine must outlive
  // the turn, which ends when it is destroyed (or when the engine's session ends).
  TSDatabaseTurn(TSDatabaseEngine& AEngine, qint64 AKey) : FEngine(AEngine), FKey(AKey) {
    FHeld = FEngine.ExecSelect(Statement(u"pg_advisory_lock"), true);
    if (FHeld) FEngine.CloseSelect();
    EXPECT_TRUE(FHeld) << FEngine.ErrorMessage.toStdString();
  }
  ~TSDatabaseTurn() {
    if (FHeld && FEngine.ExecSelect(Statement(u"pg_advisory_unlock"), false)) FEngine.CloseSelect();
  }
  TSDatabaseTurn(const TSDatabaseTurn&) = delete;
  TSDatabaseTurn& operator=(const TSDatabaseTurn&) = delete;

 private:
  QString Statement(QStringView AFunction) const {
    return QStringLiteral("SELECT ") + AFunction.toString() + u'(' + QString::number(FKey) + u')';
  }

  TSDatabaseEngine& FEngine;
  qint64 FKey;
  bool FHeld = false;
};

// The turn of the tests that write the demo data warehouse into the PostgreSQL test database.
constexpr qint64 DemoTwinTurn = 20111231;
