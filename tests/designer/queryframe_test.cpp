// A query document of the demo in its window: the switch to the view page checks and runs
// the request once, the way back and forth, what runs it again, the failures that keep the
// design page, the sheet tabs in their stored order, and the document window's answers.
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>

#include "data/dataengine.h"
#include "designer/pageframehost.h"
#include "designer/queryform.h"
#include "designer/queryframe.h"
#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "formats/userprefs.h"
#include "foundation/tagfile.h"
#include "gui/chrometabs.h"
#include "gui/grid.h"
#include "gui/splitter.h"
#include "gui/guihelpers.h"
#include "query/queryfile.h"
#include "query/response.h"
#include "query/scenery.h"
#include "query/responsesheet.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datawarehouse.h"
#include "repository/library.h"
#include "repository/user.h"
#include "repository/warning.h"
#include "scripting/scripter.h"
#include "shell/customform.h"
#include "shell/eventsound.h"
#include "shell/formfiledocument.h"
#include "support/ctrlkeyui.h"
#include "support/requestdesigner.h"
#include "support/responsesheetreader.h"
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
  TSDatabase& database = *f.Designer.Datamart->Database;
  const QString databaseFile = database.DatabaseName;
  TSCtrlKeyUI keys;
  const struct {
    const char* Name;
    std::function<void()> Break;
    std::function<void()> Mend;
    int Message;  // 0: nothing is said
    bool Runs;
  } cases[] = {
      // Another run holds the data warehouse.
      {"executing",
       [&] { warehouse.States.Include(TSObjectState::osUpdating); },
       [&] { warehouse.States.Exclude(TSObjectState::osUpdating); }, 9003, true},
      // The database's file went away since the last run.
      {"unreachable",
       [&] {
         database.DatabaseEngine()->Close();
         database.DatabaseName = f.Folder.filePath(u"gone/demo.db"_s);
       },
       [&] { database.DatabaseName = databaseFile; }, 9500, true},
      // The user breaks the run: it says it was stopped (the broken select itself is silent).
      {"broken", [&] { keys.Break = true; }, [&] { keys.Break = false; }, 9918, true},
      // Building the sheets' frames raises: reported, never silent.
      {"sheet frames",
       [] { SetResponseSheetFrameMaker([](TSResponseFrame&, TSResponseSheet&) -> TSSheetFrame* { throw std::runtime_error("frame"); }); },
       [] { InstallResponseSheetFrames(); }, 9000, true},
      // Also with what is no standard exception (an aborted reading of a stored sheet).
      {"sheet frames, not a standard exception",
       [] { SetResponseSheetFrameMaker([](TSResponseFrame&, TSResponseSheet&) -> TSSheetFrame* { throw TSTagFileAbort(); }); },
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
    // The message's main text (an engine's error follows 9500's).
    const QStringList said = f.Designer.Ui.DialogTexts();
    ASSERT_EQ(said.size(), c.Message ? 1 : 0) << said.join(u'\n').toStdString();
    if (c.Message) EXPECT_EQ(SplitMessageMarkup(said[0]).Text, SplitMessageMarkup(GetEventMessage(c.Message)).Text);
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

// Tab captions may show the document's file name: a document opened from its file names it
// at once, and saving under a new name shows the new one on every tab, also on the tabs not
// in front.
TEST(QueryForm, SavingUnderANewNameRefreshesEveryTabCaption) {
  InstallScripting();
  const auto uninstall = qScopeGuard([] { UninstallScripting(); });
  // Two sheets whose tabs name the file, written with the document and opened again.
  TSQueryWindowFixture f(u"Admin"_s, [](TSQueryFile& AFile) {
    TSResponse& response = *AFile.GetQuery()->Response;
    response.CheckHasResponseSheets();
    response.CreateResponseSheet();
    for (TSObject* item : response.ResponseSheets) {
      auto* sheet = static_cast<TSResponseSheet*>(item);
      sheet->AcquireScript(sheet->TabCaptionScript)->SetSourceCode(u"='Vendite - ' + file"_s);
    }
  });
  ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();
  f.Frame().SetPageMode(TSPageMode::pmView);
  ASSERT_EQ(f.Frame().PageMode(), TSPageMode::pmView) << f.Designer.Ui.DialogTexts().join(u'\n').toStdString();
  const TSChromeTabs& tabs = *f.Frame().ResponseFrame->ctSheetTabs;
  ASSERT_EQ(tabs.count(), 2);
  const auto captions = [&] {
    QStringList texts;
    for (int i = 0; i < tabs.count(); ++i) texts << tabs.tabText(i);
    return texts;
  };
  EXPECT_EQ(captions(), QStringList(2, u"Vendite - regioni.sqry"_s));

  const QString renamed = f.Folder.filePath(u"nord.sqry"_s);
  SetSaveDialogHandler([&](QString& AFileName, const QString&, const QString&, const QString&) {
    AFileName = renamed;
    return true;
  });
  const auto noDialog = qScopeGuard([] { SetSaveDialogHandler({}); });
  ASSERT_TRUE(f.Window->SaveAs()) << f.Designer.Ui.DialogTexts().join(u'\n').toStdString();
  EXPECT_EQ(f.Window->CustomFormFile()->FilePath(), renamed);
  EXPECT_EQ(captions(), QStringList(2, u"Vendite - nord.sqry"_s));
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
  auto* twoLines = new TSWarning(8501, {});
  twoLines->Text = u"Prima riga\r\nseconda riga "_s;
  request.Warnings.Add(twoLines);
  frame.FrameChanged();
  EXPECT_TRUE(frame.splWarnings->isVisible());
  EXPECT_TRUE(frame.vtvWarnings->isVisible());
  // One row per warning, in the request's order, each on one line with the warning sign.
  ASSERT_EQ(frame.vtvWarnings->RootNode()->Children.size(), 2u);
  const auto rowText = [&](int ARow) {
    return frame.vtvWarnings->Model().Text(frame.vtvWarnings->RootNode()->Children[ARow].get(), 0);
  };
  EXPECT_EQ(rowText(0), GetEventMessage(8501));
  EXPECT_EQ(rowText(1), u"Prima riga seconda riga"_s);
  for (const auto& row : frame.vtvWarnings->RootNode()->Children) EXPECT_EQ(row->ImageIndex, 49);
  EXPECT_FALSE(frame.vtvWarnings->selectionMode() == QAbstractItemView::ExtendedSelection) << "one warning at a time";

  // An empty list hides it again.
  request.Warnings.Clear();
  frame.UpdateWarningsVisibility();
  EXPECT_FALSE(frame.vtvWarnings->isVisible());

  // The request frees its warnings whenever it checks itself again (a zoom on the slider
  // does): the rows shown keep their texts until the list is filled anew.
  auto* partial = new TSWarning(8501, {});
  partial->Text = u"I dati del periodo sono parziali"_s;
  request.Warnings.Add(partial);
  frame.FrameChanged();
  ASSERT_EQ(frame.vtvWarnings->RootNode()->Children.size(), 1u);
  request.Warnings.Clear();
  frame.vtvWarnings->repaint();
  EXPECT_EQ(rowText(0), u"I dati del periodo sono parziali"_s);
  EXPECT_EQ(frame.vtvWarnings->RootNode()->Children[0]->ImageIndex, 49);
  frame.UpdateWarningsVisibility();
  EXPECT_FALSE(frame.vtvWarnings->isVisible());

  // Disabled, it stays hidden whatever comes.
  request.Warnings.Add(new TSWarning(8501, {}));
  frame.DisableWarnings();
  frame.FrameChanged();
  EXPECT_FALSE(frame.splWarnings->isVisible());
  EXPECT_FALSE(frame.vtvWarnings->isVisible());
}

namespace {

// The author of a document written by Admin on the fixture's query (REGIONE by IMPORTO),
// with more levels and quantities.
std::function<void(TSQueryFile&)> WrittenByAdmin(const QStringList& ALevels, const QStringList& AQuantities) {
  return [=](TSQueryFile& AFile) {
    TSDatawarehouse* datawarehouse = AFile.GetDatawarehouse();
    ASSERT_TRUE(datawarehouse && datawarehouse->UserManager);
    AFile.CreationUser = static_cast<TSUser*>(datawarehouse->UserManager->Users.FindByCode(u"Admin"_s));
    TSLibrary& library = *AFile.GetDatamart()->Library;
    TSRequest& request = *AFile.GetQuery()->Request;
    for (const QString& code : ALevels) request.LevelEntities.Add(library.Dimensions.FindByCode(code));
    for (const QString& code : AQuantities) request.QuantityEntities.Add(library.Measures.FindByCode(code));
  };
}

// The amounts a query window shows on its view page, keyed by their cells.
std::map<QString, QString> ViewPageAmounts(TSQueryWindowFixture& AFixture) {
  std::map<QString, QString> amounts;
  AFixture.Frame().SetPageMode(TSPageMode::pmView);
  if (AFixture.Frame().PageMode() != TSPageMode::pmView) return amounts;
  TSResponseSheet* sheet = AFixture.Frame().ResponseFrame->CurrentResponseSheet();
  if (!sheet) return amounts;
  for (const auto& [key, entry] : TSResponseSheetReader(*sheet).Read())
    if (entry.first.Value != u"IMPORTO"_s) amounts[key] = entry.first.Value + u'=' + entry.second.Text;
    else amounts[key] = entry.second.Text;
  return amounts;
}

}  // namespace

// Documents Admin wrote, opened by the sales user: one with the agents as a level does not
// open (9030); one with the costs and the margins beside the amounts opens read-only (8421),
// shows neither on its design page nor on its view page, and its amounts are Admin's.
TEST(QueryFrame, TheSalesUserOpensAdminsDocumentsOnlyWithinHisGrant) {
  {
    TSQueryWindowFixture f(u"Commerciale"_s, WrittenByAdmin({u"AGENTE"_s}, {}));
    ASSERT_TRUE(f.Designer.Ready()) << f.Designer.Failure.toStdString();
    EXPECT_FALSE(f.Ready());
    EXPECT_FALSE(f.Window && f.Window->isVisible()) << "no window";
    EXPECT_TRUE(f.Designer.Ui.TakeShownTexts().contains(SplitMessageMarkup(GetEventMessage(9030)).Text));
  }
  const QStringList costs{u"COSTO"_s, u"MARGINE"_s};
  std::map<QString, QString> adminAmounts;
  {
    TSQueryWindowFixture admin(u"Admin"_s, WrittenByAdmin({}, costs));
    ASSERT_TRUE(admin.Ready());
    adminAmounts = ViewPageAmounts(admin);
  }
  // Admin's sheet holds the costs and the margins beside the amounts.
  const auto shows = [](const std::map<QString, QString>& AAmounts, const QString& ACode) {
    return std::any_of(AAmounts.begin(), AAmounts.end(),
                       [&](const auto& AEntry) { return AEntry.second.startsWith(ACode + u'='); });
  };
  ASSERT_TRUE(shows(adminAmounts, u"COSTO"_s));

  TSQueryWindowFixture f(u"Commerciale"_s, WrittenByAdmin({}, costs));
  ASSERT_TRUE(f.Ready()) << f.Designer.Ui.DialogTexts().join(u'\n').toStdString();
  EXPECT_TRUE(f.Designer.Ui.TakeShownTexts().contains(
      SplitMessageMarkup(GetEventMessage(8421, {QFileInfo(f.Path).fileName()})).Text));
  const TSRequestFrame& requestFrame = *f.Frame().RequestFrame;
  for (TSObject* item : requestFrame.QueryNodes()) {
    const auto* node = static_cast<const TSQueryNode*>(item);
    if (node->LocalizedObject) EXPECT_FALSE(costs.contains(node->LocalizedObject->GetCode()));
  }
  EXPECT_EQ(RequestDesignerCodes(f.Frame().Query()->Request->QuantityEntities), QStringList{u"IMPORTO"_s});
  const std::map<QString, QString> amounts = ViewPageAmounts(f);
  ASSERT_FALSE(amounts.empty());
  for (const QString& code : costs) EXPECT_FALSE(shows(amounts, code)) << code.toStdString();
  // The amounts are Admin's, cell for cell.
  std::map<QString, QString> adminOnlyAmounts;
  for (const auto& [key, text] : adminAmounts)
    if (!text.contains(u'=')) adminOnlyAmounts[key] = text;
  std::map<QString, QString> ownAmounts;
  for (const auto& [key, text] : amounts)
    if (!text.contains(u'=')) ownAmounts[key] = text;
  EXPECT_FALSE(ownAmounts.empty());
  EXPECT_EQ(ownAmounts, adminOnlyAmounts);
}
