// The main window's start-up: order of the steps, a failed preparation, the primary data
// warehouse and datamart rules, the idle turn, unexpected errors and the bar requests.
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include "foundation/messages.h"
#include "foundation/product.h"
#include "gui/barmanager.h"
#include "gui/guihelpers.h"
#include "gui/menueffects.h"
#include "gui/producthost.h"
#include "gui/statusbar.h"
#include "formats/optionprefs.h"
#include "formats/userprefs.h"
#include "platform/registry.h"
#include "shellfixture.h"
#include "shell/splash.h"

namespace {

using namespace ulmaro::test;

TEST(ApplicationStartUp, PreparesRepositoryPreferencesAndBarsInOrderThenOpens) {
  TSScriptedMessageUI ui;
  QStringList log;
  {
    TfrmTestPellam form(&log);
    // What the user saved at the end of the previous run.
    {
      TSUserPrefs saved;
      saved.CreateObjects();
      saved.LoadFromRegistry();
      saved.CardPrefs.TabMaxWidth = 321;
      saved.SaveToRegistry();
    }
    EXPECT_EQ(UserPrefs(), &form.UserPrefs());  // the process-wide preferences from the start
    EXPECT_EQ(MainForm(), nullptr);  // the form becomes the main form when it is prepared
    ASSERT_TRUE(form.Init());
    EXPECT_EQ(MainForm(), &form);
    EXPECT_EQ(MainStatusBar(), form.sbStatus);
    EXPECT_EQ(form.BarManager->RegistryValue, u"Main");
    EXPECT_EQ(form.BarManager->RegistryPath, Product().RegistryKey(TSProductRegistryKey::prkProductToolbars));
    EXPECT_TRUE(ui.StatusTexts.contains(u"Pronto"));
    ASSERT_TRUE(form.Open());
    form.UserPrefs().CardPrefs.TabMaxWidth = 322;
    form.close();
  }
  EXPECT_EQ(log, QStringList({"apply prefs 321", "init main form", "repository open", "auto open",
                              "repository close"}));
  EXPECT_EQ(MainForm(), nullptr);
  EXPECT_EQ(UserPrefs(), nullptr);
  // The window saved the preferences when it closed.
  TSUserPrefs loaded;
  loaded.CreateObjects();
  loaded.LoadFromRegistry();
  EXPECT_EQ(loaded.CardPrefs.TabMaxWidth, 322);
}

TEST(ApplicationStartUp, AFailedPreparationShows9007OnceClosesAndOpensNothing) {
  TSScriptedMessageUI ui;
  QStringList log;
  TfrmTestPellam form(&log);
  form.InitMainFormResult = false;
  form.show();
  EXPECT_FALSE(form.Init());
  EXPECT_FALSE(form.isVisible());
  ASSERT_EQ(ui.Dialogs.size(), 1);
  EXPECT_EQ(ui.Dialogs[0].Text, GetEventMessage(9007));
  EXPECT_FALSE(log.contains(u"repository open"));
  // What was not loaded is not saved over what the user had.
  TSRegistry registry;
  EXPECT_FALSE(registry.KeyExists(Product().RegistryKey(TSProductRegistryKey::prkPreferences)));
}

TEST(ApplicationStartUp, ARepositoryThatFailsToOpenLeavesTheWindowUsable) {
  TSScriptedMessageUI ui;
  QStringList log;
  TfrmTestPellam form(&log);
  form.TestRepository().OpenResult = false;
  ASSERT_TRUE(form.Init());
  EXPECT_FALSE(form.Open());
  EXPECT_FALSE(log.contains(u"auto open"));
  EXPECT_TRUE(form.isEnabled());
}

class PrimaryObjects : public testing::Test {
 protected:
  void SetUp() override {
    Form = std::make_unique<TfrmTestPellam>(&Log);
    A = Form->TestRepository().AddDatawarehouse();
    B = Form->TestRepository().AddDatawarehouse();
    for (int i = 0; i < 2; ++i) {
      // A datamart made for a data warehouse joins its datamarts.
      auto* datamart = new TSDatamart(A);
      Marts << datamart;
    }
    ASSERT_TRUE(Form->Init());
    Form->UpdateDatawarehouses();
  }
  static void SetOpened(TSPlayGroundObject& AObject, bool AOpened) {
    AObject.States.Set(TSObjectState::osOpened, AOpened);
  }
  TSScriptedMessageUI Ui;
  QStringList Log;
  TSDatawarehouse* A = nullptr;
  TSDatawarehouse* B = nullptr;
  QList<TSDatamart*> Marts;
  std::unique_ptr<TfrmTestPellam> Form;
};

TEST_F(PrimaryObjects, NoneFallsBackOnlyToTheSingleOpenedDatawarehouse) {
  Form->SetPrimaryDatawarehouse(A);  // not opened: counts as none
  EXPECT_EQ(Form->PrimaryDatawarehouse(), nullptr);
  SetOpened(*A, true);
  Form->SetPrimaryDatawarehouse(nullptr);
  EXPECT_EQ(Form->PrimaryDatawarehouse(), A);
  SetOpened(*B, true);
  Form->SetPrimaryDatawarehouse(B);
  EXPECT_EQ(Form->PrimaryDatawarehouse(), B);
  Form->SetPrimaryDatawarehouse(nullptr);  // two opened: no choice is made
  EXPECT_EQ(Form->PrimaryDatawarehouse(), nullptr);
}

TEST_F(PrimaryObjects, TheDatamartFollowsThePrimaryDatawarehouse) {
  SetOpened(*A, true);
  SetOpened(*Marts[1], true);
  Form->SetPrimaryDatawarehouse(A);
  EXPECT_EQ(Form->PrimaryDatamart(), Marts[1]);  // the single opened datamart
  Form->SetPrimaryDatamart(Marts[0]);            // not opened: the single opened one again
  EXPECT_EQ(Form->PrimaryDatamart(), Marts[1]);
  SetOpened(*Marts[0], true);
  Form->SetPrimaryDatamart(Marts[0]);
  EXPECT_EQ(Form->PrimaryDatamart(), Marts[0]);
  Form->SetPrimaryDatamart(nullptr);
  EXPECT_EQ(Form->PrimaryDatamart(), nullptr);
  SetOpened(*B, true);
  Form->SetPrimaryDatawarehouse(B);  // a new primary data warehouse resets the datamart
  EXPECT_EQ(Form->PrimaryDatamart(), nullptr);
}

TEST_F(PrimaryObjects, AutoOpenWaitsForASingleDatawarehouse) {
  // Two data warehouses: nothing opens by itself.
  ASSERT_TRUE(Form->Open());
  EXPECT_FALSE(A->States.Contains(TSObjectState::osOpened));
  EXPECT_EQ(Form->PrimaryDatawarehouse(), nullptr);
  EXPECT_TRUE(Form->isEnabled());
}

// Objects that open without files behind them.
class TSOpenableDatawarehouse : public TSDatawarehouse {
 protected:
  bool InternalOpen() override { return true; }
};
class TSOpenableDatamart : public TSDatamart {
 public:
  using TSDatamart::TSDatamart;

 protected:
  bool InternalOpen() override { return true; }
};

TEST(ApplicationAutoOpen, TheOnlyDatawarehouseOpensWithItsOnlyShowableDatamart) {
  // The states of the datamarts: a public datamart in production shows to everybody, a
  // disabled one to nobody.
  const struct {
    QList<TSDatamartState> States;
    bool FirstOpens;
  } cases[] = {{{TSDatamartState::dsProduction}, true},
               {{TSDatamartState::dsProduction, TSDatamartState::dsProduction}, false},
               {{TSDatamartState::dsProduction, TSDatamartState::dsDisabled}, true}};
  for (const auto& c : cases) {
    TSScriptedMessageUI ui;
    QStringList log;
    TfrmTestPellam form(&log);
    auto* warehouse = form.TestRepository().AddDatawarehouse<TSOpenableDatawarehouse>();
    for (const TSDatamartState state : c.States) {
      auto* datamart = new TSOpenableDatamart(warehouse);
      datamart->State = state;
      datamart->States.Include(TSObjectState::osPublic);
    }
    ASSERT_TRUE(form.Init());
    ASSERT_TRUE(form.Open());
    EXPECT_TRUE(warehouse->States.Contains(TSObjectState::osOpened));
    EXPECT_EQ(form.PrimaryDatawarehouse(), warehouse);
    // With more than one showable datamart none is chosen.
    auto* first = static_cast<TSDatamart*>(warehouse->Datamarts[0]);
    EXPECT_EQ(first->States.Contains(TSObjectState::osOpened), c.FirstOpens) << c.States.size();
    EXPECT_EQ(form.PrimaryDatamart(), c.FirstOpens ? first : nullptr) << c.States.size();
    EXPECT_TRUE(form.isEnabled());
  }
}

TEST(ApplicationAutoOpen, NothingOpensWhenTheUserSkipsTheLoginAtStartUp) {
  TSScriptedMessageUI ui;
  QStringList log;
  TfrmTestPellam form(&log);
  auto* warehouse = form.TestRepository().AddDatawarehouse<TSOpenableDatawarehouse>();
  ASSERT_TRUE(form.Init());
  form.UserPrefs().GUIPrefs.Options.Include(TSGUIPrefsOption::gpoSkipLoginOnStartup);
  ASSERT_TRUE(form.Open());
  EXPECT_FALSE(warehouse->States.Contains(TSObjectState::osOpened));
}

TEST(ApplicationHandOver, ASecondStartBringsTheMinimisedWindowForwardAndEnds) {
  TSScriptedMessageUI ui;
  QStringList log;
  TSGuiProductHost host;
  TSProduct product(&host);
  product.Init();
  ASSERT_NE(product.LocaleID(), 0);  // the first start
  TfrmTestPellam form(&log);
  host.SetMainForm(&form);
  ASSERT_TRUE(form.Init());
  form.showMinimized();
  QProcess second;
  second.start(QStringLiteral(ULMARO_PROGRAM_PATH), {});
  QElapsedTimer timer;
  timer.start();
  // This process must serve its channel while the other start asks.
  while (second.state() != QProcess::NotRunning && timer.elapsed() < 20000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    second.waitForFinished(10);
  }
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  QTRY_VERIFY(!form.isMinimized());
  host.SetMainForm(nullptr);
}

TEST(ApplicationIdle, DeferredMessagesWaitForTheIdleTurnAndNotForAClosingWindow) {
  TSScriptedMessageUI ui;
  QStringList log;
  TfrmTestPellam form(&log);
  ASSERT_TRUE(form.Init());
  NotifyEvent(9002, {"first"});
  EXPECT_EQ(DeferredMessageCount(), 1);
  EXPECT_TRUE(ui.Dialogs.isEmpty());
  QTRY_COMPARE(DeferredMessageCount(), 0);
  ASSERT_EQ(ui.Dialogs.size(), 1);

  // An unexpected error reaching the event loop is reported the same way.
  form.HandleException("std::runtime_error", "boom");
  QTRY_COMPARE(ui.Dialogs.size(), 2);
  EXPECT_TRUE(ui.Dialogs[1].Text.contains(u"boom"));

  form.close();
  ASSERT_TRUE(form.Closing());
  form.HandleException("std::runtime_error", "after");
  NotifyEvent(9002, {"late"});
  QTest::qWait(20);
  EXPECT_EQ(ui.Dialogs.size(), 2);
  EXPECT_EQ(DeferredMessageCount(), 1);
  DrainDeferredMessages();
}

TEST(ApplicationBars, UpdateRequestsRefreshCommandStatesUnlessClosing) {
  TSScriptedMessageUI ui;
  QStringList log;
  TfrmTestPellam form(&log);
  ASSERT_TRUE(form.Init());
  const int before = form.UpdateBarCount;
  SendUpdateBarMessage(0, 0);  // the menu bar only
  EXPECT_EQ(form.UpdateBarCount, before);
  SendUpdateBarMessage(1, 0);
  SendUpdateBarMessage(1, 1);
  EXPECT_EQ(form.UpdateBarCount, before + 2);
  form.close();
  SendUpdateBarMessage(1, 1);
  EXPECT_EQ(form.UpdateBarCount, before + 2);
}

// The bars and menus start as the user left them in Preferenze: icon size, brightness,
// tooltips and adaptive menus are taken over at start as the dialog's Ok takes them. On a
// first start the bars draw the icon size the dialog shows.
TEST(ApplicationBars, TheStoredBarPreferencesApplyAtStart) {
  const TSBarSettings initial = BarSettings();
  struct Case {
    const char* Name;
    bool Stored;
  };
  for (const Case& c : {Case{"stored", true}, Case{"first start", false}}) {
    SCOPED_TRACE(c.Name);
    TSScriptedMessageUI ui;
    QStringList log;
    BarSettings() = initial;
    TfrmTestPellam form(&log);
    if (c.Stored) {
      TSUserPrefs saved;
      saved.CreateObjects();
      saved.LoadFromRegistry();
      TSToolBarPrefs& bars = saved.ToolBarPrefs;
      bars.IconKind = TSIconKind::ikLarge;
      bars.Options.Include(TSToolBarPrefsOption::tpoShowRecentItemsFirst);
      bars.Options.Include(TSToolBarPrefsOption::tpoShowFullMenusAfterDelay);
      bars.Options.Exclude(TSToolBarPrefsOption::tpoShowToolTips);
      bars.BlendedEnabledValue = 201;
      bars.MenuAnimations = TSBarMenuAnimation::maFade;
      saved.SaveToRegistry();
    }
    {
      ASSERT_TRUE(form.Init());
      const TSToolBarPrefs& prefs = form.UserPrefs().ToolBarPrefs;
      if (c.Stored) {
        ASSERT_EQ(prefs.IconKind, TSIconKind::ikLarge);
      }
      const int glyph = prefs.IconKind == TSIconKind::ikLarge ? 32 : prefs.IconKind == TSIconKind::ikMedium ? 24 : 16;
      EXPECT_EQ(form.BarManager->IconKind, prefs.IconKind);
      int shown = 0;
      for (QToolBar* bar : form.ToolBars()) {
        ++shown;
        EXPECT_EQ(bar->iconSize(), QSize(glyph, glyph)) << bar->objectName().toStdString();
        EXPECT_EQ(bar->toolTipDuration(), c.Stored ? 0 : -1) << bar->objectName().toStdString();
      }
      EXPECT_GT(shown, 0);
      EXPECT_EQ(form.BarManager->MenuUsage.ShowRecentItemsFirst, c.Stored);
      EXPECT_EQ(form.BarManager->MenuUsage.ShowFullMenusAfterDelay, c.Stored);
      EXPECT_EQ(form.BarManager->MenuAnimations, c.Stored ? TSBarMenuAnimation::maFade : TSBarMenuAnimation::maNone);
      EXPECT_EQ(BarSettings().BlendedEnabledValue, c.Stored ? 201 : 160);
      form.close();
    }
  }
  BarSettings() = initial;
  ApplyMenuAnimation(initial.MenuAnimations);
}

TEST(ApplicationFirstShow, TheSplashGoesAfterTheFirstShow) {
  TSScriptedMessageUI ui;
  QStringList log;
  ShowSplash();
  ASSERT_NE(Splash(), nullptr);
  TfrmTestPellam form(&log);
  ASSERT_TRUE(form.Init());
  form.show();
  EXPECT_NE(Splash(), nullptr);  // the request waits for the event loop
  QTRY_COMPARE(Splash(), nullptr);
}

}  // namespace

