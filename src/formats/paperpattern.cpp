// Paper patterns: records, preparation for a device, drawing.
#include "formats/paperpattern.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextFrame>

#include <cmath>

#include "formats/mergetags.h"
#include "formats/patterndocument.h"
#include "formats/printoutdevice.h"
#include "foundation/textmeasure.h"

TS_REGISTER_TAGFILE_CLASS(TSBodyPattern);
TS_REGISTER_TAGFILE_CLASS(TSFooterPattern);
TS_REGISTER_TAGFILE_CLASS(TSHeaderPattern);

TSPaperPattern::TSPaperPattern() = default;
TSPaperPattern::~TSPaperPattern() = default;

void TSPaperPattern::WriteTags(TSTagFile& ATagFile) const { ATagFile.AppendStream(660, &DataStream); }

// The bytes are stored unparsed, so damage in them shows only when Prepare reads them. A pattern
// already prepared keeps its earlier layout until Unprepare.
bool TSPaperPattern::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag != 660) return inherited::ReadTag(ATagFile, AFileTag);
  ATagFile.NextStream(DataStream);
  return true;
}

QTextDocument* TSPaperPattern::ReportHelper() const { return IsPrepared() ? FPrintoutHelper.get() : nullptr; }

// Builds a fresh document from DataStream, measures it with the provider's texts filled in, and
// derives PrintArea from the measured height and Kind(). The document is kept for Draw only once
// all of this has succeeded.
void TSPaperPattern::Prepare(TSPrintoutDevice& ADevice, const TSMergeTagStringProvider& AProvider, int ATop,
                             int ABottom) {
  // To lay the pattern out again for another device or other texts, call Unprepare first.
  if (IsPrepared()) return;
  auto document = std::make_unique<TSPatternDocument>();
  // A damaged pattern prints as an empty one rather than stopping the printout.
  ReadPatternDocument(DataStream, *document);
  RemoveLigatures(*document);
  // Margins of the document or its root frame would shift the text inside the print area and add
  // to the measured height.
  document->setDocumentMargin(0);
  QTextFrameFormat root = document->rootFrame()->frameFormat();
  root.setMargin(0);
  root.setPadding(0);
  document->rootFrame()->setFrameFormat(root);

  const TSPrintArea& area = ADevice.PrintArea();
  PrintArea.Left = area.Left;
  PrintArea.Right = area.Right;
  PrintArea.Width = area.Width;
  // Text is measured at the device's resolution, as it will be drawn.
  document->documentLayout()->setPaintDevice(ADevice.GetHandle());
  // The texts must be in place before the height is taken, since a long one can wrap onto more
  // lines.
  AProvider.FillRVData(*document, true);
  document->setTextWidth(PrintArea.Width);
  // Pages of the print area's height follow one another; the last one gives the height.
  const double height = document->documentLayout()->documentSize().height();
  // At least 1, so that an empty print area does not divide by zero.
  const double pageHeight = std::max(area.Height, 1);
  const double pages = std::max(1.0, std::ceil(height / pageHeight));
  // A height of 2500 on pages of 1000 makes 3 pages; the last holds 500, which gives 501 with the
  // extra pixel.
  PrintArea.Height = int(std::nearbyint(height - (pages - 1) * pageHeight)) + 1;

  if (ATop == -1) ATop = area.Top;
  if (ABottom == -1) ABottom = area.Bottom;
  switch (Kind()) {
    case TSPaperPatternKind::pfkBody:
      // Rounded halves to even, as every conversion to pixels.
      PrintArea.Top = int(std::nearbyint((double(ATop) + ABottom - PrintArea.Height) / 2));
      PrintArea.Bottom = PrintArea.Top + PrintArea.Height;
      break;
    case TSPaperPatternKind::pfkFooter:
      PrintArea.Bottom = ABottom;
      PrintArea.Top = ABottom - PrintArea.Height;
      break;
    case TSPaperPatternKind::pfkHeader:
      PrintArea.Top = ATop;
      PrintArea.Bottom = ATop + PrintArea.Height;
      break;
  }
  FPrintoutHelper = std::move(document);
  // ReportHelper and Draw rely on this flag alone, so it is set only after the document is in
  // place.
  SetState(TSObjectState::osPrepared, true);
}

void TSPaperPattern::Unprepare() {
  if (!IsPrepared()) return;
  FPrintoutHelper.reset();
  SetState(TSObjectState::osPrepared, false);
}

// Although const, this changes the laid-out document: page numbers are written into it anew at
// each call.
void TSPaperPattern::Draw(QPainter& APainter, const TSMergeTagStringProvider& AProvider) const {
  if (!IsPrepared()) return;
  QTextDocument& document = *FPrintoutHelper;
  AProvider.FillRVData(document, false);
  APainter.save();
  APainter.translate(PrintArea.Left, PrintArea.Top);
  document.drawContents(&APainter, QRectF(0, 0, PrintArea.Width, PrintArea.Height));
  APainter.restore();
}
