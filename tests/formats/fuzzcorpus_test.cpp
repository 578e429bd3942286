// The pattern-file readers over their committed seed corpus and over random damage done to
// real pattern files (truncations, flipped and replaced bytes), so that what the fuzzer
// found stays fixed and the normal test run covers the readers too.
#include "formats/customtree.h"
#include "formats/filterpattern.h"
#include "formats/look.h"
#include "fuzz/formatstargets.h"
#include "support/fuzzcorpus.h"

namespace {

using namespace ulmaro::test;

// Real images: a packed sheet style, a plain chart look, a plain custom tree, a packed filter pattern.
QList<QByteArray> RealImages() {
  QList<QByteArray> images;
  TSSheetStyle style;
  style.SetColor(TSSheetStyleColor::sscHotText, 0x123456);
  QByteArray packed;
  EXPECT_TRUE(style.SaveToStream(packed));
  images.append(packed);
  TSChartLook look;
  look.ChartStyle.AcquireLegendItemStyle(TSLegendKind::lkChart, TSSectionKind::sckItem, TSLegendItemKind::likData)
      .SetState(TSObjectState::osAutomatic, false);
  auto plain = TSTagFile::CreateTagFile({});
  look.WriteToTagFile(*plain);
  QByteArray lookImage;
  EXPECT_TRUE(plain->SaveToStream(lookImage, false));
  images.append(lookImage);
  TSCustomTreeRoot root;
  new TSCustomTreeItem(new TSCustomTreeFolder(&root));
  auto tree = TSTagFile::CreateTagFile({});
  root.WriteToTagFile(*tree);
  QByteArray treeImage;
  EXPECT_TRUE(tree->SaveToStream(treeImage, false));
  images.append(treeImage);
  // A filter pattern whose filter holds two items.
  TSFilterPattern pattern;
  pattern.AcquireFilter().ExcludeItems = true;
  for (const qint32 member : {3, 7}) {
    auto* row = new TSDataRecord(true);
    row->AddInteger(member);
    pattern.Filter->ValueTable->DataTable->DataRecords().Add(row);
  }
  QByteArray filterImage;
  EXPECT_TRUE(pattern.SaveToStream(filterImage));
  images.append(filterImage);
  return images;
}

TEST(PatternFileFuzz, CommittedSeedsRunCleanly) { RunCommittedSeeds(FuzzPatternFile, QStringLiteral("patternfile")); }

TEST(PatternFileFuzz, DamagedImagesNeverCrashTheReaders) {
  QRandomGenerator random(20261213);  // fixed: a failure must repeat
  for (const QByteArray& image : RealImages()) RunDamagedImage(FuzzPatternFile, image, 150, random);
}

}  // namespace
