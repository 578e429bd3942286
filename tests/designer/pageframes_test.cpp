// The pages of a document frame: the switch between them, the veil, focus, edit mode and
// the refresh of a view, with the designer's answers from the user's preferences.
#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

#include "data/dataengine.h"
#include "designer/pageframehost.h"
#include "designer/responsesheetforms.h"
#include "foundation/messages.h"
#include "formats/userprefs.h"
#include "gui/guihelpers.h"
#include "support/scriptedui.h"

namespace {

using ulmaro::test::TSScriptedMessageUI;

// The pages and the paged frame write into this one list, so a test can compare the order of calls
// across objects. It outlives each test, which is why SetUp empties it.
QStringList& PageLog() {
  static QStringList log;
  return log;
}

class TSTestFrameDocument : public TSFrameDocument {
 public:
  bool CanDesign() const override { return Designable; }
  bool CanProtect() const override { return Protectable; }
  void SetModified(bool AValue) override { Modified = AValue; }
  bool Designable = true;
  bool Protectable = true;
  bool Modified = false;
};

// Records the hooks of the switch; the name tells the pages apart.
template <class TBase>
class TSRecordingPage : public TBase {
 public:
  // Takes AFrame as its owning frame. First precedes Second, and the focus test expects First to
  // be chosen when no control is remembered.
  TSRecordingPage(const QString& AName, TSCustomFrame* AFrame) : TBase(AFrame), Name(AName) {
    auto* layout = new QVBoxLayout(this);
    First = new QLineEdit(this);
    Second = new QLineEdit(this);
    layout->addWidget(First);
    layout->addWidget(Second);
  }
  void UpdateContent() override {}
  // The entry is logged before the throw, so a failed show still leaves its trace, while the
  // base's own preparation is skipped.
  void BeforeShow() override {
    PageLog() << Name + QStringLiteral(".BeforeShow");
    if (ThrowOnShow) throw std::runtime_error("show");
    TBase::BeforeShow();
  }
  void AfterShow() override { PageLog() << Name + QStringLiteral(".AfterShow"); }
  void AcquireFocus() override {
    PageLog() << Name + QStringLiteral(".AcquireFocus");
    TBase::AcquireFocus();
  }
  void ReleaseFocus() override {
    PageLog() << Name + QStringLiteral(".ReleaseFocus");
    TBase::ReleaseFocus();
  }
  // Qt sends this event when the page really disappears, also through an ancestor being hidden, so
  // the entry marks the effect on screen and not a call made by the switch.
  void hideEvent(QHideEvent* AEvent) override {
    PageLog() << Name + QStringLiteral(".Hidden");
    TBase::hideEvent(AEvent);
  }
  QString Name;
  QLineEdit* First;
  QLineEdit* Second;
  bool ThrowOnShow = false;
};

class TSTestViewPage : public TSRecordingPage<TSViewFrame> {
 public:
  using TSRecordingPage::TSRecordingPage;
  bool CanEdit() const override { return Editable; }
  // Both assignments come before the throw: a refresh that fails by exception still records the
  // trace state and whether it counts as broken, which decides whether the user gets a message.
  bool InternalRefresh() override {
    Traced = TraceEnabled();
    RefreshBroken = Broken;
    if (ThrowOnRefresh) throw std::runtime_error("refresh");
    return Refreshes;
  }
  bool Editable = true;
  bool Refreshes = true;
  bool Broken = false;
  bool ThrowOnRefresh = false;
  // Starts true, so the first check for false can pass only after InternalRefresh has run with
  // tracing off.
  bool Traced = true;
};

class TSTestPagedFrame : public TSPagedFrame {
 public:
  TSTestPagedFrame() {
    auto* layout = new QVBoxLayout(this);
    Design = new TSRecordingPage<TSDesignFrame>(QStringLiteral("design"), this);
    View = new TSTestViewPage(QStringLiteral("view"), this);
    layout->addWidget(Design);
    layout->addWidget(View);
  }
  // Clearing WithView makes the view page missing for the switch, though the widget still exists
  // and stays reachable through View.
  TSPageFrame* GetPageFrame(TSPageMode AMode) const override {
    if (AMode == TSPageMode::pmDesign) return Design;
    return WithView ? View : nullptr;
  }
  // Logged for whichever mode is asked, so the absence of the entry tells that the switch stopped
  // before asking for permission.
  bool CanShowPage(TSPageMode AMode) const override {
    PageLog() << QStringLiteral("CanShowPage");
    Q_UNUSED(AMode);
    return Allow;
  }
  TSRecordingPage<TSDesignFrame>* Design;
  TSTestViewPage* View;
  bool WithView = true;
  bool Allow = true;
};

// The designer's real answers, except where the main window's work area is: tests place it.
class TSPlacedWorkAreaHost : public TSDesignerPageFrameHost {
 public:
  QRect GlobalWorkAreaRect() const override { return WorkArea; }
  QRect WorkArea;
};

class PageFrames : public ::testing::Test {
 protected:
  // Leaves the window hidden; a test that needs a visible page calls ShowDesignPage first.
  void SetUp() override {
    PageLog().clear();
    InstallUserPrefs(&Prefs);
    Prefs.GUIPrefs.Options.Include(TSGUIPrefsOption::gpoShowVisualEffects);
    SetPageFrameHost(&Host);
    Window.resize(400, 300);
    auto* layout = new QVBoxLayout(&Window);
    // Created without a parent: adding it to the window's layout below makes Window its owner, so
    // it is not deleted by hand.
    Frame = new TSTestPagedFrame;
    Frame->CustomFormFile = &Document;
    layout->addWidget(Frame);
    // Spans -10000 to 9999 on both axes, so the veil is not clipped unless a test narrows the
    // area.
    Host.WorkArea = QRect(-10000, -10000, 20000, 20000);
  }
  // The two globals point at members of this fixture, so they are reset here, before those members
  // are destroyed.
  void TearDown() override {
    SetPageFrameHost(nullptr);
    InstallUserPrefs(nullptr);
  }
  // The window comes first, because a page of a hidden window is not shown. Clearing the log last
  // leaves each test with its own entries alone.
  void ShowDesignPage() {
    Window.show();
    Frame->Design->Show();
    PageLog().clear();
  }
  TSUserPrefs Prefs;
  TSPlacedWorkAreaHost Host;
  TSTestFrameDocument Document;
  // Declared after Prefs, Host and Document, hence destroyed before them: the frame and its pages
  // go while what they point to still exists.
  QWidget Window;
  TSTestPagedFrame* Frame = nullptr;
  TSScriptedMessageUI Messages;
};

TEST_F(PageFrames, SwitchRunsItsStepsInOrderAndRepaintsTheBarsOnce) {
  ShowDesignPage();
  // Second and not First, which is the default choice, so that finding it focused after the return
  // proves it was remembered.
  Frame->Design->Second->setFocus();
  Frame->SetPageMode(TSPageMode::pmView);
  // Focus is released before permission is asked, and the old page is hidden last, once the new
  // one has the focus.
  EXPECT_EQ(PageLog(), (QStringList{"design.ReleaseFocus", "CanShowPage", "view.BeforeShow", "view.AfterShow",
                                    "view.AcquireFocus", "design.Hidden"}));
  EXPECT_EQ(Frame->PageMode(), TSPageMode::pmView);
  EXPECT_EQ(Frame->CurrentPageFrame(), Frame->View);
  EXPECT_TRUE(Frame->View->isVisible());
  EXPECT_FALSE(Frame->Design->isVisible());
  EXPECT_EQ(UpdateBarLockCount(), 0);
  // Back: the design page focuses the control it had.
  Frame->SetPageMode(TSPageMode::pmDesign);
  EXPECT_EQ(Frame->Design->FrameActiveControl, Frame->Design->Second);
  EXPECT_EQ(Window.focusWidget(), Frame->Design->Second);
  // The same mode again asks nothing.
  PageLog().clear();
  Frame->SetPageMode(TSPageMode::pmDesign);
  EXPECT_TRUE(PageLog().isEmpty());
}

TEST_F(PageFrames, AMissingOrRefusedPageChangesNothingButTheRememberedFocus) {
  ShowDesignPage();
  Frame->WithView = false;
  Frame->SetPageMode(TSPageMode::pmView);
  // With no page to show, the switch ends before CanShowPage; the focus had already been released
  // by then.
  EXPECT_EQ(PageLog(), QStringList{"design.ReleaseFocus"});
  Frame->WithView = true;
  Frame->Allow = false;
  PageLog().clear();
  Frame->SetPageMode(TSPageMode::pmView);
  EXPECT_EQ(PageLog(), (QStringList{"design.ReleaseFocus", "CanShowPage"}));
  EXPECT_EQ(Frame->PageMode(), TSPageMode::pmDesign);
  EXPECT_TRUE(Frame->Design->isVisible());
  EXPECT_FALSE(Frame->View->isVisible());
}

TEST_F(PageFrames, AFailureWhileShowingKeepsTheModeAndRemovesTheOldVeil) {
  ShowDesignPage();
  Frame->Design->ShowBlendedForm(true);
  ASSERT_NE(Frame->Design->BlendedForm(), nullptr);
  Frame->View->ThrowOnShow = true;
  EXPECT_THROW(Frame->SetPageMode(TSPageMode::pmView), std::runtime_error);
  EXPECT_EQ(Frame->PageMode(), TSPageMode::pmDesign);
  // The design page stays current, yet its veil is gone: the removal must also happen on the way
  // out of an exception.
  EXPECT_EQ(Frame->Design->BlendedForm(), nullptr);
  EXPECT_EQ(UpdateBarLockCount(), 0);
}

TEST_F(PageFrames, AHiddenWindowRecordsTheModeWithoutShowingThePage) {
  Frame->SetPageMode(TSPageMode::pmView);
  EXPECT_EQ(Frame->PageMode(), TSPageMode::pmView);
  EXPECT_FALSE(PageLog().contains("view.BeforeShow"));
  // With the window hidden isVisible would be false in either case; isVisibleTo tells whether the
  // page itself was left hidden within the frame.
  EXPECT_FALSE(Frame->View->isVisibleTo(Frame));
}

TEST_F(PageFrames, TheVeilCoversThePageOnlyInsideTheWorkAreaAndOnlyWhenWanted) {
  ShowDesignPage();
  TSPageFrame* page = Frame->Design;
  QWidget* focused = Frame->Design->First;
  focused->setFocus();
  const QRect pageOnScreen(page->mapToGlobal(QPoint(0, 0)), page->size());
  // Moves the left edge by 10, the top by 20, the right by -30 and the bottom by -40. A page of
  // 300 by 200 thus gets a veil of 260 by 140 at (10, 20), in the page's coordinates.
  Host.WorkArea = pageOnScreen.adjusted(10, 20, -30, -40);
  page->ShowBlendedForm(true);
  ASSERT_NE(page->BlendedForm(), nullptr);
  EXPECT_EQ(page->BlendedForm()->geometry(), QRect(10, 20, page->width() - 40, page->height() - 60));
  EXPECT_EQ(page->BlendedForm()->focusPolicy(), Qt::NoFocus);
  // Another veil replaces it; false only removes it.
  QPointer<QWidget> first = page->BlendedForm();
  page->ShowBlendedForm(true);
  // QPointer turns null when its widget is destroyed, so the old veil must be deleted within the
  // call, not at a later event.
  EXPECT_TRUE(first.isNull());
  page->ShowBlendedForm(false);
  EXPECT_EQ(page->BlendedForm(), nullptr);
  // Without visual effects, or with the window hidden: an existing veil goes, none comes.
  page->ShowBlendedForm(true);
  Prefs.GUIPrefs.Options.Exclude(TSGUIPrefsOption::gpoShowVisualEffects);
  page->ShowBlendedForm(true);
  EXPECT_EQ(page->BlendedForm(), nullptr);
  // The effects are back on, which leaves the hidden window as the sole reason for no veil.
  Prefs.GUIPrefs.Options.Include(TSGUIPrefsOption::gpoShowVisualEffects);
  Window.hide();
  page->ShowBlendedForm(true);
  EXPECT_EQ(page->BlendedForm(), nullptr);
}

TEST_F(PageFrames, FocusIsRememberedOnlyInsideThePage) {
  ShowDesignPage();
  QLineEdit outside(&Window);
  outside.show();
  Window.activateWindow();
  outside.setFocus();
  Frame->Design->ReleaseFocus();
  // The focused control lies in the same window but outside the page, so nothing is remembered and
  // AcquireFocus then falls back to First.
  EXPECT_EQ(Frame->Design->FrameActiveControl, nullptr);
  Frame->Design->AcquireFocus();
  EXPECT_EQ(Frame->Design->FrameActiveControl, Frame->Design->First);
}

TEST_F(PageFrames, AViewOpensInEditModeOnlyAtItsFirstShow) {
  Prefs.GUIPrefs.Options.Include(TSGUIPrefsOption::gpoOpenInEditMode);
  // The first show uses up the page's chance while it can't be edited; becoming editable later
  // doesn't bring it back. A fresh page does open in edit mode.
  Frame->View->Editable = false;
  Frame->View->Show();
  EXPECT_FALSE(Frame->View->EditMode());
  Frame->View->Editable = true;
  Frame->View->Show();
  EXPECT_FALSE(Frame->View->EditMode());
  TSTestViewPage other(QStringLiteral("other"), Frame);
  other.Show();
  EXPECT_TRUE(other.EditMode());
}

TEST_F(PageFrames, RefreshNeverTracesAndReportsOnlyFailuresTheUserDidNotCause) {
  struct TSCase {
    bool Refreshes, Broken, Throws;
    bool Result;
    int Messages;
  };
  // The last case both breaks and throws: the exception still reaches the caller, but no message
  // is shown. In throwing cases Result is just the initial false, since Refresh returns nothing.
  for (const TSCase& c : {TSCase{true, false, false, true, 0}, TSCase{false, false, false, false, 1},
                          TSCase{false, true, false, false, 0}, TSCase{false, false, true, false, 1},
                          TSCase{false, true, true, false, 0}}) {
    Messages.Dialogs.clear();
    Frame->View->Refreshes = c.Refreshes;
    Frame->View->Broken = c.Broken;
    Frame->View->ThrowOnRefresh = c.Throws;
    // Off beforehand, so finding tracing on afterwards shows that Refresh turns it on itself, not
    // that it restores the earlier state, even when it throws.
    SetTraceEnabled(false);
    bool result = false;
    if (c.Throws)
      EXPECT_THROW(Frame->View->Refresh(), std::runtime_error);
    else
      result = Frame->View->Refresh();
    EXPECT_EQ(result, c.Result);
    EXPECT_FALSE(Frame->View->Traced);
    EXPECT_TRUE(TraceEnabled());
    // Stops the test on a wrong count, so that the first dialog is not read from an empty list.
    ASSERT_EQ(Messages.Dialogs.size(), c.Messages);
    if (c.Messages) {
      EXPECT_EQ(Messages.Dialogs[0].Text, GetEventMessage(9471));
    }
  }
}

TEST_F(PageFrames, APagesChangesReachItsDocumentWhereverThePageIs) {
  // Full screen puts the page in another window.
  QWidget fullScreen;
  Frame->View->setParent(&fullScreen);
  Frame->View->FrameChanged();
  EXPECT_TRUE(Document.Modified);
  // The page keeps its frame although its parent widget is now another window, so the frame can't
  // be looked up through the parents.
  EXPECT_EQ(Frame->View->CustomFrame(), Frame);
  // Must come before fullScreen goes out of scope: a widget deletes its children, and Frame->View
  // would be left dangling.
  Frame->View->setParent(Frame);
}

// Without the document's right the dialog does not open: the file says it is protected.
TEST_F(PageFrames, TheProtectionDialogNeedsTheDocumentsRight) {
  Document.Protectable = false;
  Frame->Design->OpenPageFrameProtectionForm();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ASSERT_EQ(Messages.Dialogs.size(), 1);
  EXPECT_TRUE(Messages.Dialogs[0].Text.startsWith(QStringLiteral("Il file è protetto"))) << Messages.Dialogs[0].Text.toStdString();
}

// Uses no fixture, so the host found here is the one InstallDesigner put in place.
TEST(DesignerInstall, InstallsThePagesHostAndTakesItBack) {
  InstallDesigner();
  EXPECT_NE(PageFrameHost(), nullptr);
  // Without a main window there is no work area to veil.
  EXPECT_TRUE(PageFrameHost()->GlobalWorkAreaRect().isEmpty());
  // The response-sheet dialogs the designer holds open by their class names.
  EXPECT_NE(CreateResponseSheetDialog(QStringLiteral("TfrmBlankLevelEntities")), nullptr);
  UninstallDesigner();
  EXPECT_EQ(PageFrameHost(), nullptr);
}

}  // namespace
