// The document and XML request readers over random damage done to real documents and
// requests (truncations, flipped and replaced bytes): no crash, no leak, no hang.
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include "formats/customformfile.h"
#include "formats/printprefs.h"
#include "formats/workareafile.h"
#include "fuzz/documenttargets.h"
#include "support/fuzzcorpus.h"
#include "support/scriptedui.h"

namespace {

// A concrete custom form document that exists here only to be written out. It supplies the kind
// and the design flag and declares no records of its own, so the damaged images exercise what the
// base class stores.
class TSSampleFile : public TSCustomFormFile {
  TS_TAGFILE_CLASS(TSSampleFile, TSCustomFormFile)

 public:
  TSCustomFileKind Kind() const override { return TSCustomFileKind::cfkQuery; }
  bool CanDesign() const override { return true; }
};

// Makes 40 copies with one damage each, cycling through three kinds by i % 3: 14 truncations, 13
// bit flips and 13 byte replacements. Each copy starts from AImage again, so damages never add up.
// AImage must hold at least one byte, because two of the cases index into it.
QList<QByteArray> Damaged(const QByteArray& AImage, QRandomGenerator& ARandom) {
  QList<QByteArray> result;
  for (int i = 0; i < 40; ++i) {
    QByteArray copy = AImage;
    switch (i % 3) {
      // The bound is size + 1, so the cut can leave anything from no bytes to the whole image.
      case 0: copy.truncate(ARandom.bounded(qsizetype(copy.size()) + 1)); break;
      // The mask has exactly one bit set, so this byte does change, while the replacement below
      // may draw the old value again.
      case 1: copy[ARandom.bounded(copy.size())] ^= char(1 << ARandom.bounded(8)); break;
      default: copy[ARandom.bounded(copy.size())] = char(ARandom.bounded(256)); break;
    }
    result << copy;
  }
  return result;
}

TEST(DocumentFuzz, CommittedSeedsRunCleanly) {
  ulmaro::test::TSScriptedMessageUI ui;
  ulmaro::test::RunCommittedSeeds(FuzzDocumentFile, QStringLiteral("documentfile"));
  ulmaro::test::RunCommittedSeeds(FuzzXMLRequest, QStringLiteral("xmlrequest"));
}

TEST(DocumentFuzz, DamagedDocumentsNeverCrashTheReaders) {
  ulmaro::test::TSScriptedMessageUI ui;
  QRandomGenerator random(20261213);  // fixed: a failure must repeat
  TSSampleFile sample;
  sample.GetPrintPrefs(TSReportKind::rkChart).Options.Include(TSPrintPrefsOption::ppoPersistent);
  TSWorkAreaFile workArea;
  auto* item = new TSWorkAreaItem;
  item->FilePath = QStringLiteral("/docs/a.sqry");
  workArea.WorkAreaItems.Add(item);
  // The casts give both list elements one pointer type; without them the type of the braced list
  // could not be deduced.
  for (const TSCustomFile* document : {static_cast<const TSCustomFile*>(&sample), static_cast<const TSCustomFile*>(&workArea)}) {
    TSTagFile701 plain;
    document->WriteToTagFile(plain);
    QByteArray packed;
    ASSERT_TRUE(plain.SaveToStream(packed, true));
    // Two documents in two forms with 40 copies each make 160 runs, all drawing from one
    // generator, so changing the order of these loops changes every later damage.
    for (const QByteArray& image : {plain.Image(), packed})
      for (const QByteArray& bytes : Damaged(image, random))
        EXPECT_EQ(FuzzDocumentFile(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), 0);
  }
}

TEST(DocumentFuzz, DamagedRequestsNeverCrashTheReader) {
  ulmaro::test::TSScriptedMessageUI ui;
  // This test has its own generator, so its 40 requests stay the same when the document test draws
  // more or fewer numbers.
  QRandomGenerator random(7);
  const QByteArray request =
      "<q name=\"tolvar.query\"><datawarehouse objectcode=\"DW\"><datamart objectcode=\"DM\">"
      "<source objectcode=\"T\" objectkind=\"4\"><times><time scenerykind=\"0\" begin=\"20110101\" "
      "end=\"20111231235959\"/></times><lookupfilters><lookupfilter scenerykind=\"0\" objectkind=\"1\" "
      "objectcode=\"C\"><row><![CDATA[1]]></row></lookupfilter></lookupfilters></source></datamart>"
      "</datawarehouse></q>";
  for (const QByteArray& bytes : Damaged(request, random))
    EXPECT_EQ(FuzzXMLRequest(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), 0);
}

}  // namespace
