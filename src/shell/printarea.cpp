/*
 * Lays out a rich text view and its ruler like the printed page, turning millimetres into pixels
 * at each widget's horizontal resolution. ApplyPrintAreaToRichView writes the margins to the
 * document's root frame and the text width to a property of the document; RichViewMargins and
 * RichViewTextWidth read them back from there. Without preferences, view and ruler fall back to
 * the same default page. GetPrintoutDevice stands apart and picks the device for printouts.
 */
#include "shell/printarea.h"

#include <QTextDocument>
#include <QTextFrame>

#include <cmath>

#include "formats/paperpattern.h"
#include "formats/printerdevice.h"
#include "formats/printoutdevice.h"
#include "formats/printprefs.h"
#include "gui/richview.h"

namespace {

// In millimetres, like the two sizes below: the default text width is 209 - 2 * 5 = 199.
constexpr int DefaultPrintAreaMargin = 5;
constexpr int DefaultPaperWidth = 209;
constexpr int DefaultPaperHeight = 298;
// Where the text width is kept on the document, beside the root frame's margins.
const char* const TextWidthProperty = "ulmaroTextWidth";

// Rounds to the nearest pixel: 5 mm at 96 pixels per inch is 18.9, hence 19.
int MillimetresToPixels(double AMillimetres, int APixelsPerInch) {
  return int(std::lround(AMillimetres * APixelsPerInch / 25.4));
}

void PhysicalPaper(const TSPrintAreaPrefs& APrefs, float& AWidth, float& AHeight) {
  APrefs.PreviewDevice().GetPhysicalPaperSizes(APrefs.PrinterOrientation, AWidth, AHeight);
}

}  // namespace

// Decided anew at each call, so a kept reference does not follow a printer that becomes able or
// unable to print.
TSPrintoutDevice& GetPrintoutDevice() {
  TSPrinterDevice& printer = GlobalPrinterDevice();
  if (printer.Printer.CanPrint()) return printer;
  return GlobalVirtualDevice();
}

void ApplyPrintAreaToRichView(TSRichView& AView, const TSPrintAreaPrefs* APrefs, const TSPaperPattern* APattern) {
  const int ppi = AView.logicalDpiX();
  QTextDocument& document = *AView.document();
  QTextFrameFormat root = document.rootFrame()->frameFormat();
  // Also rewrites the root frame's own margins, so it has to run before setFrameFormat below puts
  // in place the ones prepared in root, which is a copy.
  document.setDocumentMargin(0);
  double textWidth = 0;
  if (!APrefs) {
    root.setLeftMargin(MillimetresToPixels(DefaultPrintAreaMargin, ppi));
    root.setRightMargin(MillimetresToPixels(DefaultPrintAreaMargin, ppi));
    root.setTopMargin(MillimetresToPixels(DefaultPrintAreaMargin, ppi));
    root.setBottomMargin(MillimetresToPixels(DefaultPrintAreaMargin, ppi));
    textWidth = DefaultPaperWidth - 2 * DefaultPrintAreaMargin;
  } else {
    float width = 0, height = 0;
    PhysicalPaper(*APrefs, width, height);
    root.setLeftMargin(MillimetresToPixels(APrefs->LeftMargin, ppi));
    root.setRightMargin(MillimetresToPixels(APrefs->RightMargin, ppi));
    textWidth = width - APrefs->LeftMargin - APrefs->RightMargin;
    // Without a pattern, the top and bottom margins stay as the root frame had them; a body
    // pattern sets both to 0.
    if (APattern) {
      int top = 0, bottom = 0;
      switch (APattern->Kind()) {
        case TSPaperPatternKind::pfkBody: break;
        // The footer's text lies between the page's bottom margin above it and the footer margin
        // below; the header mirrors this with HeaderMargin above and TopMargin below.
        case TSPaperPatternKind::pfkFooter:
          top = APrefs->BottomMargin;
          bottom = APrefs->FooterMargin;
          break;
        case TSPaperPatternKind::pfkHeader:
          top = APrefs->HeaderMargin;
          bottom = APrefs->TopMargin;
          break;
      }
      root.setTopMargin(MillimetresToPixels(top, ppi));
      root.setBottomMargin(MillimetresToPixels(bottom, ppi));
    }
  }
  document.rootFrame()->setFrameFormat(root);
  // Margins wider than the paper give a negative width: 210 mm less 110 on each side is -10. At
  // least one pixel is kept, since Qt takes a text width of -1 as no width at all.
  const int textPixels = std::max(1, MillimetresToPixels(textWidth, ppi));
  document.setProperty(TextWidthProperty, textPixels);
  // The text keeps its width whatever the window's: the document is as wide as the page.
  AView.setLineWrapMode(QTextEdit::FixedPixelWidth);
  // The wrap width includes the side margins, which lie inside the document. For the default page
  // at 96 pixels per inch it is 752 + 19 + 19 = 790.
  AView.setLineWrapColumnOrWidth(textPixels + int(root.leftMargin() + root.rightMargin()));
  document.setTextWidth(textPixels + root.leftMargin() + root.rightMargin());
}

void ApplyPrintAreaToRuler(TSRichViewRuler& ARuler, const TSPrintAreaPrefs* APrefs) {
  const int ppi = ARuler.logicalDpiX();
  double left = DefaultPrintAreaMargin, right = DefaultPrintAreaMargin;
  float width = DefaultPaperWidth, height = DefaultPaperHeight;
  if (APrefs) {
    left = APrefs->LeftMargin;
    right = APrefs->RightMargin;
    PhysicalPaper(*APrefs, width, height);
  }
  const bool horizontal = ARuler.Orientation == Qt::Horizontal;
  ARuler.MarginStart = MillimetresToPixels(left, ppi);
  ARuler.MarginEnd = MillimetresToPixels(right, ppi);
  // The default page at 96 pixels per inch is 790 long on a horizontal ruler and 1126 on a
  // vertical one.
  ARuler.PageLength = MillimetresToPixels(horizontal ? width : height, ppi);
  ARuler.update();
}

TSRichViewMargins RichViewMargins(const TSRichView& AView) {
  const QTextFrameFormat root = AView.document()->rootFrame()->frameFormat();
  // The cast drops fractions, but margins set by ApplyPrintAreaToRichView are whole pixels and
  // come back unchanged.
  return {int(root.leftMargin()), int(root.topMargin()), int(root.rightMargin()), int(root.bottomMargin())};
}

int RichViewTextWidth(const TSRichView& AView) {
  // The property belongs to the document, not the view. A document that never went through
  // ApplyPrintAreaToRichView lacks it, and its width is worked out from the layout less the side
  // margins.
  const QVariant stored = AView.document()->property(TextWidthProperty);
  if (stored.isValid()) return stored.toInt();
  const TSRichViewMargins margins = RichViewMargins(AView);
  return int(AView.document()->textWidth()) - margins.Left - margins.Right;
}
