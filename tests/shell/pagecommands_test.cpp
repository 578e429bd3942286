// The main window's page commands: the design and view pages of the current document, and
// the refresh of a view with its veil and its way back to the design page.
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/hourglass.h"
#include "foundation/messages.h"
#include "foundation/printoutabort.h"
#include "gui/guihelpers.h"
#include "shellfixture.h"

namespace {

using namespace ulmaro::test;

// Stands in for a real view: the tests set the flags that answer the questions asked before and
// during a refresh, and the page records how often its refresh ran and what lay over it then. The
// defaults describe a view that refreshes with success.
class TSCommandViewPage : public TSViewFrame {
 public:
  using TSViewFrame::TSViewFrame;
  void UpdateContent() override {}
  bool CanRefresh() const override { return Refreshable; }
  bool PrepareRefresh() override { return Prepared; }
  bool InternalRefresh() override {
    ++Refreshes;
    // The veil has to be sampled from inside the refresh. The tests find BlendedForm() null again
    // once RefreshViewFrame has returned, so a check from outside could not tell whether the veil
    // was ever there.
    VeiledDuringRefresh = BlendedForm() != nullptr;
    // The count and the veil are recorded before the throw, so they hold for a refresh that fails
    // as well.
    if (Throws) throw std::runtime_error("refresh");
    return Succeeds;
  }
  bool Refreshable = true;
  bool Prepared = true;
  bool Succeeds = true;
  bool Throws = false;
  bool Protected = false;
  bool IsProtected() const override { return Protected; }
  int Refreshes = 0;
  bool VeiledDuringRefresh = false;
};

class TSCommandDesignPage : public TSDesignFrame {
 public:
  using TSDesignFrame::TSDesignFrame;
  void UpdateContent() override {}
};

class TSCommandPagedFrame : public TSPagedFrame {
 public:
  TSCommandPagedFrame() {
    auto* layout = new QVBoxLayout(this);
    // Both pages are children of the frame, so Qt deletes them with it; the two pointers do not
    // own them.
    Design = new TSCommandDesignPage(this);
    View = new TSCommandViewPage(this);
    layout->addWidget(Design);
    layout->addWidget(View);
  }
  TSPageFrame* GetPageFrame(TSPageMode AMode) const override {
    // A mode other than pmDesign gets the view page. The cast gives both branches a common type,
    // since the two page classes do not derive from each other.
    return AMode == TSPageMode::pmDesign ? static_cast<TSPageFrame*>(Design) : View;
  }
  TSCommandDesignPage* Design;
  TSCommandViewPage* View;
};

class TfrmPagedCustom : public TfrmCustom {
 public:
  explicit TfrmPagedCustom(std::unique_ptr<TSCustomFormDocument> ADocument)
      : TfrmCustom(std::move(ADocument)), Frame(new TSCommandPagedFrame) {
    Frame->CustomFormFile = CustomFormFile();
    setWidget(Frame);
  }
  TSCustomFrame* GetCustomFrame() const override { return Frame; }
  TSCommandPagedFrame* Frame;

 protected:
  // Opening succeeds without reading anything, so the fixture needs no file behind its document.
  bool InternalOpen() override { return true; }
};

// Veils whenever asked, over the main window's work area.
class TSAlwaysVeilHost : public TSPageFrameHost {
 public:
  bool ShowVisualEffects() const override { return true; }
  bool OpenInEditMode() const override { return false; }
  // The work area comes in the main window's coordinates. Mapping to the screen only moves it, so
  // just the corner is mapped and the size is kept.
  QRect GlobalWorkAreaRect() const override {
    const QRect area = MainForm()->WorkAreaRect();
    return QRect(MainForm()->mapToGlobal(area.topLeft()), area.size());
  }
  void SetTraceWindowAllowed(bool) override {}
  int OpenPageFrameProtectionForm(TSPageFrame&) override { return 2; }
};

class PageCommands : public testing::Test {
 protected:
  void SetUp() override {
    Form = std::make_unique<TfrmTestPellam>(&Log);
    ASSERT_TRUE(Form->Init());
    Form->show();
    SetPageFrameHost(&Host);
    auto document = std::make_unique<TSTestDocument>(QStringLiteral("vendite"));
    // The pointer must be taken before the move below, which leaves the local variable empty. The
    // window receives the ownership, so this pointer must not be used once the window is gone.
    Document = document.get();
    Window = new TfrmPagedCustom(std::move(document));
    Form->ShowCustomForm(Window, false, {}, Qt::WindowNoState);
    Window->Frame->Design->Show();
  }
  void TearDown() override {
    // The registered host is a member of the fixture and asks the main form for its rectangle, so
    // it is withdrawn before the form is destroyed.
    SetPageFrameHost(nullptr);
    Form.reset();
    FlushDeletes();
  }
  TSScriptedMessageUI Messages;
  // The form keeps writing to this list through the pointer given in SetUp, so the list is
  // declared before the form and outlives it.
  QStringList Log;
  TSAlwaysVeilHost Host;
  std::unique_ptr<TfrmTestPellam> Form;
  TfrmPagedCustom* Window = nullptr;
  TSTestDocument* Document = nullptr;
};

TEST_F(PageCommands, TheMainWindowSwitchesTheCurrentDocumentsPage) {
  ASSERT_EQ(Form->CurrentCustomFrame(), Window->Frame);
  Form->SetPageMode(TSPageMode::pmView);
  EXPECT_EQ(Window->Frame->PageMode(), TSPageMode::pmView);
  EXPECT_TRUE(Window->Frame->View->isVisible());
  Form->SetPageMode(TSPageMode::pmDesign);
  EXPECT_EQ(Window->Frame->PageMode(), TSPageMode::pmDesign);
  EXPECT_EQ(HourGlassCount(), 0);
}

TEST_F(PageCommands, TheStatusTellsWhenThePageShownIsProtected) {
  constexpr int ProtectedBit = 1 << 2;
  Window->Frame->View->Protected = true;
  // The view is already protected here, but the design page is the one shown, so the bit stays
  // clear.
  EXPECT_EQ(Form->GetStatusFlags() & ProtectedBit, 0);
  Form->SetPageMode(TSPageMode::pmView);
  EXPECT_EQ(Form->GetStatusFlags() & ProtectedBit, ProtectedBit);
  // The field changes without any notice to the form and without a page switch, so the status has
  // to ask the page at each call.
  Window->Frame->View->Protected = false;
  EXPECT_EQ(Form->GetStatusFlags() & ProtectedBit, 0);
}

TEST_F(PageCommands, RefreshRunsUnderTheVeilOnlyWhenTheViewCanAndIsPrepared) {
  Form->SetPageMode(TSPageMode::pmView);
  TSCommandViewPage* view = Window->Frame->View;
  // Three calls that must not reach the refresh: no view, a view that cannot refresh, and one
  // whose preparation fails. One count of zero afterwards covers them all.
  Form->RefreshViewFrame(nullptr);
  view->Refreshable = false;
  Form->RefreshViewFrame(view);
  view->Refreshable = true;
  view->Prepared = false;
  Form->RefreshViewFrame(view);
  EXPECT_EQ(view->Refreshes, 0);
  view->Prepared = true;
  Form->RefreshViewFrame(view);
  EXPECT_EQ(view->Refreshes, 1);
  EXPECT_TRUE(view->VeiledDuringRefresh);
  EXPECT_EQ(view->BlendedForm(), nullptr);
  EXPECT_EQ(Window->Frame->PageMode(), TSPageMode::pmView);
  EXPECT_EQ(UpdateBarLockCount(), 0);
  EXPECT_TRUE(Messages.Dialogs.isEmpty());
}

TEST_F(PageCommands, AFailedRefreshGoesBackToTheDesignPageOfADocumentThatCanBeDesigned) {
  Form->SetPageMode(TSPageMode::pmView);
  TSCommandViewPage* view = Window->Frame->View;
  view->Succeeds = false;
  Form->RefreshViewFrame(view);
  EXPECT_EQ(Window->Frame->PageMode(), TSPageMode::pmDesign);
  EXPECT_EQ(Messages.DialogTexts(), QStringList{GetEventMessage(9471)});
  EXPECT_EQ(view->BlendedForm(), nullptr);
}

TEST_F(PageCommands, AnExceptionInTheRefreshLeavesNoVeilNorLock) {
  Form->SetPageMode(TSPageMode::pmView);
  TSCommandViewPage* view = Window->Frame->View;
  view->Throws = true;
  // The exception reaches the caller, so the veil, the lock and the hourglass have to be undone
  // while the stack unwinds. Unlike a refresh that returns false, it leaves the view page showing.
  EXPECT_THROW(Form->RefreshViewFrame(view), std::runtime_error);
  EXPECT_EQ(view->BlendedForm(), nullptr);
  EXPECT_EQ(UpdateBarLockCount(), 0);
  EXPECT_EQ(HourGlassCount(), 0);
  EXPECT_EQ(Window->Frame->PageMode(), TSPageMode::pmView);
}

TEST(PageStartCheck, TheMainWindowAnswersItWhileItLives) {
  QStringList log;
  {
    TfrmTestPellam form(&log);
    EXPECT_NE(PrintoutAbortUI(), nullptr);
  }
  // The form has been destroyed at the end of the block; a pointer still registered here would
  // dangle.
  EXPECT_EQ(PrintoutAbortUI(), nullptr);
}

}  // namespace
