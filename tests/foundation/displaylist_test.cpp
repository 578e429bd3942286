// The display list: a page recorded and replayed looks as the page painted directly, on an
// image of the recording's resolution and on one of another resolution, its texts stay
// texts in a PDF, and a justified paragraph keeps its width.
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>

#include "foundation/displaylist.h"

namespace ulmaro::test {
namespace {

constexpr int DisplayListDpi = 300;

QImage BlankPage(int ADpi, QSize ASize) {
  QImage image(ASize, QImage::Format_ARGB32_Premultiplied);
  image.setDotsPerMeterX(qRound(ADpi / 0.0254));
  image.setDotsPerMeterY(qRound(ADpi / 0.0254));
  image.fill(Qt::white);
  return image;
}

// Shapes, states and texts of a small page, in pixels of a 300-dpi device.
void DrawSamplePage(QPainter& APainter) {
  APainter.fillRect(QRect(10, 10, 200, 60), QColor(200, 220, 255));
  APainter.setPen(QPen(Qt::darkGreen, 3));
  APainter.drawLine(10, 100, 590, 100);
  APainter.setBrush(QBrush(Qt::red, Qt::DiagCrossPattern));
  APainter.drawEllipse(QRect(250, 10, 120, 80));
  APainter.setRenderHint(QPainter::Antialiasing);
  APainter.drawPolygon(QPolygonF({QPointF(400, 10), QPointF(580, 40), QPointF(450, 90)}));
  APainter.setRenderHint(QPainter::Antialiasing, false);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(9.5);
  font.setUnderline(true);
  APainter.setFont(font);
  APainter.setPen(Qt::black);
  APainter.drawText(QRect(10, 120, 400, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Vendite 2011 per regione"));
  APainter.save();
  APainter.setClipRect(QRect(10, 190, 120, 60));
  APainter.translate(20, 0);
  QFont bold(QStringLiteral("DejaVu Sans"));
  bold.setPixelSize(40);
  bold.setBold(true);
  APainter.setFont(bold);
  APainter.drawText(QPointF(0, 240), QStringLiteral("Lombardia e Piemonte"));
  APainter.restore();
  QImage swatch(8, 8, QImage::Format_RGB32);
  swatch.fill(Qt::blue);
  APainter.drawImage(QRect(450, 150, 64, 64), swatch);
}

int DifferentPixels(const QImage& A, const QImage& B) {
  int count = 0;
  for (int y = 0; y < A.height(); ++y)
    for (int x = 0; x < A.width(); ++x) {
      const QColor a = A.pixelColor(x, y), b = B.pixelColor(x, y);
      if (std::abs(a.red() - b.red()) > 48 || std::abs(a.green() - b.green()) > 48 || std::abs(a.blue() - b.blue()) > 48)
        ++count;
    }
  return count;
}

TEST(DisplayList, ARecordedPageReplaysAsThePagePaintedDirectly) {
  TSDisplayList list(DisplayListDpi);
  {
    QPainter recorder(&list);
    DrawSamplePage(recorder);
  }
  EXPECT_FALSE(list.IsEmpty());
  EXPECT_EQ(list.logicalDpiY(), DisplayListDpi);
  const QSize size(600, 260);
  QImage direct = BlankPage(DisplayListDpi, size);
  {
    QPainter painter(&direct);
    DrawSamplePage(painter);
  }
  struct Case {
    const char* Name;
    int Dpi;
  };
  // On an image of another resolution a font in points keeps its recorded pixel size.
  for (const Case& c : {Case{"same resolution", DisplayListDpi}, Case{"screen resolution", 96}}) {
    SCOPED_TRACE(c.Name);
    QImage replayed = BlankPage(c.Dpi, size);
    {
      QPainter painter(&replayed);
      painter.setPen(Qt::magenta);
      list.Play(painter);
      // The painter's own state is as it was.
      EXPECT_EQ(painter.pen().color(), QColor(Qt::magenta));
      EXPECT_EQ(painter.transform(), QTransform());
    }
    EXPECT_LE(DifferentPixels(direct, replayed), size.width() * size.height() / 200);
    // The clip kept the bold text within its box: nothing beyond x 130 on its line.
    EXPECT_EQ(replayed.copy(135, 200, 100, 45), BlankPage(c.Dpi, QSize(100, 45)).copy());
  }
  // Played at an offset, the page moves with the painter's transform.
  QImage moved = BlankPage(DisplayListDpi, size + QSize(50, 30));
  {
    QPainter painter(&moved);
    painter.translate(50, 30);
    list.Play(painter);
  }
  EXPECT_LE(DifferentPixels(direct, moved.copy(50, 30, size.width(), size.height())), size.width() * size.height() / 200);
}

// A painter begun again on a list records a new page: nothing of the one before remains.
TEST(DisplayList, APainterBegunAgainRecordsAnew) {
  TSDisplayList list(DisplayListDpi);
  {
    QPainter recorder(&list);
    recorder.fillRect(QRect(0, 0, 10, 10), Qt::black);
  }
  {
    QPainter recorder(&list);
    recorder.fillRect(QRect(20, 0, 10, 10), Qt::black);
  }
  QImage replayed = BlankPage(DisplayListDpi, QSize(30, 10));
  {
    QPainter painter(&replayed);
    list.Play(painter);
  }
  EXPECT_EQ(replayed.pixelColor(5, 5), QColor(Qt::white));
  EXPECT_EQ(replayed.pixelColor(25, 5), QColor(Qt::black));
}

// A justified line of a rich text is replayed at the width it was stretched to.
TEST(DisplayList, AJustifiedParagraphKeepsItsWidth) {
  const auto draw = [](QPainter& APainter) {
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setHtml(QStringLiteral("<p align=\"justify\" style=\"font-family:'DejaVu Sans'; font-size:9pt\">Le vendite "
                                    "delle regioni del nord crescono in ogni trimestre dell'anno, mentre quelle del sud "
                                    "restano ferme al livello dell'anno precedente.</p>"));
    document.setTextWidth(700);
    document.drawContents(&APainter);
  };
  TSDisplayList list(DisplayListDpi);
  {
    QPainter recorder(&list);
    draw(recorder);
  }
  const QSize size(720, 200);
  QImage direct = BlankPage(DisplayListDpi, size), replayed = BlankPage(DisplayListDpi, size);
  {
    QPainter painter(&direct);
    draw(painter);
  }
  {
    QPainter painter(&replayed);
    list.Play(painter);
  }
  EXPECT_LE(DifferentPixels(direct, replayed), size.width() * size.height() / 200);
}

// Texts replayed on a PDF stay texts that a reader extracts.
TEST(DisplayList, TextsReplayedOnAPdfStayText) {
  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
  TSDisplayList list(DisplayListDpi);
  {
    QPainter recorder(&list);
    DrawSamplePage(recorder);
  }
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("pagina.pdf"));
  {
    QPdfWriter pdf(path);
    pdf.setResolution(DisplayListDpi);
    QPainter painter(&pdf);
    list.Play(painter);
  }
  QProcess reader;
  reader.start(pdftotext, {path, QStringLiteral("-")});
  ASSERT_TRUE(reader.waitForFinished(60000));
  const QString text = QString::fromUtf8(reader.readAllStandardOutput()).simplified();
  EXPECT_TRUE(text.contains(QStringLiteral("Vendite 2011 per regione"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Lomb"))) << text.toStdString();
}

}  // namespace
}  // namespace ulmaro::test
