// The sheet's records in query files.
#include <gtest/gtest.h>

#include "foundation/tagfile.h"
#include "query/responsesheet.h"
#include "repositoryfixture.h"

namespace ulmaro::test {
namespace {

TEST(SheetFileTest, CodeUnderTheSheetsTagAndReadFromOlderFiles) {
  TSResponseSheet sheet;
  sheet.SetCode(QStringLiteral("7"));
  const auto image = sheet.CopyToClipboardFile();
  const QList<int> tags = RecordTags(*image);
  EXPECT_TRUE(tags.contains(845));
  EXPECT_FALSE(tags.contains(767));
  TSResponseSheet read;
  auto reread = Reread(*image);
  ASSERT_TRUE(read.ReadFromTagFile(*reread));
  EXPECT_EQ(read.GetCode(), QStringLiteral("7"));

  // Files of earlier builds kept the code under the repository objects' tag.
  TSClipboardFile older;
  older.AppendString(767, QStringLiteral("3"));
  older.AppendFileTag(EndFileTag);
  TSResponseSheet old;
  auto olderImage = Reread(older);
  ASSERT_TRUE(old.ReadFromTagFile(*olderImage));
  EXPECT_EQ(old.GetCode(), QStringLiteral("3"));
  EXPECT_TRUE(RecordTags(*old.CopyToClipboardFile()).contains(845));
}

}  // namespace
}  // namespace ulmaro::test
