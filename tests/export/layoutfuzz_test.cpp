// The fuzz target of stored settings used by the layouts: its committed seeds (each record
// with every number it stores at one extreme) run clean, and the values an input decodes
// reach the readers, so that the target tries what a damaged file would hold.
#include <QByteArray>

#include <gtest/gtest.h>

#include "formats/workareafile.h"
#include "fuzz/fuzzdataprovider.h"
#include "fuzz/layouttargets.h"
#include "fuzz/storedrecords.h"
#include "support/fuzzcorpus.h"
#include "support/scriptedui.h"

namespace ulmaro::test {
namespace {

TEST(LayoutsFuzz, CommittedSeedsRunCleanly) {
  TSScriptedMessageUI ui;
  RunCommittedSeeds(FuzzLayouts, QStringLiteral("layouts"));
}

// An input's edits, decoded: every number of the image (first byte 2) to an integer
// extreme (0: INT_MIN, 19: INT_MAX) or to the integer the input spells out (30, then four
// bytes), read back by a work-area window's reader into bounds within the window system's
// range; no edit leaves the stored bounds as they were.
TEST(LayoutsFuzz, EditsReachTheNumbersTheReaderReads) {
  TSWorkAreaItem item;
  item.BoundsRect = QRect(120, 40, 300, 200);
  const QByteArray image = item.WriteToRegistryImage();
  const struct {
    QByteArray Input;
    QRect Bounds;
  } cases[] = {
      {QByteArray("\x02\x00", 2), QRect(-32767, -32767, 0, 0)},
      {QByteArray("\x02\x13", 2), QRect(32767, 32767, 0, 0)},
      {QByteArray("\x02\x1e\x07\x00\x00\x00", 6), QRect(7, 7, 0, 0)},
      {QByteArray(), QRect(120, 40, 300, 200)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Input.toHex().toStdString());
    TSStoredRecords records(image);
    TSFuzzDataProvider provider(reinterpret_cast<const uint8_t*>(c.Input.constData()), size_t(c.Input.size()));
    records.ApplyEdits(provider, 8);
    TSWorkAreaItem back;
    back.ReadFromRegistryImage(records.Image(), 0);
    EXPECT_EQ(back.BoundsRect, c.Bounds);
  }
}

}  // namespace
}  // namespace ulmaro::test
