// The permissions frame: which boxes it ticks and locks, and the set it gives back.
#include <QCheckBox>

#include <gtest/gtest.h>

#include "shell/permissionsframe.h"

namespace {

using enum TSPermission;

// Looks the box up by its Qt object name, so renaming a box in the frame breaks these tests even
// where the code still compiles.
QCheckBox* PermissionBox(TSPermissionsFrame& AFrame, const char* AName) {
  auto* box = AFrame.findChild<QCheckBox*>(QString::fromLatin1(AName));
  EXPECT_NE(box, nullptr) << AName;
  return box;
}

TEST(PermissionsFrame, EachBoxStandsForItsPermission) {
  TSPermissionsFrame frame;
  const std::pair<const char*, TSPermission> boxes[] = {
      {"cbLoad", peLoad},       {"cbPrint", pePrint}, {"cbExport", peExport},        {"cbProtect", peProtect},
      {"cbSave", peSave},       {"cbShelfMode", peShelfMode}, {"cbDesign", peDesign}};
  for (const auto& [name, permission] : boxes) {
    // peLoad goes with each permission because the other boxes are locked without it; in the
    // cbLoad row the two are the same. The frame is reused, so a tick left over from the previous
    // row would show up as an extra member in the exact comparison below.
    frame.Link({peLoad, permission}, {}, true);
    TSPermissions applied;
    frame.Apply(applied);
    EXPECT_EQ(applied, (TSPermissions{peLoad, permission})) << name;
    EXPECT_TRUE(PermissionBox(frame, name)->isChecked()) << name;
  }
  EXPECT_EQ(PermissionBox(frame, "cbLoad")->text(), QStringLiteral("&Consenti l'utilizzo ad altri utenti"));
  EXPECT_EQ(PermissionBox(frame, "cbShelfMode")->text(), QStringLiteral("&Modalità virtuale"));
}

TEST(PermissionsFrame, UntickingLoadLocksTheOthersButKeepsTheirTicks) {
  TSPermissionsFrame frame;
  frame.Link({peLoad, pePrint, peSave}, {}, true);
  for (const char* name : {"cbLoad", "cbPrint", "cbExport", "cbDesign"})
    EXPECT_TRUE(PermissionBox(frame, name)->isEnabled()) << name;

  // click() does nothing on a disabled button, so the second click further down only works because
  // cbLoad itself stays enabled.
  PermissionBox(frame, "cbLoad")->click();
  EXPECT_TRUE(PermissionBox(frame, "cbLoad")->isEnabled());
  for (const char* name : {"cbPrint", "cbExport", "cbProtect", "cbSave", "cbShelfMode", "cbDesign"})
    EXPECT_FALSE(PermissionBox(frame, name)->isEnabled()) << name;
  TSPermissions applied;
  frame.Apply(applied);
  // Only peLoad has gone: Apply goes by the ticks, whether or not their boxes are locked.
  EXPECT_EQ(applied, (TSPermissions{pePrint, peSave}));

  PermissionBox(frame, "cbLoad")->click();
  EXPECT_TRUE(PermissionBox(frame, "cbExport")->isEnabled());
}

TEST(PermissionsFrame, ForcedPermissionsAreTickedAndLocked) {
  TSPermissionsFrame frame;
  // The second set is the forced one. peLoad is in it but not in the first, and still counts as
  // ticked: cbExport stays enabled although cbLoad is locked.
  frame.Link({pePrint}, {peLoad, peShelfMode}, true);
  EXPECT_TRUE(PermissionBox(frame, "cbLoad")->isChecked());
  EXPECT_FALSE(PermissionBox(frame, "cbLoad")->isEnabled());
  EXPECT_TRUE(PermissionBox(frame, "cbShelfMode")->isChecked());
  EXPECT_FALSE(PermissionBox(frame, "cbShelfMode")->isEnabled());
  EXPECT_TRUE(PermissionBox(frame, "cbExport")->isEnabled());
  TSPermissions applied;
  frame.Apply(applied);
  EXPECT_EQ(applied, (TSPermissions{peLoad, pePrint, peShelfMode}));
}

TEST(PermissionsFrame, WithoutModifyRightEveryBoxIsLockedAndTheSetStays) {
  TSPermissionsFrame frame;
  frame.Link({peLoad, peExport}, {}, false);
  for (QCheckBox* box : frame.findChildren<QCheckBox*>()) EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
  // Starts with a permission that was not linked, to show that Apply replaces the caller's set and
  // does not add to it.
  TSPermissions applied{pePrint};
  frame.Apply(applied);
  EXPECT_EQ(applied, (TSPermissions{peLoad, peExport}));
}

TEST(PermissionsFrame, HiddenBoxesStillCount) {
  TSPermissionsFrame frame;
  frame.cbDesign->hide();
  frame.Link({peLoad, peDesign}, {}, true);
  TSPermissions applied;
  frame.Apply(applied);
  EXPECT_TRUE(applied.Contains(peDesign));
}

TEST(PermissionsFrame, RelinkingReplacesEveryTick) {
  TSPermissionsFrame frame;
  // The first link both ticks and forces peLoad, so the second has to clear the tick and lift the
  // lock.
  frame.Link({peLoad, pePrint, peExport}, {peLoad}, true);
  frame.Link({peSave}, {}, true);
  TSPermissions applied;
  frame.Apply(applied);
  EXPECT_EQ(applied, TSPermissions{peSave});
  EXPECT_TRUE(PermissionBox(frame, "cbLoad")->isEnabled());
  // peSave is linked without peLoad, so its box is ticked yet locked.
  EXPECT_FALSE(PermissionBox(frame, "cbSave")->isEnabled());
}

}  // namespace
