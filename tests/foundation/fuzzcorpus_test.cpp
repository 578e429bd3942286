// Runs the committed seed corpus of every fuzz target through its entry function, so
// that a crash once found by the fuzzer stays fixed without clang.
#include <QDir>
#include <QFile>

#include "fuzz/fuzztargets.h"
#include "support/testenv.h"

namespace {

TEST(FuzzCorpus, EverySeedRunsCleanly) {
  for (const TSFuzzTarget& target : FuzzTargets) {
    const QDir folder(ulmaro::test::TestDataPath(QStringLiteral("../fuzz/corpus/") + QLatin1String(target.Name)));
    const QStringList seeds = folder.entryList(QDir::Files, QDir::Name);
    EXPECT_FALSE(seeds.isEmpty()) << target.Name;
    for (const QString& seed : seeds) {
      SCOPED_TRACE(std::string(target.Name) + "/" + seed.toStdString());
      QFile file(folder.filePath(seed));
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      const QByteArray bytes = file.readAll();
      EXPECT_EQ(target.Function(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), 0);
    }
  }
}

}  // namespace
