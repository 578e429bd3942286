// The time bar's parameters on a query window of the demo, as a user sets them: a selection
// dragged on the period slider, then "Relativa al riferimento" on a hook day chosen in the
// dialog that the slider's menu opens; the selection the user left stands.
#include <QComboBox>
#include <QDateTimeEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "designer/hookform.h"
#include "designer/querypopupmenus.h"
#include "gui/menus.h"
#include "gui/periodslide.h"
#include "gui/smalldialogs.h"
#include "query/hook.h"
#include "querywindowfixture.h"
#include "requestframedriver.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

class HookDemo : public testing::TestWithParam<const char16_t*> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();
    Menus().ShowMenu = [this](QMenu* AMenu, const QPoint&) { Shown = AMenu; };
  }
  void TearDown() override {
    SetDialogFormScript(nullptr);
    FreeQueryPopupMenus();
    FreeMenus();
  }
  TSRequestFrame& Design() const { return *f.Frame().RequestFrame; }
  TSTimeSet& Primary() const { return *Design().Request->PrimaryScenery()->TimeSet; }

  // January to March 2011 dragged with the mouse on the slider in months.
  void SelectFirstQuarterOf2011() {
    TSRequestFrameDriver hands(Design());
    TSPeriodSlide& slide = *Design().psTime;
    slide.setFocus();
    for (int step = 0; step < 8 && slide.Scale() != TSPeriodScale::psMonth; ++step)
      QTest::keyClick(&slide, slide.Scale() < TSPeriodScale::psMonth ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(slide.Scale(), TSPeriodScale::psMonth);
    hands.ScrollSlideTo(EncodeDate(2011, 3, 1));
    const int january = hands.SlideItem(EncodeDate(2011, 1, 1)), march = hands.SlideItem(EncodeDate(2011, 3, 1));
    ASSERT_GE(january, 0);
    ASSERT_GT(march, january);
    hands.DragOnSlide(january, march);
    ASSERT_TRUE(Primary().Flags.Contains(TSTimeSetFlag::tsfSelected));
    ASSERT_EQ(ToQDate(Primary().SelectionBeginDate()), QDate(2011, 1, 1));
    ASSERT_EQ(ToQDate(Primary().SelectionEndDate()), QDate(2011, 3, 31));
  }

  // "Parametri..." from the slider's context menu, with AStep in the dialog.
  void OpenParameters(const std::function<void(TfrmHook&)>& AStep) {
    bool opened = false;
    SetDialogFormScript([&](TfrmDialogForm& AForm) {
      auto* dialog = dynamic_cast<TfrmHook*>(&AForm);
      if (!dialog) return;
      opened = true;
      AStep(*dialog);
    });
    Shown = nullptr;
    Q_EMIT Design().psTime->customContextMenuRequested({});
    ASSERT_EQ(Shown, QueryPopupMenus().pmPeriodSlide);
    ASSERT_TRUE(QueryPopupMenus().mniHook->isEnabled());
    QueryPopupMenus().mniHook->trigger();
    SetDialogFormScript(nullptr);
    ASSERT_TRUE(opened);
  }

  TSQueryWindowFixture f;
  QMenu* Shown = nullptr;
};

TEST_P(HookDemo, ALinkedHookOnAHookDayKeepsTheSelectionTheUserLeft) {
  const QString hookDay = QString::fromUtf16(GetParam());
  ASSERT_NO_FATAL_FAILURE(SelectFirstQuarterOf2011());
  OpenParameters([&](TfrmHook& ADialog) {
    TSHookFrame& frame = *ADialog.framePrimaryHook;
    frame.rbLinked->click();
    TSHookReferenceFrame& reference = *frame.frameBeginHookReference;
    reference.rbDefault->click();
    reference.cmbHookDay->setCurrentIndex(reference.cmbHookDay->findText(hookDay));
    ASSERT_GE(reference.cmbHookDay->currentIndex(), 0);
    ADialog.pbOkClick();
  });
  ASSERT_TRUE(f.Designer.Ui.Dialogs.isEmpty()) << f.Designer.Ui.DialogTexts().join(u'\n').toStdString();
  EXPECT_EQ(Design().Request->Hook(0)->Kind, TSHookKind::hkLinked);
  ASSERT_TRUE(Primary().Flags.Contains(TSTimeSetFlag::tsfSelected));
  EXPECT_EQ(ToQDate(Primary().SelectionBeginDate()), QDate(2011, 1, 1));
  EXPECT_EQ(ToQDate(Primary().SelectionEndDate()), QDate(2011, 3, 31));
  EXPECT_EQ(Primary().GetRequestTimeFrame(0, u"dd/mm/yyyy"_s), u"01/01/2011 - 31/03/2011"_s);
  // The slider still shows the quarter.
  const TSPeriodSlide& slide = *Design().psTime;
  ASSERT_TRUE(slide.IsSelected());
  EXPECT_EQ(slide.ItemDate(std::min(slide.FirstSelectedItemId(), slide.LastSelectedItemId())), EncodeDate(2011, 1, 1));
  EXPECT_EQ(slide.ItemDate(std::max(slide.FirstSelectedItemId(), slide.LastSelectedItemId())), EncodeDate(2011, 3, 1));

  // Opened again, the manual dates offered are the selection's.
  OpenParameters([](TfrmHook& ADialog) {
    const TSHookFrame& frame = *ADialog.framePrimaryHook;
    EXPECT_EQ(frame.dtpSelectionBeginDateTime->date(), QDate(2011, 1, 1));
    EXPECT_EQ(frame.dtpSelectionEndDateTime->date(), QDate(2011, 3, 31));
    ADialog.pbCancel->click();
  });
}

INSTANTIATE_TEST_SUITE_P(HookDays, HookDemo, testing::Values(u"Ultima chiusura mensile", u"Ultimo giorno disponibile"));

}  // namespace
}  // namespace ulmaro::test
