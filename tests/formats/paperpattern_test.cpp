// Paper patterns and merge tags: the stored form of pattern documents, filling merge
// tags, preparing patterns for a device and drawing them.
#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>

#include <algorithm>

#include "formats/mergetags.h"
#include "formats/paperpattern.h"
#include "formats/patterndocument.h"
#include "formats/printoutdevice.h"
#include "foundation/mergetagitem.h"
#include "foundation/picture.h"
#include "foundation/product.h"
#include "formatstest.h"
#include "patterntest.h"
#include "support/pdftools.h"

using namespace ulmaro::test;

namespace {

bool SameTags(const QList<TSMergeTagItem>& A, const QList<TSMergeTagItem>& B) {
  if (A.size() != B.size()) return false;
  for (int i = 0; i < A.size(); ++i)
    if (A[i].Position != B[i].Position || A[i].Tag != B[i].Tag || A[i].Text != B[i].Text || A[i].Hint != B[i].Hint)
      return false;
  return true;
}

// The visible texts of the document's merge tags, in order.
QStringList TagTexts(const QTextDocument& ADocument) {
  QStringList texts;
  for (const TSMergeTagItem& item : MergeTagItems(ADocument)) texts << item.Text;
  return texts;
}

// A device of a chosen resolution and print area, small enough to draw pages in tests.
class TestDevice : public TSPrintoutDevice {
 public:
  explicit TestDevice(int APixelsPerInch = 150) : FPixelsPerInch(APixelsPerInch) {
    FImage = MakeMeasuringImage(APixelsPerInch, APixelsPerInch);
  }
  void SetPrintArea(int ATop, int ABottom, int ALeft = 20, int AWidth = 600) {
    FPrintArea = {ABottom, ABottom - ATop, ALeft, ALeft + AWidth, ATop, AWidth};
  }
  QPaintDevice* GetHandle() const override { return &FImage; }
  int GetHorizontalMargin() const override { return 0; }
  int GetVerticalMargin() const override { return 0; }
  TPrinterOrientation GetOrientation() const override { return TPrinterOrientation::poPortrait; }
  void SetOrientation(TPrinterOrientation) override {}
  const TSStringList& GetPapers() const override { return FPapers; }
  int GetPaperSize() const override { return 9; }
  void SetPaperSize(int) override {}
  int GetPixelsPerInchX() const override { return FPixelsPerInch; }
  int GetPixelsPerInchY() const override { return FPixelsPerInch; }
  void GetPortraitPaperSizes(float& AWidth, float& AHeight) const override {
    AWidth = 210;
    AHeight = 297;
  }

 private:
  int FPixelsPerInch;
  mutable QImage FImage;
  TSStringList FPapers;
};

QByteArray PatternOf(const std::function<void(QTextCursor&)>& ABuild) {
  TSPatternDocument document;
  QTextCursor cursor(&document);
  ABuild(cursor);
  return WritePatternDocument(document);
}

// The page a prepared pattern draws, recorded for the device and played on an image.
QImage RenderPattern(const TSPaperPattern& APattern, const TSPrintoutDevice& ADevice,
                     const TSMergeTagStringProvider& AProvider) {
  const auto metafile = ADevice.CreateMetafile();
  {
    const auto canvas = ADevice.CreateMetafileCanvas(*metafile);
    APattern.Draw(*canvas, AProvider);
  }
  QImage page = MakeMeasuringImage(ADevice.GetPixelsPerInchX(), ADevice.GetPixelsPerInchY())
                    .scaled(APattern.PrintArea.Right + 10, APattern.PrintArea.Bottom + 10);
  page.fill(Qt::white);
  QPainter painter(&page);
  metafile->Play(painter);
  return page;
}

// The bounding box of what is not white.
QRect InkBox(const QImage& AImage) {
  QRect box;
  for (int y = 0; y < AImage.height(); ++y)
    for (int x = 0; x < AImage.width(); ++x)
      if (AImage.pixel(x, y) != qRgb(255, 255, 255)) box |= QRect(x, y, 1, 1);
  return box;
}

// The page a prepared pattern draws, recorded for the device and played on a PDF of the
// device's resolution, read back in pixels by poppler; a null image without pdftoppm.
QImage RenderPatternPdf(const TSPaperPattern& APattern, const TSPrintoutDevice& ADevice,
                        const TSMergeTagStringProvider& AProvider) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) return {};
  const auto metafile = ADevice.CreateMetafile();
  {
    const auto canvas = ADevice.CreateMetafileCanvas(*metafile);
    APattern.Draw(*canvas, AProvider);
  }
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("pattern.pdf"));
  const int ppi = ADevice.GetPixelsPerInchX();
  {
    QPdfWriter writer(path);
    writer.setResolution(ppi);
    writer.setPageSize(QPageSize(QSizeF(APattern.PrintArea.Right + 10, APattern.PrintArea.Bottom + 10) * 72.0 / ppi,
                                 QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    QPainter painter(&writer);
    metafile->Play(painter);
  }
  PdfToolOutput(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(ppi), QStringLiteral("-png"),
                                             QStringLiteral("-singlefile"), path, folder.filePath(QStringLiteral("page"))});
  return QImage(folder.filePath(QStringLiteral("page.png"))).convertToFormat(QImage::Format_RGB32);
}

// The bounding box of what is darker than a light grey (a rasteriser's faint edges aside).
QRect DarkInkBox(const QImage& AImage) {
  QRect box;
  for (int y = 0; y < AImage.height(); ++y)
    for (int x = 0; x < AImage.width(); ++x)
      if (qGray(AImage.pixel(x, y)) < 192) box |= QRect(x, y, 1, 1);
  return box;
}

// Pixels of a colour that is no grey: the text of a pattern in the default colour draws
// only greys, whatever the smoothing of its edges.
int ColouredPixels(const QImage& AImage) {
  int count = 0;
  for (int y = 0; y < AImage.height(); ++y)
    for (int x = 0; x < AImage.width(); ++x) {
      const QColor c = AImage.pixelColor(x, y);
      if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 24) ++count;
    }
  return count;
}

}  // namespace

TEST(PatternDocuments, ARoundTripKeepsStructureFormatsImagesAndMergeTags) {
  TSPatternDocument original;
  BuildRichPattern(original);
  const QByteArray image = WritePatternDocument(original);
  TSPatternDocument read;
  ASSERT_TRUE(ReadPatternDocument(image, read));
  EXPECT_EQ(read.toHtml().toStdString(), original.toHtml().toStdString());
  EXPECT_TRUE(SameTags(MergeTagItems(read), MergeTagItems(original)));
  EXPECT_EQ(TagTexts(read),
            (QStringList{"[&Titolo]", "[&Numero di pagina]", "[&Utente]", "[&Data]", "[]"}));
  EXPECT_EQ(MergeTagItems(read).last().Hint, "=Datamart.Description");
  // Writing what was read gives the same image.
  EXPECT_EQ(WritePatternDocument(read), image);
  const QImage logo = read.resource(QTextDocument::ImageResource, QUrl("logo")).value<QImage>();
  EXPECT_EQ(logo.size(), QSize(8, 4));
  EXPECT_EQ(logo.pixel(0, 0), QColor(Qt::red).rgb());
  // HTML, the platform's own form, loses the tags: the reason for a form of our own.
  QTextDocument html;
  html.setHtml(original.toHtml());
  EXPECT_TRUE(MergeTagItems(html).isEmpty());
  // An empty image is an empty document.
  EXPECT_TRUE(ReadPatternDocument({}, read));
  EXPECT_TRUE(read.isEmpty());
}

// A pattern is read into a document that is already laid out, as an editor's or a
// printout's is: laid down cell by cell, a large table would make the whole document be
// laid out again after every cell, merge and block. It is laid out once, complete.
TEST(PatternDocuments, ReadingLaysTheDocumentOutOnceWhenComplete) {
  // How many times reading AImage makes the document's layout follow an edit.
  const auto layoutsOf = [](const QByteArray& AImage, QTextDocument& ARead) {
    ARead.setTextWidth(400);
    ARead.documentLayout()->documentSize();
    int layouts = 0;
    const auto counter = QObject::connect(&ARead, &QTextDocument::contentsChange, [&layouts] { ++layouts; });
    EXPECT_TRUE(ReadPatternDocument(AImage, ARead));
    QObject::disconnect(counter);
    return layouts;
  };
  TSPatternDocument line;
  const int once = layoutsOf(PatternOf([](QTextCursor& ACursor) { ACursor.insertText("Tabella", TextFormat()); }), line);

  TSPatternDocument source;
  QTextCursor cursor(&source);
  cursor.beginEditBlock();
  cursor.insertText(QStringLiteral("Tabella"), TextFormat());
  QTextTable* table = cursor.insertTable(12, 8);
  for (int row = 0; row < 12; ++row)
    for (int column = 0; column < 8; ++column)
      table->cellAt(row, column).firstCursorPosition().insertText(QString::number(row * 8 + column), TextFormat());
  table->mergeCells(2, 2, 2, 3);
  cursor.endEditBlock();
  const QByteArray image = WritePatternDocument(source);
  TSPatternDocument read;
  EXPECT_EQ(layoutsOf(image, read), once);
  EXPECT_EQ(read.toPlainText(), source.toPlainText());
  EXPECT_EQ(WritePatternDocument(read), image);
}

TEST(PatternDocuments, NothingIsLoadedFromOutsideTheDocument) {
  QTemporaryDir folder;
  const QString path = folder.filePath("outside.png");
  QImage outside(4, 4, QImage::Format_ARGB32);
  outside.fill(Qt::blue);
  ASSERT_TRUE(outside.save(path));
  // A stored pattern whose image names a file instead of an image it holds.
  TSTagFile701 file;
  file.AppendFileTag(13);
  file.AddInteger(-1);
  file.AddInteger(0);
  file.AddInteger(0);
  for (const QString& name : {path, QUrl::fromLocalFile(path).toString()}) {
    file.AppendFileTag(14);
    file.AddString(QString(QChar::ObjectReplacementCharacter));
    file.AddInteger(2);
    file.AddInteger(QTextFormat::ObjectType);
    file.AddInteger(2);  // an integer
    file.AddInteger(QTextFormat::ImageObject);
    file.AddInteger(QTextFormat::ImageName);
    file.AddInteger(4);  // a string
    file.AddString(name);
  }
  file.AppendFileTag(EndFileTag);
  TSPatternDocument read;
  ASSERT_TRUE(ReadPatternDocument(file.Image(), read));
  // Laid out and drawn, it still holds nothing from the file.
  read.documentLayout()->documentSize();
  QImage page(100, 100, QImage::Format_ARGB32);
  QPainter painter(&page);
  read.drawContents(&painter);
  EXPECT_TRUE(read.resource(QTextDocument::ImageResource, QUrl(path)).isNull());
  EXPECT_TRUE(read.resource(QTextDocument::ImageResource, QUrl::fromLocalFile(path)).isNull());
}

TEST(PatternDocuments, DamagedOrHostileImagesLeaveAnEmptyDocument) {
  const QByteArray good = PatternOf([](QTextCursor& ACursor) { ACursor.insertText("testo"); });
  // Records a hostile file could hold, each after a valid start.
  const std::function<void(TSTagFile701&)> cases[] = {
      [](TSTagFile701& F) {  // a picture of a class outside the allow-list
        F.AppendFileTag(11);
        F.AddString(u"x");
        F.AddAnsiString(u"TMetafile");
        F.AddStream("bytes");
      },
      [](TSTagFile701& F) {  // a table beyond the cell limit
        F.AppendFileTag(15);
        F.AddInteger(1000);
        F.AddInteger(1000);
        F.AddInteger(0);
      },
      [](TSTagFile701& F) {  // tables nested beyond the limit
        for (int i = 0; i <= MaxPatternNesting; ++i) {
          F.AppendFileTag(15);
          F.AddInteger(1);
          F.AddInteger(1);
          F.AddInteger(0);
          F.AppendFileTag(16);
          for (int k = 0; k < 4; ++k) F.AddInteger(k < 2 ? 0 : 1);
          F.AddInteger(0);
        }
      },
      [](TSTagFile701& F) {  // a property count beyond the record
        F.AppendFileTag(13);
        F.AddInteger(-1);
        F.AddInteger(1000000);
      },
      [](TSTagFile701& F) {  // a property of an unknown value type
        F.AppendFileTag(14);
        F.AddString(u"t");
        F.AddInteger(1);
        F.AddInteger(QTextFormat::FontPointSize);
        F.AddInteger(99);
      },
      [](TSTagFile701& F) {  // a cell outside its table, and content between cells
        F.AppendFileTag(15);
        F.AddInteger(1);
        F.AddInteger(1);
        F.AddInteger(0);
        F.AppendFileTag(16);
        for (int v : {0, 1, 1, 1}) F.AddInteger(v);
        F.AddInteger(0);
      },
      [](TSTagFile701& F) {
        F.AppendFileTag(17);
      },
  };
  int index = 0;
  for (const auto& addRecords : cases) {
    SCOPED_TRACE(index++);
    TSTagFile701 file;
    file.AppendFileTag(13);
    file.AddInteger(-1);
    file.AddInteger(0);
    file.AddInteger(0);
    addRecords(file);
    file.AppendFileTag(EndFileTag);
    TSPatternDocument read;
    ASSERT_TRUE(ReadPatternDocument(good, read));
    EXPECT_FALSE(ReadPatternDocument(file.Image(), read));
    EXPECT_TRUE(read.isEmpty());
  }
  // Cut short anywhere, the image never crashes the reader.
  for (qsizetype n = 0; n < good.size(); ++n) {
    TSPatternDocument read;
    ReadPatternDocument(QByteArrayView(good).first(n), read);
  }
  // Sizes out of bounds are brought within them.
  const QByteArray huge = PatternOf([](QTextCursor& ACursor) {
    QTextCharFormat format;
    format.setFontPointSize(50000);
    ACursor.insertText("grande", format);
  });
  TSPatternDocument read;
  ASSERT_TRUE(ReadPatternDocument(huge, read));
  EXPECT_LE(read.begin().begin().fragment().charFormat().fontPointSize(), 1000);
}

TEST(MergeTags, ANewProviderFillsTheInitialTextsAndLaterFillsOnlyPageNumbers) {
  TSPatternDocument document;
  BuildRichPattern(document);
  QTextCursor cursor(&document);
  cursor.movePosition(QTextCursor::End);
  // A tag of a name no kind has keeps its text.
  cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                    MakeMergeTagFormat(TextFormat(), "[&Altro]", "mtkSomethingElse"));
  TSMergeTagStringProvider provider;
  provider.FillRVData(document, true);
  // Tags in a table cell and in a table nested in a cell are filled; a script tag without
  // a datamart keeps its text.
  EXPECT_EQ(TagTexts(document), (QStringList{"Titolo", "1", "Utente", "Data", "[]", "[&Altro]"}));

  provider.TagString(TSMergeTagKind::mtkTitle) = "Vendite";
  provider.SetPageTagString(TSMergeTagKind::mtkPageNumber, 1234);
  const QChar separator = provider.FormatSettings().ThousandSeparator;
  provider.FillRVData(document, false);
  EXPECT_EQ(TagTexts(document),
            (QStringList{"Titolo", QString("1") + separator + "234", "Utente", "Data", "[]", "[&Altro]"}));
  provider.FillRVData(document, true);
  EXPECT_EQ(TagTexts(document).first(), "Vendite");

  TFormatSettings italian = GetLocaleFormatSettings(1040);
  ASSERT_EQ(italian.ThousandSeparator, u'.');
  EXPECT_EQ(MergeTagKindCaption(TSMergeTagKind::mtkPageCount), "Numero di pagine");
  EXPECT_EQ(MergeTagKindVisibleText(TSMergeTagKind::mtkFilePath), "[&Percorso file]");
  provider.Clear();
  EXPECT_TRUE(provider.TagString(TSMergeTagKind::mtkDate).isEmpty());
  EXPECT_EQ(provider.Datamart, nullptr);
}

TEST(MergeTags, PageNumbersAreSeparatedByTheThousandsSeparator) {
  TSProduct product;
  product.FormatSettings = GetLocaleFormatSettings(1040);
  InstallProduct(&product);
  TSMergeTagStringProvider provider;
  provider.SetPageTagString(TSMergeTagKind::mtkPageCount, 1234);
  const QString text = provider.TagString(TSMergeTagKind::mtkPageCount);
  InstallProduct(nullptr);
  EXPECT_EQ(text, QString("1") + UserFormatSettings().ThousandSeparator + "234");
}

TEST(PaperPatterns, PatternsArePlacedAtTheTopTheBottomOrCentred) {
  TestDevice device;
  device.SetPrintArea(100, 3000);
  TSMergeTagStringProvider provider;
  TSHeaderPattern header;
  header.DataStream = PatternOf([](QTextCursor& ACursor) { ACursor.insertText("Intestazione", TextFormat()); });
  header.Prepare(device, provider);
  ASSERT_TRUE(header.IsPrepared());
  EXPECT_GT(header.PrintArea.Height, 1);
  EXPECT_EQ(header.PrintArea.Top, 100);
  EXPECT_EQ(header.PrintArea.Bottom, 100 + header.PrintArea.Height);
  EXPECT_EQ(header.PrintArea.Left, 20);
  EXPECT_EQ(header.PrintArea.Width, 600);
  // Preparing again changes nothing, even on another device.
  const TSPrintArea area = header.PrintArea;
  TestDevice other;
  other.SetPrintArea(5, 50);
  header.Prepare(other, provider);
  EXPECT_EQ(header.PrintArea, area);
  header.Unprepare();
  EXPECT_FALSE(header.IsPrepared());
  EXPECT_EQ(header.ReportHelper(), nullptr);
  header.Unprepare();

  TSFooterPattern footer;
  footer.DataStream = header.DataStream;
  footer.Prepare(device, provider);
  EXPECT_EQ(footer.PrintArea.Bottom, 3000);
  EXPECT_EQ(footer.PrintArea.Top, 3000 - footer.PrintArea.Height);

  // A body of one line exactly 100 pixels high is 101 high once prepared (fixed line
  // heights count in screen pixels, which this device has).
  TestDevice screen(96);
  screen.SetPrintArea(100, 3000);
  TSBodyPattern body;
  body.DataStream = PatternOf([](QTextCursor& ACursor) {
    QTextBlockFormat format;
    format.setLineHeight(100, QTextBlockFormat::FixedHeight);
    ACursor.setBlockFormat(format);
    ACursor.insertText("corpo", TextFormat());
  });
  body.Prepare(screen, provider, 200, 1000);
  ASSERT_EQ(body.PrintArea.Height, 101);
  EXPECT_EQ(body.PrintArea.Top, 550);  // Round(549.5), halves to even
  EXPECT_EQ(body.PrintArea.Bottom, 651);
  body.Unprepare();
  body.Prepare(screen, provider, 200, 1001);
  EXPECT_EQ(body.PrintArea.Top, 550);
  body.Unprepare();
  body.Prepare(screen, provider, 200, 1003);
  EXPECT_EQ(body.PrintArea.Top, 551);  // Round(551.0)
}

TEST(PaperPatterns, MergeTagsPlacedInAPatternAreSavedLoadedAndDrawn) {
  TestDevice device;
  device.SetPrintArea(40, 1500);
  TSHeaderPattern tagged;
  tagged.DataStream = PatternOf([](QTextCursor& ACursor) { InsertTag(ACursor, TSMergeTagKind::mtkTitle); });
  // Through a style's records, as a file keeps it.
  const auto stored = RoundTrip(tagged);
  TSHeaderPattern plain;
  plain.DataStream = PatternOf([](QTextCursor& ACursor) { ACursor.insertText("Vendite", TextFormat()); });

  TSMergeTagStringProvider provider;
  provider.TagString(TSMergeTagKind::mtkTitle) = "Vendite";
  stored->Prepare(device, provider);
  plain.Prepare(device, provider);
  EXPECT_EQ(TagTexts(*stored->ReportHelper()), QStringList{"Vendite"});
  const QRect taggedInk = InkBox(RenderPattern(*stored, device, provider));
  const QRect plainInk = InkBox(RenderPattern(plain, device, provider));
  ASSERT_FALSE(taggedInk.isEmpty());
  // The filled tag draws as the same text would, at the pattern's place.
  EXPECT_NEAR(taggedInk.left(), plainInk.left(), 2);
  EXPECT_NEAR(taggedInk.width(), plainInk.width(), 3);
  EXPECT_NEAR(taggedInk.height(), plainInk.height(), 3);
  EXPECT_GE(taggedInk.top(), 40);
  EXPECT_GE(taggedInk.left(), 20);

  // Later pages change only page numbers: a new title after preparation is not drawn.
  provider.TagString(TSMergeTagKind::mtkTitle) = "V";
  EXPECT_EQ(InkBox(RenderPattern(*stored, device, provider)), taggedInk);
}

// A page's header whose one line is the title field, "Vendite e budget", prepared for a
// printer and drawn as the preview draws it (the printer's pixels scaled onto the screen's)
// and on the printer's PDF: the field stands on the baseline of its text, its line is as
// tall as the line of the same text, and the band of the header keeps the tail of the "g".
TEST(PaperPatterns, ALineOfAFieldAloneIsAsTallAsItsTextAndKeepsItsDescenders) {
  TSMergeTagStringProvider provider;
  provider.TagString(TSMergeTagKind::mtkTitle) = QStringLiteral("Vendite e budget");
  TestDevice printer(300);
  printer.SetPrintArea(20, 3000, 20, 1500);
  TSHeaderPattern field, text;
  field.DataStream = PatternOf([](QTextCursor& ACursor) { InsertTag(ACursor, TSMergeTagKind::mtkTitle); });
  text.DataStream =
      PatternOf([](QTextCursor& ACursor) { ACursor.insertText(QStringLiteral("Vendite e budget"), TextFormat()); });
  field.Prepare(printer, provider);
  text.Prepare(printer, provider);
  const QTextLine fieldLine = field.ReportHelper()->begin().layout()->lineAt(0);
  const QTextLine textLine = text.ReportHelper()->begin().layout()->lineAt(0);
  ASSERT_TRUE(fieldLine.isValid());
  ASSERT_TRUE(textLine.isValid());
  EXPECT_NEAR(fieldLine.ascent(), textLine.ascent(), 0.5);
  EXPECT_NEAR(fieldLine.descent(), textLine.descent(), 0.5);
  EXPECT_NEAR(fieldLine.height(), textLine.height(), 0.5);
  EXPECT_EQ(field.PrintArea.Height, text.PrintArea.Height);

  // The preview: the printer's page played on a screen of 96 pixels an inch.
  const auto preview = [&](const TSPaperPattern& APattern) {
    const auto metafile = printer.CreateMetafile();
    {
      const auto canvas = printer.CreateMetafileCanvas(*metafile);
      APattern.Draw(*canvas, provider);
    }
    const double scale = 96.0 / 300;
    QImage page = MakeMeasuringImage(96, 96).scaled(int((APattern.PrintArea.Right + 10) * scale),
                                                     int((APattern.PrintArea.Bottom + 10) * scale));
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.scale(scale, scale);
    metafile->Play(painter);
    return page;
  };
  const QRect fieldShown = DarkInkBox(preview(field)), textShown = DarkInkBox(preview(text));
  ASSERT_FALSE(textShown.isEmpty());
  EXPECT_NEAR(fieldShown.top(), textShown.top(), 1);
  EXPECT_NEAR(fieldShown.bottom(), textShown.bottom(), 1) << "the preview cuts the descenders";

  const QImage fieldPdf = RenderPatternPdf(field, printer, provider);
  if (fieldPdf.isNull()) {
    if (qEnvironmentVariable("CI") == u"true") FAIL() << "pdftoppm is missing";
    GTEST_SKIP() << "pdftoppm is not installed";
  }
  const QRect fieldPrinted = DarkInkBox(fieldPdf), textPrinted = DarkInkBox(RenderPatternPdf(text, printer, provider));
  ASSERT_FALSE(textPrinted.isEmpty());
  EXPECT_NEAR(fieldPrinted.top(), textPrinted.top(), 2);
  EXPECT_NEAR(fieldPrinted.bottom(), textPrinted.bottom(), 2) << "the PDF cuts the descenders";
}

// Fields of a pattern made in an earlier editor carry the editor's mark (white on the
// selection's blue) stored as their colours: they print like the text around them. A
// pattern written now keeps the colours a field was given.
TEST(PaperPatterns, FieldsStoredWithTheEditorsMarkPrintLikeTheirText) {
  const QColor selection(48, 140, 198);
  // The older form: a text and the title field, no record of fields in their own colours.
  TSTagFile701 file;
  file.AppendFileTag(13);
  file.AddInteger(-1);
  file.AddInteger(0);
  file.AddInteger(0);
  file.AppendFileTag(14);
  file.AddString(u"Titolo: ");
  file.AddInteger(0);
  file.AppendFileTag(14);
  file.AddString(QString(QChar::ObjectReplacementCharacter));
  file.AddInteger(6);
  file.AddInteger(QTextFormat::ObjectType);
  file.AddInteger(2);  // an integer
  file.AddInteger(MergeTagObjectType);
  file.AddInteger(MergeTagTagProperty);
  file.AddInteger(4);  // a string
  file.AddString(u"mtkTitle");
  file.AddInteger(MergeTagTextProperty);
  file.AddInteger(4);
  file.AddString(u"[&Titolo]");
  file.AddInteger(QTextFormat::FontPointSize);
  file.AddInteger(3);  // a double
  file.AddDouble(10);
  for (const auto& [id, colour] : {std::pair(int(QTextFormat::BackgroundBrush), selection),
                                   std::pair(int(QTextFormat::ForegroundBrush), QColor(Qt::white))}) {
    file.AddInteger(id);
    file.AddInteger(7);  // a brush
    file.AddInteger(Qt::SolidPattern);
    file.AddInteger(qint32(colour.rgba()));
  }
  file.AppendFileTag(EndFileTag);

  TestDevice device;
  device.SetPrintArea(20, 3000, 20, 1200);
  TSMergeTagStringProvider provider;
  provider.TagString(TSMergeTagKind::mtkTitle) = QStringLiteral("Vendite");
  TSHeaderPattern older;
  older.DataStream = file.Image();
  older.Prepare(device, provider);
  ASSERT_EQ(TagTexts(*older.ReportHelper()), QStringList{"Vendite"});
  const QImage page = RenderPattern(older, device, provider);
  EXPECT_EQ(ColouredPixels(page), 0) << "the field prints on the selection's blue";
  // The field's text is drawn, dark on the paper.
  const QRect ink = DarkInkBox(page);
  ASSERT_FALSE(ink.isEmpty());
  TSHeaderPattern label;
  label.DataStream = PatternOf([](QTextCursor& ACursor) { ACursor.insertText(QStringLiteral("Titolo: "), TextFormat()); });
  label.Prepare(device, provider);
  EXPECT_GT(ink.right(), DarkInkBox(RenderPattern(label, device, provider)).right() + 20);

  // Written now, a field keeps the background it was given.
  TSHeaderPattern coloured;
  coloured.DataStream = PatternOf([](QTextCursor& ACursor) {
    QTextCharFormat yellow = TextFormat();
    yellow.setBackground(QColor(Qt::yellow));
    ACursor.insertText(QString(QChar::ObjectReplacementCharacter),
                       MakeMergeTagFormat(yellow, MergeTagKindVisibleText(TSMergeTagKind::mtkTitle),
                                          EnumName(TSMergeTagKind::mtkTitle)));
  });
  TSPatternDocument read;
  ASSERT_TRUE(ReadPatternDocument(coloured.DataStream, read));
  QTextCursor at(&read);
  at.setPosition(1);
  EXPECT_EQ(at.charFormat().background().color(), QColor(Qt::yellow));
}

// A pattern's text and the text of its merge tags, recorded as a page is and played on a
// PDF, read back by pdftotext with their own letters: a ligature ("ﬀ" for "ff") would
// leave words that a search of the file does not find.
TEST(PaperPatterns, TextsAndMergeTagsReachAPdfWithoutLigatures) {
  SKIP_WITHOUT_PDF_TOOLS();
  TestDevice device(300);
  device.SetPrintArea(40, 3000, 20, 2000);
  TSHeaderPattern header;
  header.DataStream = PatternOf([](QTextCursor& ACursor) {
    ACursor.insertText(QString::fromUtf8("Caffè efficace "), TextFormat());
    InsertTag(ACursor, TSMergeTagKind::mtkTitle);
  });
  TSMergeTagStringProvider provider;
  provider.TagString(TSMergeTagKind::mtkTitle) = QStringLiteral("fluffy soffice");
  header.Prepare(device, provider);
  ASSERT_TRUE(header.IsPrepared());
  const auto metafile = device.CreateMetafile();
  {
    const auto canvas = device.CreateMetafileCanvas(*metafile);
    header.Draw(*canvas, provider);
  }
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("pattern.pdf"));
  {
    QPdfWriter writer(path);
    writer.setResolution(300);
    QPainter painter(&writer);
    metafile->Play(painter);
  }
  const QStringList words = PdfToolOutput(QStringLiteral("pdftotext"), {path, QStringLiteral("-")})
                                .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  EXPECT_EQ(words.join(u' ').toStdString(), "Caffè efficace fluffy soffice");
}
