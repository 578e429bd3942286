// PDF documents of printed pages and their finishing through libqpdf.
#include "export/pdfdocument.h"

#include <QPainter>
#include <QTimeZone>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>

namespace {

// Makes a PDF in two stages. TSPdfPages paints pages through a QPdfWriter into a memory buffer;
// FinishPdfDocument parses those bytes with libqpdf, cuts surplus pages, replaces the information
// dictionary and the metadata, and writes the document anew. The calls go in the order NewPage for
// each page, then Finish, after which the object has no writer left to paint on. The helpers put
// one TSPdfDocumentInfo into two forms, PDF strings for the dictionary and escaped XML for the
// packet.
QByteArray PdfXmlText(const QString& AText) { return AText.toHtmlEscaped().toUtf8(); }

// A text string in UTF-16BE behind its byte order mark, as readers take any text.
QPDFObjectHandle PdfUnicodeString(const QString& AText) {
  std::string bytes("\xFE\xFF");
  bytes.reserve(std::size_t(2 + AText.size() * 2));
  for (const QChar c : AText) {
    // The high byte goes first: "Ab" becomes FE FF 00 41 00 62. Characters beyond 16 bits are
    // already surrogate pairs in a QString, which UTF-16BE takes as they are.
    bytes.push_back(char(c.unicode() >> 8));
    bytes.push_back(char(c.unicode() & 0xFF));
  }
  return QPDFObjectHandle::newString(bytes);
}

// The zone of a date: "Z", or the offset with ASeparator between hours and minutes.
QString PdfDateZone(const QDateTime& ADate, const QString& AFormat) {
  const int offset = ADate.offsetFromUtc() / 60;
  if (offset == 0) return QStringLiteral("Z");
  // The sign is written apart from the magnitudes, since hours alone would lose it for an offset
  // of -30 minutes. An offset of -12600 seconds is -210 minutes and gives -, 03 and 30.
  return AFormat.arg(offset < 0 ? u'-' : u'+')
      .arg(qAbs(offset) / 60, 2, 10, QChar(u'0'))
      .arg(qAbs(offset) % 60, 2, 10, QChar(u'0'));
}

// The date as the information dictionary writes it: D:YYYYMMDDHHmmSS+HH'mm'.
std::string PdfInfoDate(const QDateTime& ADate) {
  return (QStringLiteral("D:") + ADate.toString(QStringLiteral("yyyyMMddHHmmss")) +
          PdfDateZone(ADate, QStringLiteral("%1%2'%3'")))
      .toStdString();
}

// The same date as XMP writes it.
QByteArray PdfXmpDate(const QDateTime& ADate) {
  return (ADate.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + PdfDateZone(ADate, QStringLiteral("%1%2:%3")))
      .toUtf8();
}

}  // namespace

TSPdfPages::TSPdfPages(int AResolution, int APageWidth, int APageHeight, bool APdfA) {
  // The writer keeps a pointer to this buffer, so FBuffer is declared before it and destroyed
  // after it.
  FBuffer.open(QIODevice::WriteOnly);
  FWriter = std::make_unique<QPdfWriter>(&FBuffer);
  FWriter->setResolution(AResolution);
  if (APdfA) FWriter->setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
  // The page is the paper itself: the printout places everything within it.
  const QSizeF points(APageWidth * 72.0 / AResolution, APageHeight * 72.0 / AResolution);
  // 4960 pixels at 600 dpi are 595.2 points. ExactMatch keeps that size instead of snapping it to
  // a nearby standard one such as A4.
  FWriter->setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch));
  FWriter->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

TSPdfPages::~TSPdfPages() {
  // Reached with a live painter when the pages are abandoned before Finish; the painter has to end
  // while its writer still exists.
  if (FPainter && FPainter->isActive()) FPainter->end();
}

QPainter& TSPdfPages::NewPage() {
  // Starting the painter already opens the first page, so newPage is called only from the second
  // on; otherwise the document would begin with a blank page.
  if (!FPainter) {
    FPainter = std::make_unique<QPainter>(FWriter.get());
  } else {
    FWriter->newPage();
  }
  ++FPageCount;
  return *FPainter;
}

QByteArray TSPdfPages::Finish() {
  // A document without pages still gets its one empty page from the writer; the caller
  // knows it has none.
  if (!FPainter) FPainter = std::make_unique<QPainter>(FWriter.get());
  // Ending the painter writes the rest of the document into the buffer, so the bytes are complete
  // only after it. The painter goes before the writer it paints on.
  FPainter->end();
  FPainter.reset();
  FWriter.reset();
  return FBuffer.data();
}

QByteArray PdfXmpPacket(const TSPdfDocumentInfo& AInfo) {
  const QDateTime date = AInfo.Created;
  QByteArray xmp;
  xmp += "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
         "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
         "<dc:format>application/pdf</dc:format>\n";
  xmp += "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + PdfXmlText(AInfo.Title) +
         "</rdf:li></rdf:Alt></dc:title>\n";
  // Author, subject and keywords are left out when empty, while title, producer and creator tool
  // are always written.
  if (!AInfo.Author.isEmpty())
    xmp += "<dc:creator><rdf:Seq><rdf:li>" + PdfXmlText(AInfo.Author) + "</rdf:li></rdf:Seq></dc:creator>\n";
  if (!AInfo.Subject.isEmpty())
    xmp += "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" + PdfXmlText(AInfo.Subject) +
           "</rdf:li></rdf:Alt></dc:description>\n";
  xmp += "</rdf:Description>\n"
         "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n";
  xmp += "<pdf:Producer>" + PdfXmlText(AInfo.Producer) + "</pdf:Producer>\n";
  if (!AInfo.Keywords.isEmpty()) xmp += "<pdf:Keywords>" + PdfXmlText(AInfo.Keywords) + "</pdf:Keywords>\n";
  xmp += "</rdf:Description>\n"
         "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n";
  xmp += "<xmp:CreatorTool>" + PdfXmlText(AInfo.Creator) + "</xmp:CreatorTool>\n";
  xmp += "<xmp:CreateDate>" + PdfXmpDate(date) + "</xmp:CreateDate>\n";
  xmp += "<xmp:ModifyDate>" + PdfXmpDate(date) + "</xmp:ModifyDate>\n";
  xmp += "</rdf:Description>\n";
  // This only declares the conformance; the pages must have been made with APdfA set as well.
  if (AInfo.PdfA)
    xmp += "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
           "<pdfaid:part>1</pdfaid:part>\n<pdfaid:conformance>B</pdfaid:conformance>\n"
           "</rdf:Description>\n";
  xmp += "</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
  return xmp;
}

QByteArray FinishPdfDocument(const QByteArray& ADocument, const TSPdfDocumentInfo& AInfo, int APageCount,
                             QString* AError) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    // libqpdf reads from these bytes without copying them, so ADocument must stay unchanged while
    // pdf lives. The name serves only its messages.
    pdf.processMemoryFile("report.pdf", ADocument.constData(), std::size_t(ADocument.size()));
    QPDFPageDocumentHelper pages(pdf);
    const std::vector<QPDFPageObjectHelper> all = pages.getAllPages();
    // Starts at the first surplus page: with a count of 0 the writer's one empty page goes, with 3
    // of 3 pages none does. A negative count is taken as 0.
    for (std::size_t i = std::size_t(qMax(APageCount, 0)); i < all.size(); ++i) pages.removePage(all[i]);

    QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
    const auto text = [&info](const char* AKey, const QString& AValue) {
      if (!AValue.isEmpty()) info.replaceKey(AKey, PdfUnicodeString(AValue));
    };
    text("/Title", AInfo.Title);
    text("/Author", AInfo.Author);
    text("/Subject", AInfo.Subject);
    text("/Keywords", AInfo.Keywords);
    text("/Creator", AInfo.Creator);
    text("/Producer", AInfo.Producer);
    info.replaceKey("/CreationDate", QPDFObjectHandle::newString(PdfInfoDate(AInfo.Created)));
    info.replaceKey("/ModDate", QPDFObjectHandle::newString(PdfInfoDate(AInfo.Created)));
    // The whole dictionary is replaced, so no entry of the writer's own survives beside these.
    pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(info));

    const QByteArray xmp = PdfXmpPacket(AInfo);
    QPDFObjectHandle metadata = pdf.newStream(std::string(xmp.constData(), std::size_t(xmp.size())));
    metadata.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
    metadata.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
    // Takes the place of any packet the writer made, which would state other values than the
    // dictionary.
    pdf.getRoot().replaceKey("/Metadata", metadata);

    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    // The packet stays readable as it is, and the pages' streams stay as the writer made
    // them; PDF/A-1 allows no object streams.
    writer.setCompressStreams(false);
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setObjectStreamMode(qpdf_o_disable);
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    // Copies the bytes, because the buffer is freed on return.
    return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
  } catch (const std::exception& exception) {
    // Failures to parse and to write both end here; the empty result is the sign of failure, and
    // AError may be null.
    if (AError) *AError = QString::fromLocal8Bit(exception.what());
    return {};
  }
}
