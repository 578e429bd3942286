// The product-file reader and the stream engines over their committed seed corpus and over
// damaged forms of real images (every truncation, flipped bytes), so that what the fuzzer
// found stays fixed.
#include <QtCore/qstringliteral.h>

#include "fuzz/repositorytargets.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/localization.h"
#include "repository/productfile.h"
#include "support/fuzzcorpus.h"
#include "support/remoteaccessservice.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Adapts a byte array to the pointer and size that the fuzz target takes, and hands its result
// back unchanged. An empty array is allowed and is the first truncation tried below.
int ReadProductImage(const QByteArray& ABytes) {
  return FuzzProductFile(reinterpret_cast<const uint8_t*>(ABytes.constData()), size_t(ABytes.size()));
}

// Builds a small but complete configuration in memory, so the damage tests need no file and follow
// the format as it is written now.
QByteArray ConfigurationImage() {
  TSDatawarehouse datawarehouse;
  datawarehouse.SetCode(u"DW"_s);
  datawarehouse.SetDefaultLanguage(datawarehouse.AcquireLanguage(1040));
  auto* datamart = new TSDatamart(&datawarehouse);
  datamart->SetCode(u"DM"_s);
  datamart->SetDefaultLocalization(datamart->AcquireLocalization(1040));
  datamart->SetDescription(u"Vendite"_s);
  datamart->SetGuide(u"Guida"_s);
  const std::unique_ptr<TSTagFile> file = TSTagFile::CreateTagFile({});
  // The header comes first: product id, file kind and version, then the tag that opens the body.
  // The kind named here must agree with the pfkConfiguration that the test below asks for when
  // loading.
  file->AppendString(ProductIdFileTag, u"Tolvar"_s);
  file->AppendString(ProductFileKindFileTag, u"rokDatawarehousepfkConfiguration"_s);
  file->AppendInteger(ProductFileVersionFileTag, 7001004);
  file->AppendFileTag(9);
  datawarehouse.WriteToTagFile(*file);
  QByteArray image;
  file->SaveToStream(image, false);
  return image;
}

TEST(ProductFileFuzz, CommittedSeedsRunCleanly) {
  ulmaro::test::RunCommittedSeeds(FuzzProductFile, u"productfile"_s);
}

// No result is checked for the damaged images, since refusing one is as good as reading it. The
// test fails by a crash, or by a sanitizer's report when built with one.
TEST(ProductFileFuzz, DamagedImagesNeverCrashTheReader) {
  const QByteArray image = ConfigurationImage();
  TSDatawarehouse whole;
  int version = 0;
  // Proves that the undamaged image loads. Without this, an image refused at its header would let
  // both loops pass without reaching the deeper parts of the reader.
  ASSERT_TRUE(whole.LoadFromDataStream(TSProductFileKind::pfkConfiguration, version, image));
  // Runs from the empty image up to one byte short of the whole.
  for (qsizetype size = 0; size < image.size(); ++size) ReadProductImage(image.left(size));
  for (qsizetype i = 0; i < image.size(); ++i)
    for (const char value : {'\x00', '\xff'}) {
      // Works on a new copy each time, so at most one byte differs from the whole image.
      QByteArray damaged = image;
      damaged[i] = value;
      ReadProductImage(damaged);
    }
}

}  // namespace

namespace {

TEST(ResultStreamFuzz, CommittedSeedsRunCleanly) {
  ulmaro::test::RunCommittedSeeds(FuzzResultStream, u"resultstream"_s);
}

TEST(ResultStreamFuzz, DamagedStreamsNeverCrashTheEngines) {
  QFile seed(ulmaro::test::TestDataPath(u"../fuzz/corpus/resultstream/everytype"_s));
  // A missing seed has to fail here; otherwise the run would go on with an empty stream and prove
  // nothing.
  ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
  // The fixed seed makes the generator give the same numbers in every run, so a failure can be
  // repeated.
  QRandomGenerator random(4106);
  ulmaro::test::RunDamagedImage(FuzzResultStream, seed.readAll(), 400, random);
}

}  // namespace

namespace {

TEST(RemoteClientFuzz, CommittedSeedsRunCleanly) {
  ulmaro::test::RunCommittedSeeds(FuzzRemoteClient, u"remoteclient"_s);
}

TEST(RemoteClientFuzz, DamagedConversationsNeverCrashTheClient) {
  // A whole conversation up to a select whose rows come packed, as the service sends them.
  const QByteArray rows = QByteArray::fromHex("0141020101ff020102ff0142020102ff");
  // Packed with the test service's own routine, so the client gets the same form as in the service
  // tests.
  const QByteArray packed = ulmaro::test::TSRemoteAccessService::PackRows(rows);
  QByteArray count(4, '\0');
  // The length sent ahead of the rows is that of the packed bytes, not of the plain ones, as a
  // 32-bit number with its high byte first.
  qToBigEndian<quint32>(quint32(packed.size()), count.data());
  // The replies stand in the order in which the client reads them. The four zero bytes go through
  // fromHex because a plain literal joined to a QByteArray would end at its first zero byte.
  const QByteArray conversation =
      "600\r\n700 OK\r\n20240229120000\r\n" + QByteArray::fromHex("00000000") + "700 OK\r\n0805\r\n" + count + packed;
  QRandomGenerator random(4107);
  ulmaro::test::RunDamagedImage(FuzzRemoteClient, conversation, 150, random);
}

}  // namespace
