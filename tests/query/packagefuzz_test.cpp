// The package and query document readers over random damage done to real documents
// (truncations, flipped and replaced bytes): no crash, no leak, no hang.
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "foundation/tagfile.h"
#include "fuzz/querydocumenttargets.h"
#include "packagefixture.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/level.h"
#include "query/leveltrack.h"
#include "query/marksbuffer.h"
#include "query/dataenginestream.h"
#include "query/package.h"
#include "query/query.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "repository/userstore.h"
#include "repositoryfixture.h"
#include "support/fuzzcorpus.h"
#include "support/scripteddocumenthost.h"
#include "support/scriptedui.h"
#include "support/testenv.h"

namespace {

using namespace ulmaro::test;

TEST(PackageFuzz, CommittedSeedsRunCleanly) {
  TSScriptedMessageUI ui;
  RunCommittedSeeds(FuzzPackageFile, QStringLiteral("packagefile"));
}

TEST(PackageFuzz, DamagedPackagesNeverCrashTheReader) {
  TSScriptedMessageUI ui;
  QRandomGenerator random(20261213);  // fixed: a failure must repeat
  for (const bool isProtected : {false, true}) {
    QByteArray plain;
    // A hash of the least cost, so that reading needs no hashing of its own.
    const QString password = isProtected ? HashPassword(QStringLiteral("Segreto-1"), MinimumPasswordHashCost()) : QString();
    ASSERT_TRUE(PackageImage(isProtected, password)->SaveToStream(plain, false));
    // The fuzz target's seeds of a small package, plain and protected, are these images,
    // written where ULMARO_PACKAGE_SEEDS says when it is set.
    if (const QString seeds = qEnvironmentVariable("ULMARO_PACKAGE_SEEDS"); !seeds.isEmpty()) {
      QFile seed(QDir(seeds).filePath(isProtected ? QStringLiteral("protectedpackage") : QStringLiteral("package")));
      ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
      seed.write(plain);
    }
    if (!isProtected) {
      // The undamaged image is a package the reader takes, so that damage reaches its scan.
      ui.Dialogs.clear();
      EXPECT_EQ(RunFuzzTarget(FuzzPackageFile, plain), 0);
      EXPECT_TRUE(ui.Dialogs.isEmpty());
    }
    RunDamagedImage(FuzzPackageFile, plain, 120, random);
  }
}

// A damaged package whose lookup's stored engine lost its levels describes columns with no
// block to hold them: the package does not open, and says its structure cannot be built.
TEST(PackageFuzz, ALookupWithoutLevelsLeavesThePackageUnopened) {
  InstallKernelObjectModel();
  InstallDisplays();
  TSScriptedMessageUI ui;
  QFile seed(TestDataPath(QStringLiteral("../fuzz/corpus/packagefile/lookup-without-levels")));
  ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("damaged.spkg"));
  TSTagFile701 image;
  image.DataStream().SetBytes(seed.readAll());
  ASSERT_TRUE(image.SaveToFile(path, true));
  TSPackageFile package;
  ASSERT_TRUE(package.LoadFromFile(path));
  package.UnlockFile();
  EXPECT_FALSE(package.Open());
  EXPECT_TRUE(ui.TakeShownTexts().contains(GetEventMessage(9524)));
}

}  // namespace

// The demo seed whose shot carries its recounted distinct counts: damage done to those lines
// alone (their references, their counts and their rows) never crashes the reader, and
// undamaged the package opens without a message.
TEST(PackageFuzz, DamagedRecountLinesNeverCrashTheReader) {
  TSScriptedMessageUI ui;
  QFile seed(TestDataPath(QStringLiteral("../fuzz/corpus/packagefile/demo-recounts")));
  ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
  const QByteArray image = seed.readAll();
  // Where the recount lines lie: from the end of the line before each to its own end.
  TSTagFile701 file;
  file.DataStream().SetBytes(image);
  file.BeginOfFile();
  std::vector<std::pair<qsizetype, qsizetype>> lines;
  for (qint64 start = 0; !file.IsEOF(); file.Next()) {
    if (file.FieldCount() > 0 && file.GetFileTag(0) == DataEngineStreamRecountFileTag)
      lines.emplace_back(start + 1, file.DataStream().EndOfLineAddress());
    start = file.DataStream().EndOfLineAddress();
  }
  ASSERT_EQ(lines.size(), 2u);
  ui.Dialogs.clear();
  EXPECT_EQ(RunFuzzTarget(FuzzPackageFile, image), 0);
  DrainDeferredMessages();
  EXPECT_TRUE(ui.Dialogs.isEmpty()) << ui.DialogTexts().join(u'|').toStdString();
  QRandomGenerator random(20261216);  // fixed: a failure must repeat
  for (int round = 0; round < 160; ++round) {
    SCOPED_TRACE(round);
    const auto& [first, last] = lines[std::size_t(round) % lines.size()];
    QByteArray damaged = image;
    if (round % 8 == 7) {
      // The line cut short, the rest of the file gone with it.
      damaged.truncate(first + random.bounded(last - first));
    } else {
      for (int i = 0, changes = 1 + random.bounded(4); i < changes; ++i) {
        const qsizetype at = first + random.bounded(last - first);
        damaged[at] = round % 2 ? char(damaged[at] ^ (1 << random.bounded(8))) : char(random.bounded(256));
      }
    }
    EXPECT_EQ(RunFuzzTarget(FuzzPackageFile, damaged), 0);
  }
}

namespace {

// The plain image of a document file, as the fuzz targets take it.
QByteArray PlainDocumentImage(const QString& APath) {
  TSTagFile701 image;
  QByteArray plain;
  if (!image.LoadFromFile(APath, true) || !image.SaveToStream(plain, false)) return {};
  return plain;
}

}  // namespace

TEST(QueryFileFuzz, CommittedSeedsRunCleanly) {
  TSScriptedMessageUI ui;
  RunCommittedSeeds(FuzzQueryFile, QStringLiteral("queryfile"));
}

// The fuzz target's seed: the query of the demo package the target reads its documents on,
// with a row of its sheet marked, so that mutations reach the marks reader.
TEST(QueryFileFuzz, AMarkedSheetIsReadBackAndDamageNeverCrashesTheReader) {
  TSScriptedMessageUI ui;
  TSScriptedDocumentHost host;
  InstallKernelObjectModel();
  InstallDisplays();
  QTemporaryDir folder;
  QFile fixture(TestDataPath(QStringLiteral("../fuzz/corpus/packagefile/demo-lookups")));
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  TSTagFile701 packed;
  packed.DataStream().SetBytes(fixture.readAll());
  const QString packagePath = folder.filePath(QStringLiteral("demo.spkg"));
  ASSERT_TRUE(packed.SaveToFile(packagePath, true));
  TSPackageFile package;
  const auto said = [&ui] {
    DrainDeferredMessages();
    return ui.DialogTexts().join(u'|').toStdString();
  };
  ASSERT_TRUE(package.LoadFromFile(packagePath)) << said();
  ASSERT_TRUE(package.Open()) << said();
  TSQuery& query = *package.GetQuery();
  ASSERT_GT(query.Response->ResponseSheets.Count(), 0);
  auto* sheet = static_cast<TSResponseSheet*>(query.Response->ResponseSheets[0]);
  if (!sheet->Opened()) ASSERT_TRUE(sheet->Open());
  sheet->LinkDisplays();
  sheet->RefreshLevels(false);
  // The first level with rows below the totals gets its second row marked.
  TSLevel* marked = nullptr;
  for (const auto& level : sheet->Levels)
    if (!marked && level->LevelTrack && level->RowCount() > 1) marked = level.get();
  ASSERT_NE(marked, nullptr);
  marked->LevelTrack->MarkBits.SetBit(1, true);
  sheet->SetIsMarked(true);
  sheet->MarksBuffer->SetState(TSObjectState::osModified, true);
  sheet->SaveMarks();
  ASSERT_NE(sheet->MarksBuffer->RootMark(), nullptr);

  // The query alone, in a query document on the package's datamart.
  const QString queryPath = folder.filePath(QStringLiteral("marked.sqry"));
  {
    TSQueryFile document;
    document.SetDatamart(package.Package->GetDatamart());
    ASSERT_NE(document.GetQuery(), nullptr);
    const auto image = Reread(*query.CopyToClipboardFile());
    ASSERT_TRUE(document.GetQuery()->ReadFromTagFile(*image));
    auto* copied = static_cast<TSResponseSheet*>(document.GetResponse()->ResponseSheets[0]);
    EXPECT_TRUE(copied->IsMarked) << said();
    ASSERT_TRUE(document.SaveToFile(queryPath));
  }
  const QByteArray plain = PlainDocumentImage(queryPath);
  ASSERT_FALSE(plain.isEmpty());
  EXPECT_TRUE(RecordTags(*query.CopyToClipboardFile()).contains(850));
  if (const QString seeds = qEnvironmentVariable("ULMARO_QUERY_SEEDS"); !seeds.isEmpty()) {
    QFile seed(QDir(seeds).filePath(QStringLiteral("marked")));
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    seed.write(plain);
  }

  // Read as the fuzz target reads it: on the package's datamart, the sheet marked.
  {
    TSQueryFile read;
    read.CloneDatamart = package.Package->GetDatamart();
    ASSERT_TRUE(read.LoadFromFile(queryPath)) << said();
    ASSERT_GT(read.GetResponse()->ResponseSheets.Count(), 0);
    auto* again = static_cast<TSResponseSheet*>(read.GetResponse()->ResponseSheets[0]);
    EXPECT_TRUE(again->IsMarked) << said();
    EXPECT_NE(again->MarksBuffer->RootMark(), nullptr);
    read.UnlockFile();
  }
  ui.Dialogs.clear();
  EXPECT_EQ(RunFuzzTarget(FuzzQueryFile, plain), 0);
  EXPECT_TRUE(ui.Dialogs.isEmpty()) << ui.Dialogs.value(0).Text.toStdString();
  QRandomGenerator random(20261215);  // fixed: a failure must repeat
  RunDamagedImage(FuzzQueryFile, plain, 120, random);
}
