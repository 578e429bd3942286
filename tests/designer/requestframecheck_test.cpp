// The request frame's check before a run on the demo: a load written into the test's own
// copy of the warehouse's system tables moves the slider of every document on the same facts
// (at once on a design page, at its next check on a view page) and of no other, only while
// the user wants data updates checked; and a change on the view page that the request
// check refuses gives both sceneries their selections back.
#include <QRadioButton>

#include <ostream>

#include "formats/userprefs.h"
#include "gui/periodslide.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datarange.h"
#include "repository/fact.h"
#include "repository/family.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "support/requestdesigner.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// The user's preferences with the data-update check on or off, installed while alive.
struct TSDataUpdatePrefs {
  explicit TSDataUpdatePrefs(bool ACheck) {
    if (ACheck) Prefs.GUIPrefs.Options.Include(TSGUIPrefsOption::gpoCheckDataUpdates);
    InstallUserPrefs(&Prefs);
  }
  ~TSDataUpdatePrefs() { InstallUserPrefs(nullptr); }
  TSUserPrefs Prefs;
};

// Moves the slider away from the data range, as an old range would have left it.
void ShowOldRange(TSRequestFrame& AFrame) {
  AFrame.psTime->BeginUpdate();
  AFrame.psTime->SetInnerBeginDate(EncodeDate(2010, 6, 1));
  AFrame.psTime->SetInnerEndDate(EncodeDate(2010, 12, 31));
  AFrame.psTime->EndUpdate();
}

struct TSSlideRange {
  TDateTime Begin, End;
  bool operator==(const TSSlideRange&) const = default;
};
TSSlideRange SlideRange(const TSRequestDesigner& ADesigner) {
  return {ADesigner.Frame->psTime->InnerBeginDate(), ADesigner.Frame->psTime->InnerEndDate()};
}
void PrintTo(const TSSlideRange& ARange, std::ostream* AStream) {
  *AStream << ToQDate(ARange.Begin).toString(Qt::ISODate).toStdString() << ".."
           << ToQDate(ARange.End).toString(Qt::ISODate).toStdString();
}

// What a load writes into the warehouse's system tables: the family's new load time and
// the first day its facts now hold (their last days stay).
bool LoadNewData(TSDatamart& ADatamart, const QString& AFamily, const QString& AUpdateTime,
                 const QStringList& AFacts, const QString& AFirstDay) {
  TSDatabaseEngine* engine = ADatamart.Database->DatabaseEngine();
  if (!engine) return false;
  bool ok = engine->ExecCommand(u"UPDATE ENV_UPDATES SET DAT_UPDATE = '"_s + AUpdateTime + u"' WHERE COD_FAMILY = '"_s +
                                AFamily + u'\'');
  for (const QString& fact : AFacts)
    ok = ok && engine->ExecCommand(u"UPDATE ENV_RANGES SET DAT_BEGIN = '"_s + AFirstDay + u"' WHERE COD_FACT = '"_s +
                                   fact + u'\'');
  return ok;
}

// The demo's own copy for a test that writes into its system tables.
std::unique_ptr<TSDemoHome> WrittenOwnHome() {
  std::unique_ptr<TSDemoHome> home = OwnSQLiteHome();
  EXPECT_TRUE(home->Written) << home->Error.toStdString();
  return home;
}

}  // namespace

// A load recorded in the warehouse's own tables: nothing moves until its time changes or
// while the user does not want data updates checked; then the checking document moves at
// once, a second document on the same template too while it shows its design page, or at
// its own next check when it was on its view page.
TEST(RequestFrameCheck, NewDataMoveEveryDocumentOnTheSameFacts) {
  const std::unique_ptr<TSDemoHome> home = WrittenOwnHome();
  ASSERT_TRUE(home->Written);
  TSRequestDesigner first(u"Admin"_s, {}, {home->Folder.path()});
  ASSERT_TRUE(first.Ready()) << first.Failure.toStdString();
  TSRequestDesigner second(first);
  ASSERT_TRUE(second.Ready());
  ASSERT_TRUE(first.Frame->Open());
  ASSERT_TRUE(second.Frame->Open());
  int warningUpdates = 0;
  first.Frame->OnUpdateWarningsVisibility = [&] { ++warningUpdates; };
  const TSSlideRange demo = SlideRange(first);
  ASSERT_EQ(demo.Begin, EncodeDate(2009, 1, 1)) << "the demo's first month shown";
  ASSERT_EQ(SlideRange(second), demo);
  const QStringList bothFacts{u"VENDITE"_s, u"BUDGET"_s};
  const TSSlideRange moved{EncodeDate(2010, 7, 1), demo.End};

  // New ranges without a new load time are not looked at.
  ASSERT_TRUE(LoadNewData(*first.Datamart, u"VENDITE"_s, u"2011-12-31 23:30:00"_s, bothFacts, u"2010-07-01"_s));
  {
    TSDataUpdatePrefs prefs(true);
    first.Frame->CheckRequest();
    EXPECT_EQ(SlideRange(first), demo);
    EXPECT_EQ(warningUpdates, 1) << "the check always refreshes the warnings";
  }
  // A new load time, but the user does not want the check.
  ASSERT_TRUE(LoadNewData(*first.Datamart, u"VENDITE"_s, u"2012-01-15 22:00:00"_s, bothFacts, u"2010-07-01"_s));
  {
    TSDataUpdatePrefs prefs(false);
    first.Frame->CheckRequest();
    EXPECT_EQ(SlideRange(first), demo);
    EXPECT_EQ(SlideRange(second), demo);
  }
  TSDataUpdatePrefs prefs(true);
  // The second document shows its design page: it follows at once.
  first.Frame->CheckRequest();
  EXPECT_EQ(SlideRange(first), moved);
  EXPECT_EQ(SlideRange(second), moved);
  EXPECT_FALSE(second.Frame->Flags.Contains(TSRequestFrameFlag::rffUpdateDataRange));
  // Checked again with nothing new, nothing moves (the slider kept where the user put it).
  ShowOldRange(*first.Frame);
  const TSSlideRange kept = SlideRange(first);
  first.Frame->CheckRequest();
  EXPECT_EQ(SlideRange(first), kept);

  // On its view page the second is only flagged, and catches up at its own next check.
  ASSERT_TRUE(LoadNewData(*first.Datamart, u"VENDITE"_s, u"2012-01-16 22:00:00"_s, bothFacts, u"2010-10-01"_s));
  const TSSlideRange movedAgain{EncodeDate(2010, 10, 1), demo.End};
  second.Frame->IsDesigning = false;
  first.Frame->CheckRequest();
  EXPECT_EQ(SlideRange(first), movedAgain);
  EXPECT_EQ(SlideRange(second), moved);
  EXPECT_TRUE(second.Frame->Flags.Contains(TSRequestFrameFlag::rffUpdateDataRange));
  second.Frame->CheckRequest();
  EXPECT_EQ(SlideRange(second), movedAgain);
  EXPECT_FALSE(second.Frame->Flags.Contains(TSRequestFrameFlag::rffUpdateDataRange));
}

namespace {

// A variant of the demo with two more themes that share no fact: the sales alone and the
// budget alone, each with its fact's measures.
void SplitThemes(TSDatamart& ADatamart) {
  TSLibrary& library = *ADatamart.Library;
  for (const auto& [code, factCode] : {std::pair{u"SOLO_VENDITE"_s, u"VENDITE"_s}, {u"SOLO_BUDGET"_s, u"BUDGET"_s}}) {
    auto* fact = static_cast<TSFact*>(library.Facts.FindByCode(factCode));
    ASSERT_NE(fact, nullptr);
    auto* theme = new TSTheme(&library);
    theme->SetCode(code);
    theme->SetDescription(code);
    theme->Facts.Add(fact);
    for (int i = 0; i < library.Measures.Count(); ++i)
      if (auto* measure = static_cast<TSMeasure*>(library.Measures.Item(i)); measure->Family == fact->Family)
        theme->Measures.Add(measure);
  }
}

}  // namespace

// New data for the sales leave a document on the budget alone as it was, even while it
// shows its design page; its own check finds nothing new either.
TEST(RequestFrameCheck, NewDataForOneThemeLeaveAThemeWithoutItsFacts) {
  const std::unique_ptr<TSDemoHome> home = WrittenOwnHome();
  ASSERT_TRUE(home->Written);
  TSRequestDesigner sales(u"Admin"_s, SplitThemes, {home->Folder.path(), u"SOLO_VENDITE"_s});
  ASSERT_TRUE(sales.Ready()) << sales.Failure.toStdString();
  TSRequestDesigner budget(sales, u"SOLO_BUDGET"_s);
  ASSERT_TRUE(budget.Ready()) << budget.Failure.toStdString();
  ASSERT_TRUE(sales.Frame->Open());
  ASSERT_TRUE(budget.Frame->Open());
  ASSERT_EQ(sales.Request().GetKernel()->Facts.Count(), 1);
  ASSERT_EQ(budget.Request().GetKernel()->Facts.Count(), 1);
  // Where a refresh would visibly move it.
  ShowOldRange(*budget.Frame);
  const TSSlideRange budgetBefore = SlideRange(budget);
  const TSSlideRange salesBefore = SlideRange(sales);
  TSDataUpdatePrefs prefs(true);

  ASSERT_TRUE(LoadNewData(*sales.Datamart, u"VENDITE"_s, u"2012-01-15 22:00:00"_s, {u"VENDITE"_s}, u"2010-07-01"_s));
  sales.Frame->CheckRequest();
  EXPECT_EQ(SlideRange(sales), (TSSlideRange{EncodeDate(2010, 7, 1), salesBefore.End}));
  EXPECT_EQ(SlideRange(budget), budgetBefore);
  EXPECT_FALSE(budget.Frame->Flags.Contains(TSRequestFrameFlag::rffUpdateDataRange));
  budget.Frame->CheckRequest();
  EXPECT_EQ(SlideRange(budget), budgetBefore);
}

TEST(RequestFrameCheck, ARefusedChangeOnTheViewPageRestoresBothSelections) {
  TSRequestDesigner designer(u"Admin"_s);
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  TSRequest& request = designer.Request();
  TSLibrary& library = *designer.Datamart->Library;
  request.LevelEntities.Add(library.Dimensions.FindByCode(u"REGIONE"_s));
  request.QuantityEntities.Add(library.Measures.FindByCode(u"IMPORTO"_s));
  ASSERT_TRUE(request.UpdateRequestMode(TSFilterMode::fmSimple, TSPeriodMode::pmCustom, nullptr));
  ASSERT_TRUE(designer.Frame->Open());
  TSRequestFrame& frame = *designer.Frame;
  TSTimeSet& primary = *request.PrimaryScenery()->TimeSet;
  TSTimeSet& secondary = *request.SecondaryScenery()->TimeSet;
  // Each selected twice, so that the last change has a selection to go back to.
  for (int i = 0; i < 2; ++i) {
    primary.SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 3, 31), false);
    secondary.SetSelection(EncodeDate(2010, 1, 1), EncodeDate(2010, 3, 31), false);
  }
  frame.UpdatePeriodSlideSelections();
  ASSERT_TRUE(request.Check(false));

  // The secondary selection removed on the view page: custom mode needs it, so the check
  // refuses the change and both sceneries keep their time.
  frame.IsDesigning = false;
  frame.rbSecondaryScenery->click();
  ASSERT_EQ(frame.psTime->SetId(), 1);
  int changes = 0;
  frame.OnRequestChanged = [&] { ++changes; };
  // Unselected as a live change first: the scenery keeps its selection meanwhile.
  frame.psTime->Unselect(true, 1);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(secondary.Flags.Contains(TSTimeSetFlag::tsfSelected));
  EXPECT_EQ(secondary.SelectionBeginDate(), EncodeDate(2010, 1, 1));
  // The slider ends the selection as it does on releasing the mouse.
  frame.psTime->OnSelectionChange(frame.psTime, 1, false, 0, 0);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(secondary.Flags.Contains(TSTimeSetFlag::tsfSelected));
  EXPECT_EQ(secondary.SelectionBeginDate(), EncodeDate(2010, 1, 1));
  EXPECT_EQ(secondary.SelectionEndDate(), EncodeDate(2010, 3, 31));
  EXPECT_EQ(primary.SelectionBeginDate(), EncodeDate(2011, 1, 1));
  EXPECT_TRUE(frame.psTime->IsSelected(1)) << "the slider shows the restored selection";
  EXPECT_TRUE(request.Check(false));
}
