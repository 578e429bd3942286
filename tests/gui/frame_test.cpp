// Frames: silent filling of settings frames, events rising from child frames, the
// registry of document frames.
#include <QCheckBox>

#include <gtest/gtest.h>

#include <stdexcept>

#include "gui/frame.h"
#include "gui/guihelpers.h"

namespace {

// A settings frame over one Boolean setting.
class TSFlagFrame : public TSPrefsFrame {
 public:
  explicit TSFlagFrame(QWidget* AParent = nullptr) : TSPrefsFrame(AParent), Box(new QCheckBox(this)) {
    // The box reports every toggle, whether made by the user or by code. Keeping quiet while the
    // controls are filled is therefore left to the base class, not to this handler.
    connect(Box, &QCheckBox::toggled, this, [this] { NotifyChange(); });
  }
  void Link(bool* ASetting) {
    // Stored first, because UpdateControls leads to LinkControls, which dereferences it. The frame
    // keeps only the pointer, so the setting must outlive its use.
    FSetting = ASetting;
    UpdateControls();
  }
  QCheckBox* Box;
  bool FailLinking = false;

 protected:
  void LinkControls() override {
    Box->setChecked(*FSetting);  // fires the box's own handler
    if (FailLinking) throw std::runtime_error("link failed");
  }

 private:
  bool* FSetting = nullptr;
};

TEST(PrefsFrame, LinkingRaisesNoChange) {
  TSFlagFrame frame;
  int changes = 0;
  frame.OnChange = [&](TSPrefsFrame*) { ++changes; };
  // Has to be true: a new box is unchecked and toggled fires only on a real change, so false would
  // raise no signal to be silenced.
  bool setting = true;
  frame.Link(&setting);
  EXPECT_TRUE(frame.Box->isChecked());
  EXPECT_EQ(changes, 0);
  frame.Box->setChecked(false);  // a user's edit
  EXPECT_EQ(changes, 1);
}

TEST(PrefsFrame, FailedLinkingLeavesTheFrameIdle) {
  TSFlagFrame frame;
  frame.FailLinking = true;
  bool setting = true;
  EXPECT_THROW(frame.Link(&setting), std::runtime_error);
  // If the updating state survived the exception, the frame would go on treating later user edits
  // as its own filling and report none of them.
  EXPECT_FALSE(frame.UpdatingControls());
}

TEST(PrefsFrame, ChildChangesReachTheOuterOwnerOnce) {
  TSPrefsFrame outer;
  auto* child = new TSFlagFrame(&outer);
  outer.LinkChildFrame(child);
  int changes = 0, applies = 0;
  outer.OnChange = [&](TSPrefsFrame* ASender) {
    // The owner sees the outer frame as the sender, not the child where the change began.
    EXPECT_EQ(ASender, &outer);
    ++changes;
  };
  outer.OnApply = [&](TSPrefsFrame*) { ++applies; };
  child->Box->setChecked(true);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(applies, 0);
}

class TSDocument : public TSFrameDocument {
 public:
  bool CanDesign() const override { return true; }
  bool CanProtect() const override { return true; }
  void SetModified(bool AValue) override { Modified = AValue; }
  bool Modified = false;
};

class TSCountingFrame : public TSCustomFrame {
 public:
  int Applied = 0;
  void ApplyUserPrefs() override { ++Applied; }
};

TEST(CustomFrame, PreferencesReachEveryLiveFrameAndNoDestroyedOne) {
  auto first = std::make_unique<TSCountingFrame>();
  TSCountingFrame* second = new TSCountingFrame;
  TSCountingFrame third;
  // Destroyed before the preferences are applied. Had the registry kept its pointer, the call
  // below would run on freed memory.
  delete second;
  ApplyUserPrefsToCustomFrames();
  EXPECT_EQ(first->Applied, 1);
  EXPECT_EQ(third.Applied, 1);
  // Counts the whole registry, so it also relies on no other custom frame being alive at this
  // point.
  EXPECT_EQ(CustomFrames().size(), 2);
}

TEST(CustomFrame, UserChangeMarksTheDocumentModified) {
  // Declared before the frame and so destroyed after it, which keeps the frame's plain pointer
  // valid for its whole life.
  TSDocument document;
  TSCountingFrame frame;
  EXPECT_FALSE(frame.CanDesign());
  frame.CustomFormFile = &document;
  EXPECT_TRUE(frame.CanDesign());
  frame.FrameChanged();
  EXPECT_TRUE(document.Modified);
}

TEST(CustomFrame, FirstControlIsTheFirstThatCanTakeTheFocus) {
  TSCountingFrame frame;
  auto* a = new QCheckBox(&frame);
  auto* b = new QCheckBox(&frame);
  // Child widgets become visible only along with their parent, and a hidden widget cannot take the
  // focus.
  frame.show();
  EXPECT_EQ(frame.GetFirstControl(), a);
  a->setEnabled(false);
  EXPECT_EQ(frame.GetFirstControl(), b);
}

}  // namespace
