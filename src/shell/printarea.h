// The page geometry of print-area settings applied to a rich-text control and to a ruler,
// and the device printouts are laid out on.
#pragma once

class TSPaperPattern;
class TSPrintAreaPrefs;
class TSPrintoutDevice;
class TSRichView;
class TSRichViewRuler;

// The global printer device when its printer can print, else the global virtual device.
TSPrintoutDevice& GetPrintoutDevice();

// Margins and text width of the control from the settings, in millimetres at the control's
// resolution. Without settings every margin is 5 mm and the text 199 mm wide. With them
// the paper is the preview device's for the settings' orientation, and the top and bottom
// margins follow the pattern's kind (left alone without a pattern).
void ApplyPrintAreaToRichView(TSRichView& AView, const TSPrintAreaPrefs* APrefs, const TSPaperPattern* APattern);
// The ruler's margins and page from the settings; without them 5, 5, 209 and 298 mm.
void ApplyPrintAreaToRuler(TSRichViewRuler& ARuler, const TSPrintAreaPrefs* APrefs);

// The margins a rich-text control lays its document out with, in pixels.
struct TSRichViewMargins {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};
TSRichViewMargins RichViewMargins(const TSRichView& AView);
// The width of the text between the left and right margins, in pixels.
int RichViewTextWidth(const TSRichView& AView);
