// The product-file reader over its committed seed corpus and over damaged forms of a real
// product image (every truncation, flipped bytes), so that what the fuzzer found stays fixed.
#include <QtCore/qstringliteral.h>

#include "fuzz/repositorytargets.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/localization.h"
#include "repository/productfile.h"
#include "support/fuzzcorpus.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

int ReadProductImage(const QByteArray& ABytes) {
  return FuzzProductFile(reinterpret_cast<const uint8_t*>(ABytes.constData()), size_t(ABytes.size()));
}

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

TEST(ProductFileFuzz, DamagedImagesNeverCrashTheReader) {
  const QByteArray image = ConfigurationImage();
  TSDatawarehouse whole;
  int version = 0;
  ASSERT_TRUE(whole.LoadFromDataStream(TSProductFileKind::pfkConfiguration, version, image));
  for (qsizetype size = 0; size < image.size(); ++size) ReadProductImage(image.left(size));
  for (qsizetype i = 0; i < image.size(); ++i)
    for (const char value : {'\x00', '\xff'}) {
      QByteArray damaged = image;
      damaged[i] = value;
      ReadProductImage(damaged);
    }
}

}  // namespace
