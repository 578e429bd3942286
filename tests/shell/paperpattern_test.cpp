// Paper patterns in the settings dialogs: the page geometry of print-area settings on a
// rich-text control and a ruler, the preview picture with its page edges and zoom steps,
// and the pattern editor (caption, field buttons, script fields, the table-size picker,
// font boxes, pattern files), with patterns read back through the pattern-document reader.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "formats/builtinstyles.h"
#include "formats/mergetags.h"
#include "formats/paperstyle.h"
#include "formats/paperpattern.h"
#include "formats/patterndocument.h"
#include "formats/printerdevice.h"
#include "formats/printoutdevice.h"
#include "formats/printprefs.h"
#include "foundation/mergetagitem.h"
#include "gui/barmanager.h"
#include "gui/fontcombobox.h"
#include "gui/richview.h"
#include "gui/richviewactions.h"
#include "gui/smalldialogs.h"
#include "gui/tablesizeframe.h"
#include "shell/customform.h"
#include "shell/formlaunchers.h"
#include "shell/paperpatterneditor.h"
#include "scripting/scripter.h"
#include "scripting/scriptobjects.h"
#include "shell/paperpatternframe.h"
#include "shell/printarea.h"
#include "support/barfaults.h"
#include "support/referenceimage.h"
#include "support/scriptedui.h"
#include "support/windowsystem.h"

namespace ulmaro::test {
namespace {

int Pixels(double AMillimetres, int APixelsPerInch) { return int(std::lround(AMillimetres * APixelsPerInch / 25.4)); }

// Settings on the virtual device's A4 paper, every margin different.
void PrepareAreaPrefs(TSPrintAreaPrefs& APrefs) {
  // The virtual device frees the expected sizes from whatever printer the machine has.
  APrefs.Options.Include(TSPrintAreaPrefsOption::ppoUseVirtualDevice);
  APrefs.LeftMargin = 10;
  APrefs.RightMargin = 20;
  APrefs.TopMargin = 15;
  APrefs.BottomMargin = 12;
  APrefs.HeaderMargin = 7;
  APrefs.FooterMargin = 8;
  // The device is global, so the paper set here stays for later tests too. A4 measures 210 by 297
  // mm, the figures the expected widths and lengths start from.
  GlobalVirtualDevice().SetPaperSize(PaperSizeA4);
}

// A pattern document: a line of text with a page-number, a title and a script tag.
QByteArray SamplePatternImage() {
  // The tests rely on the order of the four fields: 0 is the page number, 1 the page count, 2 the
  // title and 3 the script. They also rely on the text beginning with "Pagina ". A field added
  // before the end would shift the indexes they use.
  TSPatternDocument document;
  QTextCursor cursor(&document);
  cursor.insertText(QStringLiteral("Pagina "));
  // A field takes exactly one character of the document, the object replacement character; its
  // shown text, its kind's name and its hint live in the character format. That is why other tests
  // select a field by going from its position to the next one.
  auto tag = [&](TSMergeTagKind AKind, const QString& AText, const QString& AHint = {}) {
    cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                      MakeMergeTagFormat(QTextCharFormat(), AText, EnumName(AKind), AHint));
  };
  tag(TSMergeTagKind::mtkPageNumber, QStringLiteral("[&Numero di pagina]"));
  cursor.insertText(QStringLiteral(" di "));
  tag(TSMergeTagKind::mtkPageCount, QStringLiteral("[&Numero di pagine]"));
  cursor.insertText(QStringLiteral(" - "));
  tag(TSMergeTagKind::mtkTitle, QStringLiteral("[&Titolo]"));
  // This field follows the title with no text between them, so two neighbouring fields must be
  // read back as two. It alone carries a hint, which holds the script's source.
  tag(TSMergeTagKind::mtkScript, QStringLiteral("[=Utente]"), QStringLiteral("=Utente"));
  return WritePatternDocument(document);
}

TEST(PrintAreaTest, RichViewMarginsFollowThePatternKind) {
  TSPrintAreaPrefs prefs;
  PrepareAreaPrefs(prefs);
  TSRichView view;
  const int ppi = view.logicalDpiX();
  // Without settings every side gets 5 mm and the text 199 mm, which is the 209 mm page length of
  // the ruler test less the two side margins.
  ApplyPrintAreaToRichView(view, nullptr, nullptr);
  const TSRichViewMargins defaults = RichViewMargins(view);
  EXPECT_EQ(defaults.Left, Pixels(5, ppi));
  EXPECT_EQ(defaults.Top, Pixels(5, ppi));
  EXPECT_EQ(defaults.Bottom, Pixels(5, ppi));
  EXPECT_EQ(RichViewTextWidth(view), Pixels(199, ppi));

  TSHeaderPattern header;
  TSFooterPattern footer;
  TSBodyPattern body;
  struct Case {
    const TSPaperPattern* Pattern;
    TPrinterOrientation Orientation;
    int Top, Bottom;  // millimetres
    double PaperWidth;
  };
  // A header lies between the header margin (7) and the top margin (15), a footer between the
  // bottom margin (12) and the footer margin (8). A body gets no margin above or below. Landscape
  // changes the paper's width from 210 to 297 mm and leaves the header's margins alone.
  const Case cases[] = {
      {&header, TPrinterOrientation::poPortrait, 7, 15, 210},
      {&footer, TPrinterOrientation::poPortrait, 12, 8, 210},
      {&body, TPrinterOrientation::poPortrait, 0, 0, 210},
      {&header, TPrinterOrientation::poLandscape, 7, 15, 297},
  };
  for (const Case& c : cases) {
    prefs.PrinterOrientation = c.Orientation;
    ApplyPrintAreaToRichView(view, &prefs, c.Pattern);
    const TSRichViewMargins margins = RichViewMargins(view);
    const QString kind = EnumName(c.Pattern->Kind());
    EXPECT_EQ(margins.Left, Pixels(10, ppi)) << kind.toStdString();
    EXPECT_EQ(margins.Right, Pixels(20, ppi)) << kind.toStdString();
    EXPECT_EQ(margins.Top, Pixels(c.Top, ppi)) << kind.toStdString();
    EXPECT_EQ(margins.Bottom, Pixels(c.Bottom, ppi)) << kind.toStdString();
    // The 30 mm taken off are the left margin of 10 and the right one of 20: 180 mm of text in
    // portrait, 267 in landscape.
    EXPECT_EQ(RichViewTextWidth(view), Pixels(c.PaperWidth - 30, ppi)) << kind.toStdString();
    // The whole page width is laid out, whatever the window's width.
    EXPECT_NEAR(view.document()->size().width(), Pixels(c.PaperWidth - 30, ppi) + margins.Left + margins.Right, 1);
  }
  // Without a pattern the top and bottom margins stay as they were.
  prefs.PrinterOrientation = TPrinterOrientation::poPortrait;
  // The loop ended with a landscape header, so the footer is applied again to start from a known
  // top of 12 mm and bottom of 8 mm.
  ApplyPrintAreaToRichView(view, &prefs, &footer);
  // Changing the left margin shows that the call without a pattern still applies the side margins
  // while it leaves the other two alone.
  prefs.LeftMargin = 30;
  ApplyPrintAreaToRichView(view, &prefs, nullptr);
  EXPECT_EQ(RichViewMargins(view).Top, Pixels(12, ppi));
  EXPECT_EQ(RichViewMargins(view).Bottom, Pixels(8, ppi));
  EXPECT_EQ(RichViewMargins(view).Left, Pixels(30, ppi));
}

TEST(PrintAreaTest, RulerTakesMarginsAndPaper) {
  TSRichViewRuler ruler;
  const int ppi = ruler.logicalDpiX();
  ApplyPrintAreaToRuler(ruler, nullptr);
  EXPECT_EQ(std::tuple(ruler.MarginStart, ruler.MarginEnd, ruler.PageLength),
            std::tuple(Pixels(5, ppi), Pixels(5, ppi), Pixels(209, ppi)));
  TSPrintAreaPrefs prefs;
  PrepareAreaPrefs(prefs);
  prefs.PrinterOrientation = TPrinterOrientation::poLandscape;
  ApplyPrintAreaToRuler(ruler, &prefs);
  EXPECT_EQ(std::tuple(ruler.MarginStart, ruler.MarginEnd, ruler.PageLength),
            std::tuple(Pixels(10, ppi), Pixels(20, ppi), Pixels(297, ppi)));
  // The settings are still landscape, so the vertical ruler measures the short side of the paper,
  // 210 mm, where the horizontal one got 297.
  TSRichViewRuler vertical(Qt::Vertical);
  ApplyPrintAreaToRuler(vertical, &prefs);
  EXPECT_EQ(vertical.PageLength, Pixels(210, ppi));
}

TEST(PrintAreaTest, WithoutPrinterTheVirtualDevice) {
  // The tests' print server has no default printer the global device picks by itself.
  if (GlobalPrinterDevice().Printer.CanPrint()) GTEST_SKIP() << "a printer is installed";
  // The addresses are compared, so it must be the very same device and not one with equal
  // settings.
  EXPECT_EQ(&GetPrintoutDevice(), &GlobalVirtualDevice());
}

// Shows a preview frame linked to print settings, a helper and a pattern. The helper's rich view
// holds the document with the sample texts, and the frame's picture holds the drawn page, so the
// tests can check either of them.
class PaperPatternPreviewTest : public testing::Test {
 protected:
  void SetUp() override {
    PrepareAreaPrefs(Prefs);
    Frame.resize(300, 240);
    Frame.show();
  }
  QImage PreviewImage(TSPaperPattern& APattern) {
    // The pattern's content must be in place before Link, because the picture is ready as soon as
    // Link returns.
    APattern.DataStream = SamplePatternImage();
    Frame.Link(&Prefs, &Helper, &APattern);
    const QPicture& picture = Frame.imgPaperPattern->Picture;
    // The image is two pixels larger than the picture and starts out blue, a colour none of the
    // edge, shadow or page checks look for, so a spot that was never painted cannot pass for one
    // that was.
    QImage image(picture.boundingRect().size() + QSize(2, 2), QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter painter(&image);
    painter.drawPicture(0, 0, picture);
    return image;
  }
  // The frame is linked to the settings and the helper by pointer. As it is declared last it is
  // destroyed first, before either of them.
  TSPrintAreaPrefs Prefs;
  TSPaperPatternHelperFrame Helper;
  TSPaperPatternFrame Frame;
};

TEST_F(PaperPatternPreviewTest, WithoutRenderFrameNothingIsShown) {
  TSHeaderPattern header;
  header.DataStream = SamplePatternImage();
  // The pattern has content, so the missing helper alone accounts for the empty picture.
  Frame.Link(&Prefs, nullptr, &header);
  EXPECT_TRUE(Frame.imgPaperPattern->Picture.isNull());
}

TEST_F(PaperPatternPreviewTest, SampleTextsInTheTags) {
  TSHeaderPattern header;
  PreviewImage(header);
  QStringList texts;
  // The page number and the page count both show "1" and the title shows the default provider's
  // text, while a script is not run and keeps its own text.
  for (const TSMergeTagItem& item : MergeTagItems(*Helper.rvPaperPattern->document())) texts << item.Text;
  const TSMergeTagStringProvider defaults;
  EXPECT_EQ(texts, (QStringList{QStringLiteral("1"), QStringLiteral("1"),
                                defaults.TagString(TSMergeTagKind::mtkTitle), QStringLiteral("[=Utente]")}));
  // The pattern itself keeps its tags.
  TSPatternDocument stored;
  // Read back from the pattern's bytes, so a preview that wrote its sample texts into the pattern
  // would be caught.
  ASSERT_TRUE(ReadPatternDocument(header.DataStream, stored));
  EXPECT_EQ(MergeTagItems(stored).value(0).Text, QStringLiteral("[&Numero di pagina]"));
}

// What the pixels along an edge are: all silver, some silver (dotted), or none.
enum class EdgeLook { Solid, Dotted };

// Walks pixel by pixel from one point to the other and counts the silver ones. The two ends are
// left out, because other edges meet there. The points must lie on one horizontal or vertical
// line, or on an exact diagonal; otherwise the walk never meets the end point.
EdgeLook LookAlong(const QImage& AImage, QPoint AFrom, QPoint ATo) {
  int silver = 0, count = 0;
  // Each part is the sign of the difference, so it is -1, 0 or 1. From (0, 0) to (w, 0) the step
  // is (1, 0) and the walk covers x from 1 to w - 1.
  const QPoint step((ATo.x() > AFrom.x()) - (ATo.x() < AFrom.x()), (ATo.y() > AFrom.y()) - (ATo.y() < AFrom.y()));
  for (QPoint p = AFrom + step; p != ATo; p += step, ++count)
    if (AImage.pixelColor(p) == QColor(192, 192, 192)) ++silver;
  // A line without any silver pixel would otherwise be reported as dotted, so it is made to fail
  // here.
  EXPECT_GT(silver, 0);
  return silver == count ? EdgeLook::Solid : EdgeLook::Dotted;
}

TEST_F(PaperPatternPreviewTest, PageEdgesByKind) {
  TSHeaderPattern header;
  TSFooterPattern footer;
  TSBodyPattern body;
  struct Case {
    TSPaperPattern* Pattern;
    EdgeLook Top, Bottom;
    bool BottomShadow;
    bool ShadowBelowPage;  // the right strip reaches below the page
  };
  // A solid edge is where the paper ends, a dotted one where the page goes on past the pattern. A
  // header therefore has a solid top, a footer a solid bottom, and a body neither.
  const Case cases[] = {
      {&header, EdgeLook::Solid, EdgeLook::Dotted, false, false},
      {&footer, EdgeLook::Dotted, EdgeLook::Solid, true, true},
      {&body, EdgeLook::Dotted, EdgeLook::Dotted, false, true},
  };
  const QColor grey(128, 128, 128);
  for (const Case& c : cases) {
    const QImage image = PreviewImage(*c.Pattern);
    const QString kind = EnumName(c.Pattern->Kind());
    const QTextDocument& document = *Helper.rvPaperPattern->document();
    // The document's size can be fractional. Rounded up, it gives the column and the row in which
    // the right and bottom edges are expected.
    const int w = int(std::ceil(document.size().width()));
    const int h = int(std::ceil(document.size().height()));
    // The picture reaches five pixels past the document's size to the right and below, which
    // leaves room for the edge line and the shadow strip. The points at w + 3 and h + 3 lie in
    // that room.
    ASSERT_EQ(Frame.imgPaperPattern->Picture.boundingRect(), QRect(0, 0, w + 5, h + 5)) << kind.toStdString();
    EXPECT_EQ(LookAlong(image, {0, 0}, {w, 0}), c.Top) << kind.toStdString();
    EXPECT_EQ(LookAlong(image, {0, h}, {w, h}), c.Bottom) << kind.toStdString();
    EXPECT_EQ(LookAlong(image, {0, 0}, {0, h}), EdgeLook::Solid) << kind.toStdString();
    EXPECT_EQ(LookAlong(image, {w, 0}, {w, h}), EdgeLook::Solid) << kind.toStdString();
    // Inside the page white, the shadow grey right of it and, for a footer, below it.
    EXPECT_EQ(image.pixelColor(w / 2, 2), QColor(Qt::white)) << kind.toStdString();
    EXPECT_EQ(image.pixelColor(w + 3, h / 2), grey) << kind.toStdString();
    // The shadow starts lower than the page, so near the top the strip on the right is not yet
    // grey.
    EXPECT_NE(image.pixelColor(w + 3, 2), grey) << kind.toStdString();
    EXPECT_EQ(image.pixelColor(w + 3, h + 3) == grey, c.ShadowBelowPage) << kind.toStdString();
    EXPECT_EQ(image.pixelColor(w / 2, h + 3) == grey, c.BottomShadow) << kind.toStdString();
    // The page's text is drawn inside the left margin's edge.
    bool inked = false;
    // Text counts as found at the first pixel with a lightness below 100. Silver edges (192), the
    // grey shadow (128) and the blue background (127) are all lighter than that, so none of them
    // can be taken for ink.
    for (int y = 1; y < h && !inked; ++y)
      for (int x = Pixels(10, Frame.logicalDpiX()) - 1; x < w / 2 && !inked; ++x)
        inked = image.pixelColor(x, y).lightness() < 100;
    EXPECT_TRUE(inked) << kind.toStdString();
    // And the whole preview against its reference: edges, shadows and sample texts.
    ExpectLooksLike(image, QStringLiteral("shell/pattern-preview-") + kind);
  }
}

TEST_F(PaperPatternPreviewTest, ZoomStepsStopAtFullSizeAndAtTheWholePage) {
  TSHeaderPattern header;
  PreviewImage(header);
  const QRect picture = Frame.imgPaperPattern->Picture.boundingRect();
  // The step numbers grow as the picture gets smaller: 0 is full size and this one is the largest
  // allowed.
  const int whole = Frame.GetMaxZoomStep();
  ASSERT_GT(whole, 0);
  // Linked: the whole page fits the box.
  EXPECT_EQ(Frame.imgPaperPattern->ZoomStep, whole);
  EXPECT_LE(Frame.imgPaperPattern->width(), Frame.sbPaperPattern->viewport()->width());
  // A right click zooms out. At the whole page there is no further step, so nothing may change.
  QTest::mouseClick(Frame.imgPaperPattern, Qt::RightButton);
  EXPECT_EQ(Frame.imgPaperPattern->ZoomStep, whole);
  QTest::mouseClick(Frame.imgPaperPattern, Qt::LeftButton);
  EXPECT_EQ(Frame.imgPaperPattern->ZoomStep, whole - 1);
  // Each step adds a fifth to the divisor. If the whole page were step 5, one click would lead to
  // step 4 and a divisor of 1.8, and a picture 900 pixels wide would be shown at 500 - 2 = 498.
  const double factor = 1 + (whole - 1) / 5.0;
  EXPECT_EQ(Frame.imgPaperPattern->width(), int(picture.width() / factor) - 2);
  EXPECT_EQ(Frame.imgPaperPattern->height(), int(picture.height() / factor) - 2);
  // From the step before the whole page this is three clicks more than are needed to reach 0, so
  // the step has to stop there and not go negative.
  for (int i = 0; i < whole + 2; ++i) Frame.imgPaperPatternMouseDown(Qt::LeftButton);
  EXPECT_EQ(Frame.imgPaperPattern->ZoomStep, 0);
  EXPECT_EQ(Frame.imgPaperPattern->size(), picture.size() - QSize(2, 2));
  // At full size a page wider than the box starts one pixel in; a shorter one is centred.
  EXPECT_EQ(Frame.imgPaperPattern->x(), 1);
  // The space left below the picture is compared with the space above it. The control is two
  // pixels shorter than the picture, and the tolerance of 2 takes up that difference and the
  // rounding.
  const int below = Frame.sbPaperPattern->viewport()->height() - (Frame.imgPaperPattern->y() + picture.height());
  EXPECT_NEAR(Frame.imgPaperPattern->y(), below, 2);
  // A click on the box outside the picture zooms too.
  QTest::mouseClick(Frame.sbPaperPattern->viewport(), Qt::RightButton, {}, QPoint(0, 0));
  EXPECT_EQ(Frame.imgPaperPattern->ZoomStep, 1);
}

// Runs the editor on a pattern with a script acting while it is open.
int RunEditor(TSPaperPattern& APattern, TSPrintAreaPrefs* APrefs,
              const std::function<void(TfrmPaperPatternEditor&)>& AScript) {
  // The script is called for dialog forms in general, so the cast picks out the pattern editor and
  // lets any other dialog pass untouched.
  SetDialogFormScript([&](TfrmDialogForm& AForm) {
    if (auto* editor = dynamic_cast<TfrmPaperPatternEditor*>(&AForm)) AScript(*editor);
  });
  TfrmPaperPatternEditor editor;
  // Open comes back with the dialog's result, so whatever should happen inside the editor has to
  // be installed before this call.
  const int result = editor.Open(&APattern, APrefs);
  // The installed script refers to AScript and to the caller's variables, so it is removed before
  // they go out of scope.
  SetDialogFormScript(nullptr);
  return result;
}

TEST_F(PaperPatternPreviewTest, EditButtonRendersAgainOnlyAfterOk) {
  TSFooterPattern footer;
  PreviewImage(footer);
  int changes = 0;
  Frame.OnChange = [&] { ++changes; };
  // Linking shows the whole page. One step in from there makes it visible later whether rendering
  // again kept the user's zoom or went back to the start.
  Frame.imgPaperPatternMouseDown(Qt::LeftButton);
  const int step = Frame.imgPaperPattern->ZoomStep;
  const QByteArray before = footer.DataStream;
  SetDialogFormScript([](TfrmDialogForm& AForm) {
    auto& editor = dynamic_cast<TfrmPaperPatternEditor&>(AForm);
    editor.rvPaperPattern->insertPlainText(QStringLiteral("Riservato"));
    // The text typed above must vanish with Cancel: the pattern's bytes stay the same and OnChange
    // is not called.
    editor.pbCancel->click();
  });
  Frame.pbPaperPatternClick();
  EXPECT_EQ(footer.DataStream, before);
  EXPECT_EQ(changes, 0);
  SetDialogFormScript([](TfrmDialogForm& AForm) {
    auto& editor = dynamic_cast<TfrmPaperPatternEditor&>(AForm);
    editor.rvPaperPattern->moveCursor(QTextCursor::Start);
    // Typed at the start, ahead of the sample's "Pagina ", so the beginning of the helper's text
    // shows that the preview was rendered from the new content.
    editor.rvPaperPattern->insertPlainText(QStringLiteral("Riservato "));
    editor.pbOk->click();
  });
  Frame.pbPaperPatternClick();
  SetDialogFormScript(nullptr);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Frame.imgPaperPattern->ZoomStep, step);
  EXPECT_TRUE(Helper.rvPaperPattern->document()->toPlainText().startsWith(QStringLiteral("Riservato Pagina ")));
}

TEST(PaperPatternEditorTest, CaptionByKind) {
  TSHeaderPattern header;
  TSFooterPattern footer;
  TSBodyPattern body;
  const std::pair<TSPaperPattern*, QString> cases[] = {
      {&header, QStringLiteral("Intestazione")},
      {&footer, QStringLiteral("Piè di pagina")},
      {&body, QStringLiteral("Corpo")},
  };
  // No print settings are passed, so the editor also has to open without them.
  for (const auto& [pattern, caption] : cases) {
    QString shown;
    RunEditor(*pattern, nullptr, [&](TfrmPaperPatternEditor& AEditor) { shown = AEditor.windowTitle(); });
    EXPECT_EQ(shown, caption);
  }
}

TEST(PaperPatternEditorTest, FieldsAndTablesSurviveOkAndCancelRestores) {
  TSHeaderPattern header;
  header.DataStream = SamplePatternImage();
  const QByteArray before = header.DataStream;
  const int cancelled = RunEditor(header, nullptr, [](TfrmPaperPatternEditor& AEditor) {
    // Everything is deleted before Cancel, the largest change possible, and the pattern must still
    // match byte for byte.
    AEditor.rvPaperPattern->selectAll();
    AEditor.rvPaperPattern->textCursor().removeSelectedText();
    AEditor.pbCancel->click();
  });
  EXPECT_EQ(cancelled, TSModalResult::mrCancel);
  EXPECT_EQ(header.DataStream, before);

  const int result = RunEditor(header, nullptr, [](TfrmPaperPatternEditor& AEditor) {
    // The document opened is the pattern's.
    EXPECT_EQ(MergeTagItems(*AEditor.rvPaperPattern->document()).size(), 4);
    // The caret goes to the end so that the new fields follow the four of the sample, in the order
    // of the buttons pressed. The checks below skip those four with mid(4).
    AEditor.rvPaperPattern->moveCursor(QTextCursor::End);
    // The buttons are indexed by the ordinal of the field's kind, so their order has to follow the
    // enumeration.
    for (TSMergeTagKind kind : {TSMergeTagKind::mtkDate, TSMergeTagKind::mtkFilePath, TSMergeTagKind::mtkUserCode})
      AEditor.FieldButtons[std::size_t(Ord(kind))]->trigger();
    AEditor.pbOk->click();
  });
  EXPECT_EQ(result, TSModalResult::mrOk);
  TSPatternDocument stored;
  ASSERT_TRUE(ReadPatternDocument(header.DataStream, stored));
  QStringList tags, texts;
  for (const TSMergeTagItem& item : MergeTagItems(stored)) {
    tags << item.Tag;
    texts << item.Text;
  }
  EXPECT_EQ(tags.mid(4), (QStringList{QStringLiteral("mtkDate"), QStringLiteral("mtkFilePath"),
                                      QStringLiteral("mtkUserCode")}));
  EXPECT_EQ(texts.mid(4), (QStringList{QStringLiteral("[&Data]"), QStringLiteral("[&Percorso file]"),
                                       QStringLiteral("[&Utente]")}));
  // The older script field keeps its hint through opening, editing and storing; without it the
  // script's source would be lost.
  EXPECT_EQ(MergeTagItems(stored).value(3).Hint, QStringLiteral("=Utente"));
}

// A field put into a pattern with its button stands out in the editor, in the selection's
// colour; the pattern stored keeps the field in the colours of its text, and its printed page
// (the printout's device, whose pages the preview and the PDF replay) shows no colour.
TEST(PaperPatternEditorTest, FieldsMarkedInTheEditorPrintLikeTheirText) {
  TSHeaderPattern header;
  const QColor highlight = QApplication::palette().color(QPalette::Highlight);
  int marked = 0;
  RunEditor(header, nullptr, [&](TfrmPaperPatternEditor& AEditor) {
    AEditor.rvPaperPattern->insertPlainText(QStringLiteral("Stampato il "));
    AEditor.FieldButtons[std::size_t(Ord(TSMergeTagKind::mtkDate))]->trigger();
    // Moving the caret leaves nothing selected, so pixels in the highlight colour come from the
    // field's mark and not from selected text.
    AEditor.rvPaperPattern->moveCursor(QTextCursor::Start);
    const QImage shown = AEditor.rvPaperPattern->viewport()->grab().toImage();
    // The comparison is exact, so blended pixels at the rims of letters do not count. One pure
    // highlight pixel is enough.
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (shown.pixelColor(x, y) == highlight) ++marked;
    AEditor.pbOk->click();
  });
  EXPECT_GT(marked, 0) << "the editor shows the field unmarked";

  TSPatternDocument stored;
  ASSERT_TRUE(ReadPatternDocument(header.DataStream, stored));
  const TSMergeTagItem field = MergeTagItems(stored).value(0);
  ASSERT_EQ(field.Tag, QStringLiteral("mtkDate"));
  QTextCursor at(&stored);
  // A cursor's charFormat() describes the character before it, so the position just after the
  // field is the one that reads the field's own format.
  at.setPosition(field.Position + 1);
  EXPECT_FALSE(at.charFormat().hasProperty(QTextFormat::BackgroundBrush));
  EXPECT_FALSE(at.charFormat().hasProperty(QTextFormat::ForegroundBrush));

  TSPrintoutDevice& device = GlobalVirtualDevice();
  TSPrintAreaPrefs area;
  PrepareAreaPrefs(area);
  // The device works out its print area from the linked settings, so the calculation has to follow
  // the link and come before the pattern is prepared.
  device.LinkPrintAreaPrefs(&area);
  device.CalculatePrintArea();
  TSMergeTagStringProvider provider;
  header.Prepare(device, provider);
  // The device is global while the settings are local. The guard is created after them, so it runs
  // before they are destroyed, also when the test is left early, and the device keeps no pointer
  // to them.
  const auto unprepare = qScopeGuard([&header, &device] {
    header.Unprepare();
    device.LinkPrintAreaPrefs(nullptr);
    device.CalculatePrintArea();
  });
  const auto metafile = device.CreateMetafile();
  {
    // The canvas lives only within this block, so the recording is over before the metafile is
    // played further down.
    const auto canvas = device.CreateMetafileCanvas(*metafile);
    header.Draw(*canvas, provider);
  }
  // Ten pixels more than the print area's right and bottom, so that ink at its border still falls
  // within the image.
  QImage page(header.PrintArea.Right + 10, header.PrintArea.Bottom + 10, QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    QPainter painter(&page);
    metafile->Play(painter);
  }
  int coloured = 0, dark = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      // Colour is measured as the distance between the strongest and the weakest channel: any grey
      // gives 0 and pure red 255. The margin of 24 lets slight tints pass.
      if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 24) ++coloured;
      if (qGray(c.rgb()) < 128) ++dark;
    }
  EXPECT_EQ(coloured, 0) << "the field prints in the editor's mark";
  // An empty page would have no coloured pixel either, so dark ones are required to give the count
  // above a meaning.
  EXPECT_GT(dark, 0) << "the header prints nothing";
}

TEST(PaperPatternEditorTest, PickedTableSizeIsInserted) {
  TSBodyPattern body;
  RunEditor(body, nullptr, [](TfrmPaperPatternEditor& AEditor) {
    TSTableSizeFrame& picker = *AEditor.TableSizeFrame();
    // A cell and its grid line together. Half a step lands inside the first cell, and with a step
    // of 21 the point (31, 52) used below falls in the second column and the third row.
    const int step = picker.grTableSize->CellSize() + 1;
    // Moved onto "Annulla" and closed: nothing.
    AEditor.pmTableSizePopup();
    picker.grTableSizeMouseMove(step / 2, step / 2);
    picker.pnlTableSizeMouseMove();
    picker.grTableSizeClick();
    AEditor.pmTableSizeCloseUp();
    // A text table is a frame of its own in Qt, so the root frame has no child frames as long as
    // no table was inserted.
    EXPECT_TRUE(AEditor.rvPaperPattern->document()->rootFrame()->childFrames().isEmpty());
    // Dismissed without a click: nothing.
    AEditor.pmTableSizePopup();
    picker.grTableSizeMouseMove(step / 2, step / 2);
    AEditor.pmTableSizeCloseUp();
    EXPECT_TRUE(AEditor.rvPaperPattern->document()->rootFrame()->childFrames().isEmpty());
    // Third row, second column: three rows of two columns.
    AEditor.pmTableSizePopup();
    // The size hovered over in the rounds before must not be carried over: on opening, the picker
    // starts from one cell again.
    EXPECT_EQ(picker.pnlTableSize->text(), QStringLiteral("1 x 1"));
    picker.grTableSizeMouseMove(step + step / 2, 2 * step + step / 2);
    picker.grTableSizeClick();
    AEditor.pmTableSizeCloseUp();
    QTextTable* table = AEditor.rvPaperPattern->textCursor().currentTable();
    // Inside the script a failed ASSERT leaves the lambda and not the test, so the checks after
    // RunEditor still run.
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(std::pair(table->rows(), table->columns()), std::pair(3, 2));
    // The context menu in a table offers the table commands.
    AEditor.pmPaperPatternPopup();
    // The caret is in the new table and not on a script field, so the menu holds the table's
    // commands and leaves out the one for scripts.
    EXPECT_TRUE(AEditor.pmPaperPattern->actions().contains(AEditor.mniTableInsert->menuAction()));
    EXPECT_FALSE(AEditor.pmPaperPattern->actions().contains(AEditor.mniEditScript));
    // Rows and columns count from 0, so this is the second cell of the second row.
    table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("Totale"));
    AEditor.pbOk->click();
  });
  TSPatternDocument stored;
  ASSERT_TRUE(ReadPatternDocument(body.DataStream, stored));
  const QList<QTextFrame*> frames = stored.rootFrame()->childFrames();
  ASSERT_EQ(frames.size(), 1);
  auto* table = qobject_cast<QTextTable*>(frames.first());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(std::pair(table->rows(), table->columns()), std::pair(3, 2));
  EXPECT_EQ(table->cellAt(1, 1).firstCursorPosition().block().text(), QStringLiteral("Totale"));
  // Looks at a cell that was never typed in: the border belongs to the cells' formats and has to
  // survive storing for empty cells too.
  EXPECT_EQ(table->cellAt(2, 0).format().toTableCellFormat().topBorder(), 1);
}

// Tab and Shift+Tab typed in a table of the editor step between its cells, as the window
// system delivers the keys: no tab character is typed; past the last cell the caret goes
// below the table.
TEST(PaperPatternEditorTest, TabStepsThroughTheCellsOfATable) {
  TSBodyPattern body;
  RunEditor(body, nullptr, [](TfrmPaperPatternEditor& AEditor) {
    TSRichView& editor = *AEditor.rvPaperPattern;
    // The keys go through the window system, which hands them to the active window's focused
    // control. The window must therefore be exposed and active before anything is typed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&AEditor));
    AEditor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&AEditor));
    editor.setFocus();
    editor.insertPlainText(QStringLiteral("Sopra"));
    RichViewActions().InsertTable(2, 2);
    QTextTable* table = editor.textCursor().currentTable();
    ASSERT_NE(table, nullptr);
    const auto type = [&](const QString& AText) {
      // Characters are only queued here; they reach the editor when the events are processed on
      // the next line.
      for (const QChar c : AText) QueueWindowSystemText(&editor, c);
      QCoreApplication::processEvents();
    };
    const auto key = [&](int AKey, Qt::KeyboardModifiers AModifiers = {}) {
      QueueWindowSystemKey(&editor, AKey, AModifiers);
      QCoreApplication::processEvents();
    };
    type(QStringLiteral("A"));
    key(Qt::Key_Tab);
    type(QStringLiteral("B"));
    key(Qt::Key_Tab);
    type(QStringLiteral("C"));
    // Shift+Tab arrives in Qt as a key of its own, Key_Backtab, with the Shift modifier still set.
    // It leads from "C" in the second row back to "B" at the end of the first.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    // Typed after going back. The expected "Bb" shows that the caret lands behind the cell's text
    // and that the text is not replaced.
    type(QStringLiteral("b"));
    key(Qt::Key_Tab);
    // The second of two tabs: the first goes from "Bb" to "C", this one on to the last cell, which
    // gets the "D".
    key(Qt::Key_Tab);
    type(QStringLiteral("D"));
    // Pressed in the last cell. No new row is added; the caret leaves the table, so "Sotto"
    // becomes a paragraph below it.
    key(Qt::Key_Tab);
    type(QStringLiteral("Sotto"));
    const auto cell = [&](int ARow, int AColumn) {
      return table->cellAt(ARow, AColumn).firstCursorPosition().block().text();
    };
    EXPECT_EQ(cell(0, 0), QStringLiteral("A"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("Bb"));
    EXPECT_EQ(cell(1, 0), QStringLiteral("C"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("D"));
    EXPECT_FALSE(editor.document()->toPlainText().contains(u'\t'));
    EXPECT_EQ(editor.textCursor().currentTable(), nullptr);
    EXPECT_EQ(editor.textCursor().block().text(), QStringLiteral("Sotto"));
    AEditor.pbCancel->click();
  });
}

class ScriptFieldTest : public testing::Test {
 protected:
  // The launcher is global and its function refers to the fixture, so it must be withdrawn before
  // the fixture is destroyed.
  void TearDown() override { SetScriptEditorLauncher(nullptr); }
  // The script editor answers with AResult and, on OK, ASource.
  void AnswerScriptEditor(int AResult, const QString& ASource = {}) {
    // The answer is captured by value because the launcher is called long after this method has
    // returned. The fixture itself is reached through this, to record the source each script
    // editor was opened with.
    SetScriptEditorLauncher([=, this](TSScript*, TSScriptStack*, TSCaptionObject*, TSScriptObjects, QString& ACode) {
      Shown << ACode;
      // The code is handed back through the reference, and only for OK; with Cancel the caller's
      // text is left as it came.
      if (AResult == TSModalResult::mrOk) ACode = ASource;
      return AResult;
    });
  }
  QStringList Shown;
};

TEST_F(ScriptFieldTest, CancelledNewFieldIsRemovedExistingOneKept) {
  TSHeaderPattern header;
  header.DataStream = SamplePatternImage();
  RunEditor(header, nullptr, [&](TfrmPaperPatternEditor& AEditor) {
    QTextDocument& document = *AEditor.rvPaperPattern->document();
    AEditor.rvPaperPattern->moveCursor(QTextCursor::End);
    AnswerScriptEditor(TSModalResult::mrCancel);
    AEditor.FieldButtons[std::size_t(Ord(TSMergeTagKind::mtkScript))]->trigger();
    // The script editor of a new field opens with an empty source. Its cancellation takes the
    // field out again, so the count below is back to the sample's four.
    EXPECT_EQ(Shown, QStringList{QString()});
    EXPECT_EQ(MergeTagItems(document).size(), 4);
    // A new field confirmed takes the source as text and hint.
    AnswerScriptEditor(TSModalResult::mrOk, QStringLiteral("=Oggi"));
    AEditor.FieldButtons[std::size_t(Ord(TSMergeTagKind::mtkScript))]->trigger();
    ASSERT_EQ(MergeTagItems(document).size(), 5);
    // The shown text is the source in square brackets, while the hint keeps the source as it was
    // typed.
    EXPECT_EQ(MergeTagItems(document).value(4).Text, QStringLiteral("[=Oggi]"));
    EXPECT_EQ(MergeTagItems(document).value(4).Hint, QStringLiteral("=Oggi"));
    // The existing field, selected, edited and cancelled: unchanged.
    const int existing = MergeTagItems(document).value(3).Position;
    QTextCursor select(&document);
    select.setPosition(existing);
    select.setPosition(existing + 1, QTextCursor::KeepAnchor);
    AEditor.rvPaperPattern->setTextCursor(select);
    // The menu's opening is called directly, because the command is enabled or greyed for the
    // current selection at that point. Each new selection below calls it again before looking.
    AEditor.mniEditPopup();
    EXPECT_TRUE(AEditor.mniEditScript->isEnabled());
    AnswerScriptEditor(TSModalResult::mrCancel);
    AEditor.mniEditScript->trigger();
    // An existing field opens with its stored hint as the source, not with the bracketed text.
    EXPECT_EQ(Shown.last(), QStringLiteral("=Utente"));
    EXPECT_EQ(MergeTagItems(document).value(3).Text, QStringLiteral("[=Utente]"));
    EXPECT_EQ(MergeTagItems(document).size(), 5);
    AEditor.pmPaperPatternPopup();
    EXPECT_TRUE(AEditor.pmPaperPattern->actions().contains(AEditor.mniEditScript));
    // Another field selected, or plain text: no script to set.
    for (int field : {0, 2}) {
      const int position = MergeTagItems(document).value(field).Position;
      select.setPosition(position);
      select.setPosition(position + 1, QTextCursor::KeepAnchor);
      AEditor.rvPaperPattern->setTextCursor(select);
      AEditor.mniEditPopup();
      EXPECT_FALSE(AEditor.mniEditScript->isEnabled()) << field;
    }
    // The first four letters of "Pagina", a selection without any field.
    select.setPosition(0);
    select.setPosition(4, QTextCursor::KeepAnchor);
    AEditor.rvPaperPattern->setTextCursor(select);
    AEditor.mniEditPopup();
    EXPECT_FALSE(AEditor.mniEditScript->isEnabled());
    AEditor.pbOk->click();
  });
  TSPatternDocument stored;
  ASSERT_TRUE(ReadPatternDocument(header.DataStream, stored));
  EXPECT_EQ(MergeTagItems(stored).value(4).Hint, QStringLiteral("=Oggi"));
}

TEST(PaperPatternEditorTest, FontBoxesFollowTheCaretAndSetTheSize) {
  TSBodyPattern body;
  RunEditor(body, nullptr, [](TfrmPaperPatternEditor& AEditor) {
    QTextCharFormat large;
    large.setFontPointSize(18);
    large.setFontFamilies({QStringLiteral("DejaVu Sans")});
    // The format is passed with the text, so the size and the family at the caret are known
    // whatever the editor starts with.
    AEditor.rvPaperPattern->textCursor().insertText(QStringLiteral("Grande"), large);
    AEditor.rvPaperPattern->moveCursor(QTextCursor::End);
    // The boxes are filled by a direct call, so the checks do not depend on when the editor would
    // do it by itself.
    AEditor.UpdateBar();
    EXPECT_EQ(AEditor.mniFontSize->FontSize(), 18);
    EXPECT_EQ(AEditor.mniFontName->FontName(), QStringLiteral("DejaVu Sans"));
    // Filling the boxes from the caret changed nothing in the text.
    EXPECT_DOUBLE_EQ(AEditor.rvPaperPattern->textCursor().charFormat().fontPointSize(), 18);
    AEditor.rvPaperPattern->selectAll();
    // The opposite direction: setting the box changes the selected text, here from 18 to 11
    // points.
    AEditor.mniFontSize->SetFontSize(11);
    EXPECT_DOUBLE_EQ(AEditor.rvPaperPattern->textCursor().charFormat().fontPointSize(), 11);
  });
}

// The editor of a new paper style's header and footer (as "Nuovo..." makes them, both
// beginning with a field) shows the font of the text at the caret in its boxes, the
// footer's as the header's.
TEST(PaperPatternEditorTest, TheFontBoxesShowThePatternsFontWhereAFieldComesFirst) {
  TSPaperStyle style;
  FillPaperStyle(style);
  // The two sizes differ, so a box that showed a fixed size or kept the header's would fail for
  // the footer.
  const std::pair<TSPaperPattern*, int> cases[] = {{&style.HeaderPattern, 11}, {&style.FooterPattern, 8}};
  for (const auto& [pattern, size] : cases) {
    SCOPED_TRACE(PaperPatternEditorCaption(*pattern).toStdString());
    TSPatternDocument stored;
    ASSERT_TRUE(ReadPatternDocument(pattern->DataStream, stored));
    // The case depends on the first fragment being a field. If a new style ever began with plain
    // text, this would stop the test instead of letting it pass without checking anything.
    ASSERT_TRUE(IsMergeTagFormat(QTextCursor(&stored).block().begin().fragment().charFormat()))
        << "the pattern begins with a field";
    QString name;
    // Zero and an empty name are not valid answers, so a script that never ran fails the
    // comparisons below.
    int shownSize = 0;
    RunEditor(*pattern, nullptr, [&](TfrmPaperPatternEditor& AEditor) {
      name = AEditor.mniFontName->FontName();
      shownSize = AEditor.mniFontSize->FontSize();
    });
    EXPECT_EQ(name, QStringLiteral("Tahoma"));
    EXPECT_EQ(shownSize, size);
  }
}

// At the width of 1,024 pixels each of the editor's bars shows every command whole as a
// picture, without the extension arrow.
TEST(PaperPatternEditorTest, EveryBarFitsTheWindowAsPictures) {
  TSPaperStyle style;
  FillPaperStyle(style);
  QStringList faults;
  RunEditor(style.HeaderPattern, nullptr, [&](TfrmPaperPatternEditor& AEditor) {
    // Only the width matters for what the bars can show, so the height is left as it is.
    AEditor.resize(1024, AEditor.height());
    AEditor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&AEditor));
    // Lets the pending layout work finish; before that the bars could still be measured at their
    // former width.
    QCoreApplication::processEvents();
    // Faults of all three bars are gathered under the bar's title and reported together, so one
    // failing bar does not hide the others.
    for (QToolBar* bar : {AEditor.tbStandard, AEditor.tbFormat, AEditor.tbFields})
      for (const QString& fault : WindowBarFaults(*bar)) faults << bar->windowTitle() + QStringLiteral(": ") + fault;
  });
  EXPECT_EQ(faults, QStringList()) << faults.join(u'\n').toStdString();
}

// Opening the editor records nothing to undo; typing, a field and more typing are undone
// step by step down to the empty pattern, Annulla greyed at the end, and redone back up; a
// picture undone and redone twice is still there, with Ripeti greyed only at the end.
TEST(PaperPatternEditorTest, UndoAndRedoWalkEveryStepFromTheOpenedPattern) {
  // With settings the page's margins are applied on opening, a change to the document that must
  // not become a step the user can undo.
  TSPrintAreaPrefs prefs;
  PrepareAreaPrefs(prefs);
  QTemporaryDir folder;
  const QString picture = folder.filePath(QStringLiteral("logo.png"));
  {
    QImage image(6, 6, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(picture));
  }
  TSHeaderPattern header;
  RunEditor(header, &prefs, [&](TfrmPaperPatternEditor& AEditor) {
    using K = TSRichViewActionKind;
    TSRichView& view = *AEditor.rvPaperPattern;
    QTextDocument& document = *view.document();
    // The actions are shared and not the editor's own, so they are fetched from RichViewActions()
    // and act on the view of the editor now open.
    QAction* undo = RichViewActions().Action(K::Undo);
    QAction* redo = RichViewActions().Action(K::Redo);
    const TSRichViewMargins margins = RichViewMargins(view);
    EXPECT_FALSE(undo->isEnabled()) << "Annulla enabled on opening";
    EXPECT_FALSE(document.isUndoAvailable());
    // What undo can reach, with the field's kinds.
    const auto content = [&document] {
      QString text = document.toPlainText();
      for (const TSMergeTagItem& item : MergeTagItems(document)) text += u'|' + item.Tag;
      return text;
    };
    view.setFocus();
    QTest::keyClicks(&view, QStringLiteral("DDD "));
    AEditor.FieldButtons[std::size_t(Ord(TSMergeTagKind::mtkTitle))]->trigger();
    QTest::keyClicks(&view, QStringLiteral(" EEE"));
    const QString full = content();
    ASSERT_EQ(full, QStringLiteral("DDD \uFFFC EEE|mtkTitle"));
    QStringList undone;
    // The limit of 20 ends the loop even if the command never greys; the check after the loop then
    // fails instead of the test hanging.
    for (int k = 0; k < 20 && undo->isEnabled(); ++k) {
      // Undoing goes through the keyboard and redoing through the action, so both ways in are
      // covered.
      QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
      undone << content();
    }
    EXPECT_FALSE(undo->isEnabled()) << undone.join(u'\n').toStdString();
    EXPECT_EQ(content(), QString()) << undone.join(u'\n').toStdString();
    // removeDuplicates returns the number of entries it dropped. Zero means that each undo led to
    // a content not seen before; it works on a copy, so the list can still be printed.
    EXPECT_EQ(QStringList(undone).removeDuplicates(), 0) << "an undo changed nothing: " << undone.join(u'/').toStdString();
    // The margins of the page stay: they were never a step.
    EXPECT_EQ(RichViewMargins(view).Left, margins.Left);
    EXPECT_EQ(RichViewMargins(view).Right, margins.Right);
    for (int k = 0; k < 20 && redo->isEnabled(); ++k) redo->trigger();
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_EQ(content(), full);

    // A picture.
    view.moveCursor(QTextCursor::End);
    // The file dialog's function belongs to the shared actions. It is put back after the picture
    // is inserted, since the replacement refers to a local variable of this test.
    const auto keep = RichViewActions().PictureFileDialog;
    RichViewActions().PictureFileDialog = [&](QWidget*, const QString&) { return picture; };
    RichViewActions().Action(K::InsertPicture)->trigger();
    RichViewActions().PictureFileDialog = keep;
    const QString withPicture = content();
    // A picture is a replacement character too but not a field: the text grows by one character,
    // while the list of tags after it stays the same.
    ASSERT_EQ(withPicture, full.left(full.indexOf(u'|')) + QChar::ObjectReplacementCharacter + QStringLiteral("|mtkTitle"));
    // The second round shows that redoing leaves the step undoable again with its picture intact,
    // which a single round would not reveal.
    for (int round = 0; round < 2; ++round) {
      undo->trigger();
      EXPECT_EQ(content(), full) << round;
      EXPECT_TRUE(redo->isEnabled()) << round;
      redo->trigger();
      EXPECT_EQ(content(), withPicture) << round;
    }
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_TRUE(undo->isEnabled());
    AEditor.pbCancel->click();
  });
}

// The editor's menus carry the dialog commands; the context menu offers paragraph and
// bullets, and a picture's properties in place of the table's commands; the text background
// button drops down the colour swatches, which colour the selection.
TEST(PaperPatternEditorTest, DialogCommandsContextMenuAndBackgroundSwatches) {
  TSHeaderPattern header;
  RunEditor(header, nullptr, [](TfrmPaperPatternEditor& AEditor) {
    using K = TSRichViewActionKind;
    // Fetches the shared action, so the menus are compared by the very same object and not by
    // caption.
    const auto action = [](K AKind) { return RichViewActions().Action(AKind); };
    const struct {
      QMenu* Menu;
      std::initializer_list<K> Kinds;
    } menus[] = {
        {AEditor.mniEdit, {K::Find, K::FindNext, K::Replace}},
        {AEditor.mniFormat, {K::CharacterCase, K::ObjectProperties}},
        {AEditor.mniParagraph, {K::Paragraph, K::BulletsAndNumbering}},
        {AEditor.mniInsert, {K::InsertSymbol}},
        {AEditor.mniTable, {K::TableProperties, K::TableShowGridLines}},
    };
    for (const auto& entry : menus)
      for (K kind : entry.Kinds)
        EXPECT_TRUE(entry.Menu->actions().contains(action(kind))) << action(kind)->text().toStdString();

    TSRichView& view = *AEditor.rvPaperPattern;
    view.insertPlainText(QStringLiteral("Intestazione"));
    // The context menu is put together for the place of the caret, so it is opened again after
    // each change of place.
    AEditor.pmPaperPatternPopup();
    const QList<QAction*> plain = AEditor.pmPaperPattern->actions();
    EXPECT_TRUE(plain.contains(action(K::Paragraph)));
    EXPECT_TRUE(plain.contains(action(K::BulletsAndNumbering)));
    EXPECT_FALSE(plain.contains(action(K::ObjectProperties)));
    // A picture in a table: its properties, not the table's commands.
    RichViewActions().InsertTable(1, 1);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The image format below refers to the picture by name only, so the picture must be registered
    // in the document under that same name.
    view.document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("picture:9")), image);
    QTextImageFormat picture;
    picture.setName(QStringLiteral("picture:9"));
    picture.setWidth(8);
    picture.setHeight(8);
    view.textCursor().insertImage(picture);
    AEditor.pmPaperPatternPopup();
    EXPECT_TRUE(AEditor.pmPaperPattern->actions().contains(action(K::ObjectProperties)));
    // The caret is within a table and right behind a picture, so both sets of commands would
    // apply; the picture's take precedence.
    EXPECT_FALSE(AEditor.pmPaperPattern->actions().contains(AEditor.mniTableInsert->menuAction()));

    ASSERT_NE(AEditor.mniFontBackgroundColor, nullptr);
    EXPECT_EQ(AEditor.mniFontBackgroundColor->text(), action(K::TextBackgroundColor)->text());
    ASSERT_TRUE(AEditor.mniFontBackgroundColor->OnDropDown);
    QTextCursor first(view.document());
    first.setPosition(0);
    // Selects "Intes", the first five letters of the text typed at the beginning, well away from
    // the table.
    first.setPosition(5, QTextCursor::KeepAnchor);
    view.setTextCursor(first);
    auto* red = AEditor.pmFontBackgroundColor->findChild<QToolButton*>(QStringLiteral("swatch9"));
    ASSERT_NE(red, nullptr);
    red->click();
    QTextCursor probe(view.document());
    // The format read is that of the character before the cursor, the third letter, which lies
    // inside the coloured selection.
    probe.setPosition(3);
    EXPECT_EQ(probe.charFormat().background().color(), QColor(255, 0, 0));
  });
}

// A file larger than a pattern can be is refused with its message and is not read whole;
// the document stays as it was.
TEST(PaperPatternEditorTest, APatternFileTooLargeIsRefused) {
  QTemporaryDir folder;
  const QString large = folder.filePath(QStringLiteral("enorme.sppp"));
  {
    // The file is closed at the end of the block, so everything is on disk before the editor opens
    // it.
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A valid pattern at the start, then more than 16 MB.
    file.write(SamplePatternImage());
    // The size becomes 17,825,792 bytes against a limit of 16,777,216. As the beginning is a valid
    // pattern, a reader that ignored the size could show it, and the text comparison below would
    // notice.
    ASSERT_TRUE(file.resize(17 * 1024 * 1024));
  }
  SetOpenDialogHandler([&](QStringList& AFileNames, const QString&, const QString&, const QString&) {
    AFileNames = {large};
    return true;
  });
  TSScriptedMessageUI ui;
  TSFooterPattern footer;
  footer.DataStream = SamplePatternImage();
  RunEditor(footer, nullptr, [&](TfrmPaperPatternEditor& AEditor) {
    const QString before = AEditor.rvPaperPattern->document()->toPlainText();
    RichViewActions().Action(TSRichViewActionKind::Open)->trigger();
    EXPECT_EQ(AEditor.rvPaperPattern->document()->toPlainText(), before);
    AEditor.pbCancel->click();
  });
  // The handler refers to the local path, so it is removed before the path goes out of scope.
  SetOpenDialogHandler(nullptr);
  EXPECT_EQ(ui.TakeShownTexts(),
            QStringList{QStringLiteral("Il file '%1' è troppo grande per un modello di pagina: sono ammessi al massimo 16 MB.")
                            .arg(large)});
}

// The script editor of a script field knows the objects a page's script can read, for
// completion and hints.
TEST_F(ScriptFieldTest, TheScriptEditorGetsThePagesScriptObjects) {
  InstallScripting();
  // Scripting is installed for the whole process; the guard takes it out again however the test
  // ends.
  const auto uninstall = qScopeGuard([] { UninstallScripting(); });
  QStringList names;
  SetScriptEditorLauncher([&](TSScript*, TSScriptStack*, TSCaptionObject*, TSScriptObjects AObjects, QString&) {
    // Objects of other types have no name to compare and are passed over by the cast.
    for (TSCustomScriptObject* object : AObjects)
      if (const auto* named = dynamic_cast<const TSScriptObject*>(object)) names << named->Name;
    // Cancelling is enough: the objects are handed over when the script editor is launched, and
    // the new field is simply removed.
    return int(TSModalResult::mrCancel);
  });
  TSHeaderPattern header;
  header.DataStream = SamplePatternImage();
  RunEditor(header, nullptr, [&](TfrmPaperPatternEditor& AEditor) {
    AEditor.rvPaperPattern->moveCursor(QTextCursor::End);
    AEditor.FieldButtons[std::size_t(Ord(TSMergeTagKind::mtkScript))]->trigger();
    AEditor.pbCancel->click();
  });
  // Sorted because the set of objects is what counts, not the order in which they are offered.
  names.sort(Qt::CaseInsensitive);
  EXPECT_EQ(names, (QStringList{QStringLiteral("Datamart"), QStringLiteral("Datawarehouse"), QStringLiteral("File"),
                                QStringLiteral("Language"), QStringLiteral("Localization"), QStringLiteral("Query"),
                                QStringLiteral("Report"), QStringLiteral("Sheet"), QStringLiteral("Theme"),
                                QStringLiteral("User")}));
}

TEST(PaperPatternEditorTest, PatternFilesSavedAndOpened) {
  QTemporaryDir folder;
  const QString saved = folder.filePath(QStringLiteral("piede.sppp"));
  const QString damaged = folder.filePath(QStringLiteral("rotto.sppp"));
  {
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first 40 bytes of a valid pattern: it begins correctly and breaks off.
    file.write(SamplePatternImage().left(40));
  }
  // The open handler reads this variable at the moment of the call, so the script can choose the
  // damaged file first and the good one afterwards.
  QString openPath;
  SetSaveDialogHandler([&](QString& AFileName, const QString&, const QString&, const QString&) {
    AFileName = saved;
    return true;
  });
  SetOpenDialogHandler([&](QStringList& AFileNames, const QString&, const QString&, const QString&) {
    AFileNames = {openPath};
    return true;
  });
  TSScriptedMessageUI ui;
  TSFooterPattern footer;
  footer.DataStream = SamplePatternImage();
  RunEditor(footer, nullptr, [&](TfrmPaperPatternEditor& AEditor) {
    RichViewActions().Action(TSRichViewActionKind::SaveAs)->trigger();
    // Emptied after saving, so the four fields counted at the end can only come from the file
    // opened again.
    AEditor.rvPaperPattern->clear();
    openPath = damaged;
    RichViewActions().Action(TSRichViewActionKind::Open)->trigger();
    EXPECT_EQ(ui.Dialogs.size(), 1);
    // A file that fails leaves the document as it was.
    EXPECT_TRUE(AEditor.rvPaperPattern->document()->isEmpty());
    openPath = saved;
    RichViewActions().Action(TSRichViewActionKind::Open)->trigger();
    EXPECT_EQ(MergeTagItems(*AEditor.rvPaperPattern->document()).size(), 4);
  });
  SetSaveDialogHandler(nullptr);
  SetOpenDialogHandler(nullptr);
  // Still a single message, so neither saving nor opening the good file reported anything.
  ASSERT_EQ(ui.Dialogs.size(), 1);
  EXPECT_TRUE(ui.Dialogs.first().Text.contains(QStringLiteral("rotto.sppp")));
  // The saved file is read directly with the pattern reader, so a mistake that the editor makes
  // alike in saving and opening would show.
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  TSPatternDocument stored;
  ASSERT_TRUE(ReadPatternDocument(file.readAll(), stored));
  EXPECT_TRUE(stored.toPlainText().startsWith(QStringLiteral("Pagina ")));
  // The editor gone, the actions edit nothing.
  EXPECT_EQ(RichViewActions().Control(), nullptr);
}

}  // namespace
}  // namespace ulmaro::test
