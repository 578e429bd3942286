// A query document of the demo in its window: the switch to the view page checks and runs
// the request once, the way back and forth, what runs it again, the failures that keep the
// design page, the sheet tabs in their stored order, and the document window's answers.
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <stdexcept>

#include "data/dataengine.h"
#include "designer/pageframehost.h"
#include "designer/queryform.h"
#include "designer/queryframe.h"
#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "formats/userprefs.h"
#include "gui/chrometabs.h"
#include "gui/grid.h"
#include "gui/splitter.h"
#include "gui/guihelpers.h"
#include "query/queryfile.h"
#include "query/response.h"
#include "query/scenery.h"
#include "query/responsesheet.h"
#include "repository/library.h"
#include "repository/warning.h"
#include "shell/eventsound.h"
#include "shell/formfiledocument.h"
#include "support/requestdesigner.h"
#include "support/scripteddocumenthost.h"
#include "querywindowfixture.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;


TEST(QueryFrame, TheViewPageRunsTheRequestOnceUntilShiftATraceOrAChangeAsksAgain) {
  TSQueryWindowFixture f;
  ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();
  TSQueryFrame& frame = f.Frame();
  EXPECT_TRUE(f.OnDesignPage());
  EXPECT_TRUE(frame.CanDesign());
  EXPECT_FALSE(f.Window->CanShowFullScreen());

  frame.SetPageMode(TSPageMode::pmView);
  ASSERT_EQ(frame.PageMode(), TSPageMode::pmView) << f.Designer.Ui.DialogTexts().join(u'\n').toStdString();
  EXPECT_TRUE(frame.ResponseFrame->isVisible());
  EXPECT_FALSE(frame.RequestFrame->isVisible());
  EXPECT_FALSE(frame.RequestFrame->BlendedForm()) << "the veil goes once the view page is up";
  EXPECT_TRUE(f.Response().States.Contains(TSObjectState::osOpened));
  EXPECT_EQ(f.Runs(), 1);
  EXPECT_EQ(f.Sounds, (QStringList{u"EXECUTE"_s, u"SHEET"_s}));
  EXPECT_EQ(frame.ResponseFrame->ctSheetTabs->count(), f.Response().ResponseSheets.Count());
  EXPECT_EQ(frame.ResponseFrame->CurrentResponseSheet(), f.Response().CurrentResponseSheet);
  // The current sheet shows in its response-sheet frame, its grid filled.
  auto* sheetFrame = dynamic_cast<TSResponseSheetFrame*>(frame.ResponseFrame->CurrentResponseSheetFrame());
  ASSERT_NE(sheetFrame, nullptr);
  EXPECT_EQ(sheetFrame->ResponseSheet(), f.Response().CurrentResponseSheet);
  EXPECT_TRUE(sheetFrame->isVisible());
  EXPECT_FALSE(sheetFrame->grGrid->GridStrip->Children.empty());
  EXPECT_TRUE(f.Window->CanShowFullScreen());
  EXPECT_TRUE(f.Designer.Ui.Dialogs.isEmpty());

  // Back and forth without a change: nothing runs, no sound.
  frame.SetPageMode(TSPageMode::pmDesign);
  EXPECT_TRUE(f.OnDesignPage());
  frame.SetPageMode(TSPageMode::pmView);
  EXPECT_EQ(frame.PageMode(), TSPageMode::pmView);
  EXPECT_EQ(f.Runs(), 1);
  EXPECT_EQ(f.Sounds.size(), 2);

  // Shift held, or an engine kind traced, runs it again.
  frame.SetPageMode(TSPageMode::pmDesign);
  f.Designer.Shell.Shift = true;
  frame.SetPageMode(TSPageMode::pmView);
  f.Designer.Shell.Shift = false;
  EXPECT_EQ(f.Runs(), 2);
  frame.SetPageMode(TSPageMode::pmDesign);
  TracedDataEngineKinds().Include(TSDataEngineKind::dekShot);
  SetTraceEnabled(false);  // the trace window itself stays shut
  frame.SetPageMode(TSPageMode::pmView);
  TracedDataEngineKinds() = {};
  SetTraceEnabled(true);
  EXPECT_EQ(f.Runs(), 3);
  EXPECT_EQ(frame.PageMode(), TSPageMode::pmView);
  EXPECT_EQ(frame.ResponseFrame->ctSheetTabs->count(), f.Response().ResponseSheets.Count())
      << "a run again keeps the tabs";

  // A change on the design page closes the response: the next switch runs it.
  frame.SetPageMode(TSPageMode::pmDesign);
  f.Window->CustomFormFile()->SetModified(false);
  frame.RequestFrame->FrameChanged();
  EXPECT_TRUE(f.Window->CustomFormFile()->Modified());
  EXPECT_TRUE(frame.Query()->Unwritten);
  frame.SetPageMode(TSPageMode::pmView);
  EXPECT_EQ(f.Runs(), 4);
  EXPECT_EQ(f.Sounds.count(u"SHEET"_s), 4) << "each run selects the current sheet again";
}

TEST(QueryFrame, FailuresKeepTheDesignPageWithoutAVeil) {
  TSQueryWindowFixture f;
  ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();
  TSQueryFrame& frame = f.Frame();
  TSDatawarehouse& warehouse = *f.Designer.Datamart->GetDatawarehouse();
  TSRequest& request = *frame.Query()->Request;
  TSObject* amount = request.QuantityEntities[0];
  const struct {
    const char* Name;
    std::function<void()> Break;
    std::function<void()> Mend;
    int Message;
    bool Runs;
  } cases[] = {
      // Another run holds the data warehouse.
      {"executing",
       [&] { warehouse.States.Include(TSObjectState::osUpdating); },
       [&] { warehouse.States.Exclude(TSObjectState::osUpdating); }, 9003, true},
      // Building the sheets' frames raises: reported, never silent.
      {"sheet frames",
       [] { SetResponseSheetFrameMaker([](TSResponseFrame&, TSResponseSheet&) -> TSSheetFrame* { throw std::runtime_error("frame"); }); },
       [] { InstallResponseSheetFrames(); }, 9000, true},
      // The request fails its check: no sound, no run.
      {"check",
       [&] { request.QuantityEntities.Remove(amount); frame.RequestFrame->Close(); frame.RequestFrame->Request = &request; frame.RequestFrame->Open(); },
       [&] { request.QuantityEntities.Add(amount); frame.RequestFrame->Close(); frame.RequestFrame->Request = &request; frame.RequestFrame->Open(); }, 9812, false},
      // The view page raises while it shows, after the run.
      {"showing",
       [&] {
         SetEventSoundPlayer([&](const QString& AName) {
           if (AName == u"SHEET"_s) throw std::runtime_error("show");
           f.Sounds << AName;
         });
       },
       [&] { SetEventSoundPlayer([&](const QString& AName) { f.Sounds << AName; }); }, 9000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    f.Designer.Ui.Dialogs.clear();
    f.Sounds.clear();
    NotifyStatus(6500);  // a run shows its status again
    const qsizetype runs = f.Runs();
    c.Break();
    frame.SetPageMode(TSPageMode::pmView);
    DrainDeferredMessages();
    EXPECT_TRUE(f.OnDesignPage());
    EXPECT_EQ(f.Designer.Ui.DialogTexts(), QStringList{GetEventMessage(c.Message)});
    EXPECT_EQ(f.Runs(), runs + (c.Runs ? 1 : 0));
    EXPECT_EQ(f.Sounds, c.Runs ? QStringList{u"EXECUTE"_s} : QStringList{});
    c.Mend();
    EXPECT_FALSE(warehouse.States.Contains(TSObjectState::osUpdating)) << "a run always gives the data warehouse back";
  }
  // Mended, the same document switches.
  frame.SetPageMode(TSPageMode::pmView);
  EXPECT_EQ(frame.PageMode(), TSPageMode::pmView);
}

TEST(QueryFrame, SheetTabsFollowTheStoredTabIndexes) {
  TSQueryWindowFixture f;
  ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();
  TSResponse& response = f.Response();
  response.CheckHasResponseSheets();
  while (response.ResponseSheets.Count() < 3) response.CreateResponseSheet();
  auto sheet = [&](int AIndex) { return static_cast<TSResponseSheet*>(response.ResponseSheets[AIndex]); };
  sheet(0)->TabIndex = 2;
  sheet(1)->TabIndex = 0;
  sheet(2)->TabIndex = 1;
  EXPECT_EQ(SheetsInTabOrder(response), (QList{sheet(1), sheet(2), sheet(0)}));
  // Equal indexes keep the response's order.
  sheet(2)->TabIndex = 0;
  EXPECT_EQ(SheetsInTabOrder(response), (QList{sheet(1), sheet(2), sheet(0)}));
  sheet(2)->TabIndex = 1;

  f.Frame().SetPageMode(TSPageMode::pmView);
  ASSERT_EQ(f.Frame().PageMode(), TSPageMode::pmView) << f.Designer.Ui.DialogTexts().join(u'\n').toStdString();
  TSResponseFrame& page = *f.Frame().ResponseFrame;
  EXPECT_EQ(page.TabSheets(), (QList{sheet(1), sheet(2), sheet(0)}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(page.ctSheetTabs->tabText(i), page.TabSheets()[i]->GetTabCaption());
  EXPECT_TRUE(page.ctSheetTabs->BottomUp());
  EXPECT_TRUE(page.ctSheetTabs->isVisible());

  // A tab moved by the user renumbers the sheets and marks the document.
  f.Window->CustomFormFile()->SetModified(false);
  page.ctSheetTabs->moveTab(2, 0);
  EXPECT_EQ(sheet(0)->TabIndex, 0);
  EXPECT_EQ(sheet(1)->TabIndex, 1);
  EXPECT_EQ(sheet(2)->TabIndex, 2);
  EXPECT_TRUE(f.Window->CustomFormFile()->Modified());
  // Choosing a tab makes its sheet the response's current one.
  page.ctSheetTabs->setCurrentIndex(2);
  EXPECT_EQ(response.CurrentResponseSheet, sheet(2));
}

TEST(QueryFrame, SheetTabOptionsFollowThePreferencesAndTheProtection) {
  TSQueryWindowFixture f;
  ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();
  TSResponse& response = f.Response();
  response.CheckHasResponseSheets();
  response.CreateResponseSheet();
  f.Frame().SetPageMode(TSPageMode::pmView);
  ASSERT_EQ(f.Frame().PageMode(), TSPageMode::pmView);
  TSResponseFrame& page = *f.Frame().ResponseFrame;
  TSChromeTabs& tabs = *page.ctSheetTabs;
  TSSheetPrefsOptions& options = f.Prefs.SheetPrefs.Options;
  using O = TSSheetPrefsOption;
  using B = TSCloseButtonVisibility;
  const struct {
    TSSheetPrefsOptions Options;
    bool Protected;
    int Sheets;
    bool Visible;
    B Close;
  } cases[] = {
      {{}, false, 2, true, B::bvNever},
      {{O::spoShowTabCloseButtons}, false, 2, true, B::bvAll},
      {{O::spoShowTabCloseButtons, O::spoShowTabCloseButtonOnActiveOnly}, false, 2, true, B::bvActive},
      {{O::spoShowTabCloseButtons}, true, 2, true, B::bvNever},
      {{O::spoAutoHideTabSet}, false, 2, true, B::bvNever},
      {{O::spoAutoHideTabSet, O::spoShowTabCloseButtons}, false, 1, false, B::bvNever},
  };
  for (const auto& c : cases) {
    options = c.Options;
    response.ProtectionKinds.Set(TSProtectionKind::prkResponseSheets, c.Protected);
    if (c.Sheets == 1) {
      page.Close();
      page.Response = &response;
      response.ResponseSheets.Delete(1);
      ASSERT_TRUE(page.AcquireResponseSheetFrames());
    }
    page.UpdateSheetTabsVisibility();
    EXPECT_EQ(tabs.isVisibleTo(&page), c.Visible);
    if (!c.Visible) continue;
    EXPECT_EQ(tabs.CloseButtonVisibility(), c.Close);
    EXPECT_EQ(tabs.HasVisibleCloseButton(0), c.Close != B::bvNever);
    EXPECT_EQ(tabs.HasVisibleCloseButton(1), c.Close == B::bvAll);
    EXPECT_EQ(tabs.AddButtonVisibility(), c.Protected ? TSAddButtonVisibility::avNone : TSAddButtonVisibility::avRightFloating);
    EXPECT_EQ(tabs.DragType(), c.Protected ? TSTabDragType::dtNone : TSTabDragType::dtWithinContainer);
    EXPECT_EQ(page.CanEditSheetTabCaption(), !c.Protected);
  }
}

TEST(QueryForm, WindowsOfEachKindAndTheirAnswers) {
  TSQueryWindowFixture f;
  ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();

  // The shell's maker: a query window for a query file, a package window for a package.
  {
    TfrmCustom* query = CreateCustomForm(std::make_unique<TSFormFileDocument>(std::make_unique<TSQueryFile>()));
    EXPECT_TRUE(dynamic_cast<TfrmQuery*>(query));
    delete query;
    TfrmCustom* package = CreateCustomForm(std::make_unique<TSFormFileDocument>(std::make_unique<TSPackageFile>()));
    ASSERT_TRUE(dynamic_cast<TfrmPackage*>(package));
    // Closing the data warehouse never concerns a package window; a query window is asked.
    bool doClose = true;
    EXPECT_TRUE(package->CanClose(f.Designer.Datamart->GetDatawarehouse(), doClose));
    EXPECT_FALSE(doClose);
    delete package;
    EXPECT_TRUE(f.Window->CanClose(f.Designer.Datamart->GetDatawarehouse(), doClose));
    EXPECT_TRUE(doClose);
  }

  // Full screen takes the view page away and gives it back with the focus.
  TSQueryFrame& frame = f.Frame();
  frame.SetPageMode(TSPageMode::pmView);
  ASSERT_EQ(frame.PageMode(), TSPageMode::pmView);
  QWidget fullScreen;
  new QVBoxLayout(&fullScreen);
  f.Window->EnterFullScreen(&fullScreen);
  EXPECT_EQ(frame.ResponseFrame->parentWidget(), &fullScreen);
  f.Window->LeaveFullScreen(&fullScreen);
  EXPECT_TRUE(IsControlWithin(&frame, frame.ResponseFrame));
  EXPECT_TRUE(frame.ResponseFrame->isVisible());
  EXPECT_EQ(frame.CurrentPageFrame(), frame.ResponseFrame);

  // Closing the window closes the query frame.
  f.Window->CustomFormFile()->SetModified(false);
  f.Window->close();
  EXPECT_EQ(frame.Query(), nullptr);
  EXPECT_EQ(frame.ResponseFrame->ctSheetTabs->count(), 0);
}

TEST(QueryFrame, TheWarningsListShowsWhileThereAreWarningsUntilDisabled) {
  TSQueryWindowFixture f;
  ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();
  TSQueryFrame& frame = f.Frame();
  TSRequest& request = *frame.Query()->Request;
  request.Warnings.Clear();
  frame.UpdateWarningsVisibility();
  EXPECT_FALSE(frame.splWarnings->isVisible());
  EXPECT_FALSE(frame.vtvWarnings->isVisible());

  request.Warnings.Add(new TSWarning(8501, {}));
  frame.FrameChanged();
  EXPECT_TRUE(frame.splWarnings->isVisible());
  EXPECT_TRUE(frame.vtvWarnings->isVisible());
  ASSERT_EQ(frame.vtvWarnings->RootNode()->Children.size(), 1u);
  EXPECT_EQ(frame.vtvWarnings->Model().Text(frame.vtvWarnings->RootNode()->Children[0].get(), 0), GetEventMessage(8501));

  // An empty list hides it again.
  request.Warnings.Clear();
  frame.UpdateWarningsVisibility();
  EXPECT_FALSE(frame.vtvWarnings->isVisible());

  // Disabled, it stays hidden whatever comes.
  request.Warnings.Add(new TSWarning(8501, {}));
  frame.DisableWarnings();
  frame.FrameChanged();
  EXPECT_FALSE(frame.splWarnings->isVisible());
  EXPECT_FALSE(frame.vtvWarnings->isVisible());
}
