// The paper-pattern reader over its committed seed corpus and over random damage done to a
// real pattern document, so that what the fuzzer found stays fixed.
#include "formats/patterndocument.h"
#include "fuzz/formatstargets.h"
#include "support/fuzzcorpus.h"
#include "patterntest.h"

namespace {

using namespace ulmaro::test;

QByteArray RichPatternImage() {
  TSPatternDocument document;
  BuildRichPattern(document);
  return WritePatternDocument(document);
}

TEST(PaperPatternFuzz, CommittedSeedsRunCleanly) { RunCommittedSeeds(FuzzPaperPattern, QStringLiteral("paperpattern")); }

TEST(PaperPatternFuzz, DamagedImagesNeverCrashTheReader) {
  QRandomGenerator random(20261213);  // fixed: a failure must repeat
  RunDamagedImage(FuzzPaperPattern, RichPatternImage(), 200, random);
}

}  // namespace
