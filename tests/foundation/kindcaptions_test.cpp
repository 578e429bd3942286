// Caption tables of document and pattern kinds, border scaling and the silent abort.
#include <gtest/gtest.h>

#include "foundation/abort.h"
#include "foundation/borderwidth.h"
#include "foundation/kindcaptions.h"

namespace {

// The tables are indexed by the ordinal of the kind, so their entries must stand in the order of
// the enumeration; an entry inserted in one place alone would shift the captions after it.
TEST(KindCaptions, NameEveryKindInItsOrder) {
  EXPECT_EQ(CustomFileKindCaptions()[Ord(TSCustomFileKind::cfkWorkArea)], QStringLiteral("Area di lavoro"));
  EXPECT_EQ(CustomFileKindCaptions()[Ord(TSCustomFileKind::cfkQuery)], QStringLiteral("Query"));
  EXPECT_EQ(PatternObjectKindCaptions()[Ord(TSPatternObjectKind::pokChartStyle)], QStringLiteral("Stile grafico"));
  EXPECT_EQ(PatternObjectKindCaptions()[Ord(TSPatternObjectKind::pokPaperStyle)],
            QStringLiteral("Intestazione/piè di pagina"));
  EXPECT_EQ(PatternObjectKindCaptions()[Ord(TSPatternObjectKind::pokSQLQuery)], QStringLiteral("Query SQL"));
  for (const QString& caption : PatternObjectKindCaptions()) EXPECT_FALSE(caption.isEmpty());
}

TEST(ScaleBorderWidth, HalfTheResolutionRoundedUp) {
  struct Case {
    int Width;
    double Resolution;
    int Expected;
  };
  // Half the resolution is rounded up first and then multiplied by the width: 12.5 / 2 = 6.25
  // becomes 7, and 3 * 7 = 21. Rounding after the multiplication would give 19.
  for (const Case& c : {Case{1, 1.0, 1}, Case{2, 1.0, 2}, Case{1, 3.125, 2}, Case{1, 6.25, 4}, Case{3, 12.5, 21}})
    EXPECT_EQ(ScaleBorderWidth(c.Width, c.Resolution), c.Expected) << c.Width << " at " << c.Resolution;
}

TEST(Abort, RaisesTheSilentAbort) { EXPECT_THROW(Abort(), EAbort); }

}  // namespace
