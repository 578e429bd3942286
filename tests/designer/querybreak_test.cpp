// Stopping a query run: a press of the break key is kept until the run ends, however short
// and whenever it comes, and the status texts of the run say how to stop it.
#include <QTest>

#include <gtest/gtest.h>

#include "designer/querybreak.h"
#include "foundation/messages.h"
#include "foundation/statushint.h"
#include "support/ctrlkeyui.h"
#include "support/scriptedui.h"

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

namespace {

TEST(QueryRunBreak, AShortPressIsKeptUntilTheRunEnds) {
  TSCtrlKeyUI keys;
  {
    TSQueryRunBreak run;
    EXPECT_EQ(DataAccessUI(), &run) << "the statements of the run ask it";
    EXPECT_FALSE(run.Requested());
    // A press between two statements, when no select is watched, and released at once.
    keys.Break = true;
    QTRY_VERIFY_WITH_TIMEOUT(run.Requested(), 2000);
    keys.Break = false;
    EXPECT_TRUE(run.IsBreakKeyPressed()) << "the next select breaks at once";
    keys.Ctrl = true;
    EXPECT_TRUE(run.IsCtrlKeyPressed());
  }
  EXPECT_EQ(DataAccessUI(), &keys);
  // The next run starts unbroken.
  TSQueryRunBreak next;
  EXPECT_FALSE(next.IsBreakKeyPressed());
}

TEST(QueryRunBreak, TheRunsStatusTextsSayHowToStop) {
  TSScriptedMessageUI ui;
  {
    TSQueryRunBreak run;
    NotifyStatus(6554);
    NotifyStatus(6512);
    NotifyStatus(6500);
  }
  NotifyStatus(6554);
  EXPECT_EQ(ui.StatusTexts, (QStringList{u"Caricamento dati... (Ctrl+C o Esc per interrompere)"_s,
                                         u"Estrazione dati (Ctrl+C per annullare)..."_s, u"Pronto"_s,
                                         u"Caricamento dati..."_s}));
}

}  // namespace
