// The request frame's check before a run on the demo: new data move the slider of every
// document on the same facts (at once on a design page, at its next check on a view page),
// only while the user wants data updates checked; and a change on the view page that the
// request check refuses gives both sceneries their selections back.
#include <QRadioButton>

#include "formats/userprefs.h"
#include "gui/periodslide.h"
#include "repository/datarange.h"
#include "repository/family.h"
#include "repository/library.h"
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

// The demo's families loaded live: every check finds new data.
void LiveFamilies(TSDatamart& ADatamart) {
  for (TSObject* item : ADatamart.Library->Families) static_cast<TSFamily*>(item)->DataUpdateKind = TSDataUpdateKind::dukLive;
}

// Moves the slider away from the data range, as an old range would have left it.
void ShowOldRange(TSRequestFrame& AFrame) {
  AFrame.psTime->BeginUpdate();
  AFrame.psTime->SetInnerBeginDate(EncodeDate(2010, 6, 1));
  AFrame.psTime->SetInnerEndDate(EncodeDate(2010, 12, 31));
  AFrame.psTime->EndUpdate();
}

bool ShowsDataRange(const TSRequestDesigner& ADesigner) {
  const TSDataRange* range = ADesigner.Query->KernelObject->GetDataRange();
  const TSPeriodSlide& slide = *ADesigner.Frame->psTime;
  return range && slide.InnerBeginDate() == std::max(range->BeginDate, EncodeDate(2009, 12, 1)) &&
         slide.InnerEndDate() == std::min(range->EndDate, EncodeDate(2012, 1, 31));
}

}  // namespace

TEST(RequestFrameCheck, NewDataMoveEveryDocumentOnTheSameFacts) {
  TSRequestDesigner first(u"Admin"_s, LiveFamilies);
  ASSERT_TRUE(first.Ready()) << first.Failure.toStdString();
  TSRequestDesigner second(first);
  ASSERT_TRUE(second.Ready());
  ASSERT_TRUE(first.Frame->Open());
  ASSERT_TRUE(second.Frame->Open());
  int warningUpdates = 0;
  first.Frame->OnUpdateWarningsVisibility = [&] { ++warningUpdates; };

  // Without the user's check nothing moves and no flag is set.
  {
    TSDataUpdatePrefs prefs(false);
    ShowOldRange(*first.Frame);
    ShowOldRange(*second.Frame);
    first.Frame->CheckRequest();
    EXPECT_FALSE(ShowsDataRange(first));
    EXPECT_FALSE(ShowsDataRange(second));
    EXPECT_EQ(warningUpdates, 1) << "the check always refreshes the warnings";
  }
  TSDataUpdatePrefs prefs(true);
  // The second document shows its design page: it follows at once.
  first.Frame->CheckRequest();
  EXPECT_TRUE(ShowsDataRange(first));
  EXPECT_TRUE(ShowsDataRange(second));
  EXPECT_FALSE(second.Frame->Flags.Contains(TSRequestFrameFlag::rffUpdateDataRange));

  // On its view page it is only flagged, and catches up at its own next check.
  ShowOldRange(*second.Frame);
  second.Frame->IsDesigning = false;
  first.Frame->CheckRequest();
  EXPECT_FALSE(ShowsDataRange(second));
  EXPECT_TRUE(second.Frame->Flags.Contains(TSRequestFrameFlag::rffUpdateDataRange));
  second.Frame->CheckRequest();
  EXPECT_TRUE(ShowsDataRange(second));
  EXPECT_FALSE(second.Frame->Flags.Contains(TSRequestFrameFlag::rffUpdateDataRange));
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
