#include "platform/atomicfile.h"

#include <QFile>
#include <QTemporaryDir>

#include "support/filesizelimit.h"

namespace {

QByteArray ReadAll(const QString& APath) {
  QFile f(APath);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(AtomicFile, ReplacesTheFileOnlyWhenEveryByteWasWritten) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("kept.bin"));
  ASSERT_TRUE(SaveFileAtomically(path, "old content"));
  EXPECT_EQ(ReadAll(path), "old content");
  // Sizes below, at and far above the limit: a short write must never pass for a whole one.
  for (qsizetype size : {100, 4096, 300000}) {
    bool written = true;
    {
      ulmaro::test::TSFileSizeLimit limit(16);
      written = SaveFileAtomically(path, QByteArray(size, 'x'));
    }
    EXPECT_FALSE(written) << size;
    EXPECT_EQ(ReadAll(path), "old content") << size;
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.bin")});  // no leftovers
  EXPECT_FALSE(SaveFileAtomically(dir.filePath(QStringLiteral("missing/folder/x")), "x"));
  ASSERT_TRUE(SaveFileAtomically(path, "new"));
  EXPECT_EQ(ReadAll(path), "new");
}

}  // namespace
