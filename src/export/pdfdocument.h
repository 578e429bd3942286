// PDF documents of printed pages: a QPdfWriter on a buffer at the printout's resolution,
// with no margins, and the finishing that writes the document information (Unicode
// strings) and an XMP packet with the same values, marked as PDF/A-1B when asked.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QPageSize>
#include <QPdfWriter>
#include <QString>

#include <memory>

// The document information of an exported PDF.
struct TSPdfDocumentInfo {
  QString Title;
  QString Author;
  QString Subject;
  QString Keywords;
  QString Creator;
  QString Producer;
  // Written as the creation and modification dates.
  QDateTime Created;
  bool PdfA = false;
};

// The pages of one PDF, drawn at the printout's resolution on pages of the printout's
// paper, in memory.
class TSPdfPages {
 public:
  // APageWidth and APageHeight in device pixels at AResolution dots per inch.
  TSPdfPages(int AResolution, int APageWidth, int APageHeight, bool APdfA);
  ~TSPdfPages();
  TSPdfPages(const TSPdfPages&) = delete;
  TSPdfPages& operator=(const TSPdfPages&) = delete;

  // The painter of the next page (the first, or a new one after it), in device pixels.
  QPainter& NewPage();
  int PageCount() const { return FPageCount; }
  // Ends the document and answers its bytes as the writer made them.
  QByteArray Finish();

 private:
  QBuffer FBuffer;
  std::unique_ptr<QPdfWriter> FWriter;
  std::unique_ptr<QPainter> FPainter;
  int FPageCount = 0;
};

// The document with AInfo as its information dictionary and an unfiltered XMP packet of the
// same values (with the PDF/A-1B identification for a PDF/A document), keeping its first
// APageCount pages (the writer gives a document without pages one empty page). Empty with
// AError when the document cannot be read.
QByteArray FinishPdfDocument(const QByteArray& ADocument, const TSPdfDocumentInfo& AInfo, int APageCount,
                             QString* AError);

// The XMP packet of the information; its texts are escaped for XML.
QByteArray PdfXmpPacket(const TSPdfDocumentInfo& AInfo);
