// Locks set on the design page of a demo query: the period slider is read-only as soon as
// Protezione closes with Ok, and the locked request's dialogs show their notice once each
// time the user brings them forward, not again when the notice hands the activation back.
#include <QApplication>
#include <QPushButton>
#include <QWidget>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <functional>

#include "designer/pageframeprotection.h"
#include "gui/dialogform.h"
#include "gui/periodslide.h"
#include "gui/smalldialogs.h"
#include "gui/virtualtree.h"
#include "query/request.h"
#include "query/scenery.h"
#include "querywindowfixture.h"
#include "requestframedriver.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

// File → Protezione... on the design page, "Completa" ticked, Ok.
void LockWholeRequest(TSRequestFrame& ADesign) {
  bool opened = false;
  SetDialogFormScript([&](TfrmDialogForm& AForm) {
    auto* form = dynamic_cast<TfrmPageFrameProtection*>(&AForm);
    if (!form) return;
    opened = true;
    TSVirtualTreeModel& model = form->vtvProtectionKinds->Model();
    model.SetCheckState(model.Root()->Child(0), Qt::Checked);
    form->pbOkClick();
  });
  ADesign.OpenPageFrameProtectionForm();
  SetDialogFormScript(nullptr);
  EXPECT_TRUE(opened);
}

// The window system makes AWidget's window the active one.
void ActivateWindow(QWidget* AWidget) {
  QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(
      AWidget->window()->windowHandle(), Qt::ActiveWindowFocusReason);
  QCoreApplication::processEvents();
}

QString LockNotice(const char* AKind) {
  return u"Protezione attiva: per effettuare le modifiche è necessario deselezionare la voce 'Impostazione - "_s +
         QString::fromUtf8(AKind) + u"' (menu 'File - Protezione')."_s;
}

// A click on another month of the slider changes nothing and says why, at once after the
// lock and not only once the query was saved and opened again.
TEST(RequestFrameProtection, LockingTheTimeBarMakesTheSliderReadOnlyAtOnce) {
  TSQueryWindowFixture f;
  ASSERT_TRUE(f.Ready() && f.OnDesignPage()) << f.Designer.Failure.toStdString();
  TSRequestFrame& design = *f.Frame().RequestFrame;
  TSPeriodSlide& slide = *design.psTime;
  const TSTimeSet& primary = *design.Request->PrimaryScenery()->TimeSet;
  ASSERT_FALSE(slide.ReadOnly());
  const TDateTime begin = primary.SelectionBeginDateTime(), end = primary.SelectionEndDateTime();
  LockWholeRequest(design);
  ASSERT_TRUE(design.Request->IsProtected(TSProtectionKind::prkRequestTime));
  EXPECT_TRUE(slide.ReadOnly());

  TSRequestFrameDriver hands(design);
  int other = -1;
  for (int id = slide.LeftItemId(); id <= slide.RightItemId() && other < 0; ++id)
    if (slide.ItemDate(id) < begin) other = id;
  ASSERT_GE(other, 0) << "an item before the selection in sight";
  f.Designer.Ui.TakeShownTexts();
  hands.DragOnSlide(other, other);
  EXPECT_EQ(primary.SelectionBeginDateTime(), begin);
  EXPECT_EQ(primary.SelectionEndDateTime(), end);
  EXPECT_EQ(f.Designer.Ui.TakeShownTexts(), QStringList{LockNotice("Barra del tempo")});
}

// Scenario... and Parametri barra del tempo... on the locked request: the notice shows when
// the dialog opens and again when the user comes back to it from the main window, never
// because the notice closed. The notice here does what the message box does on the screen:
// it takes the activation while it shows and hands it back to the dialog as it closes.
TEST(RequestFrameProtection, ALockedDialogsNoticeShowsOnceEachTimeTheUserBringsItForward) {
  TSQueryWindowFixture f;
  ASSERT_TRUE(f.Ready() && f.OnDesignPage()) << f.Designer.Failure.toStdString();
  TSRequestFrame& design = *f.Frame().RequestFrame;
  LockWholeRequest(design);
  QWidget box;
  box.resize(200, 80);
  int notices = 0;
  f.Designer.Ui.DuringDialog = [&] {
    // A loop of notices stops here, so that the test ends and counts them.
    if (++notices > 6) return;
    QWidget* dialog = QApplication::activeWindow();
    box.show();
    ActivateWindow(&box);
    box.hide();
    if (dialog)
      QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::AsynchronousDelivery>(
          dialog->windowHandle(), Qt::ActiveWindowFocusReason);
  };
  const struct {
    const char* Name;
    std::function<void()> Open;
    const char* Kind;
  } cases[] = {
      {"Scenario", [&] { design.OpenSceneryForm(); }, "Scenario"},
      {"Parametri barra del tempo", [&] { design.OpenHookForm(); }, "Barra del tempo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    f.Designer.Ui.TakeShownTexts();
    notices = 0;
    int atOpen = -1, afterReturn = -1;
    bool okEnabled = true;
    SetDialogFormScript([&](TfrmDialogForm& AForm) {
      ActivateWindow(&AForm);
      for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
      atOpen = notices;
      // To the main window and back.
      ActivateWindow(f.Window);
      ActivateWindow(&AForm);
      for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
      afterReturn = notices;
      if (auto* design = dynamic_cast<TfrmDesignForm*>(&AForm)) okEnabled = design->pbOk->isEnabled();
      AForm.reject();
    });
    c.Open();
    SetDialogFormScript(nullptr);
    EXPECT_EQ(atOpen, 1);
    EXPECT_EQ(afterReturn, 2);
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(f.Designer.Ui.TakeShownTexts(), QStringList(2, LockNotice(c.Kind)));
  }
  f.Designer.Ui.DuringDialog = nullptr;
}

}  // namespace
}  // namespace ulmaro::test
