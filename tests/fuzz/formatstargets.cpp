// Fuzz target of the pattern-file readers of formats and styles.
#include "fuzz/formatstargets.h"

#include <QAbstractTextDocumentLayout>
#include <QByteArray>
#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>
#include <vector>

#include "formats/customtree.h"
#include "formats/filterpattern.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/paperprefs.h"
#include "formats/patterndocument.h"
#include "formats/printoutprefs.h"
#include "formats/sheetcustomization.h"
#include "foundation/messages.h"
#include "repository/datamart.h"

namespace {

// An empty datamart, so that the readers that resolve references in one run those paths.
TSDatamart& FuzzDatamart() {
  static TSDatamart datamart;
  return datamart;
}

// Every object whose records a pattern file or a document may hold.
std::vector<std::unique_ptr<TSTagFileObject>> Readers() {
  std::vector<std::unique_ptr<TSTagFileObject>> result;
  auto filterPattern = std::make_unique<TSFilterPattern>();
  filterPattern->Datamart = &FuzzDatamart();
  result.push_back(std::move(filterPattern));
  result.push_back(std::make_unique<TSSheetCustomization>(&FuzzDatamart()));
  result.push_back(std::make_unique<TSSheetStyle>());
  result.push_back(std::make_unique<TSSheetPrintoutStyle>());
  result.push_back(std::make_unique<TSChartStyle>());
  result.push_back(std::make_unique<TSSheetLook>());
  result.push_back(std::make_unique<TSSheetPrintoutLook>());
  result.push_back(std::make_unique<TSChartLook>());
  result.push_back(std::make_unique<TSChartFormat>());
  result.push_back(std::make_unique<TSChartReportFormat>());
  result.push_back(std::make_unique<TSSheetFormat>());
  result.push_back(std::make_unique<TSSheetPrintoutFormat>());
  result.push_back(std::make_unique<TSCustomTreeRoot>());
  result.push_back(std::make_unique<TSSheetCustomization>());
  result.push_back(std::make_unique<TSCoverStyle>());
  result.push_back(std::make_unique<TSCoverPrefs>());
  result.push_back(std::make_unique<TSPaperPrefs>());
  result.push_back(std::make_unique<TSChartReportPrefs>());
  result.push_back(std::make_unique<TSSheetReportPrefs>());
  result.push_back(std::make_unique<TSChartPrefs>());
  result.push_back(std::make_unique<TSPrintPrefs>());
  return result;
}

}  // namespace

int FuzzPatternFile(const uint8_t* AData, size_t ASize) {
  const QByteArray bytes(reinterpret_cast<const char*>(AData), static_cast<qsizetype>(ASize));
  for (const auto& reader : Readers()) {
    // As a pattern file: packed, with the reading's own failure handling.
    reader->LoadFromStream(bytes);
    // As a plain image, the way documents embed these objects.
    auto tagFile = TSTagFile::CreateTagFileFromStream(bytes, false);
    if (!tagFile) continue;
    try {
      reader->ReadFromTagFile(*tagFile);
    } catch (const TSTagFileAbort&) {
    } catch (const TSReadError&) {
    }
    // What was read must write itself again.
    reader->CopyToClipboardFile();
  }
  DrainDeferredMessages();
  return 0;
}

int FuzzPaperPattern(const uint8_t* AData, size_t ASize) {
  const QByteArray bytes(reinterpret_cast<const char*>(AData), static_cast<qsizetype>(ASize));
  TSPatternDocument document;
  if (ReadPatternDocument(bytes, document)) {
    document.setTextWidth(400);
    document.documentLayout()->documentSize();
    QImage page(64, 64, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&page);
    document.drawContents(&painter, QRectF(0, 0, 400, 400));
    painter.end();
    TSPatternDocument again;
    ReadPatternDocument(WritePatternDocument(document), again);
  }
  TSHeaderPattern pattern;
  pattern.DataStream = bytes;
  pattern.CopyToClipboardFile();
  return 0;
}
