// Output devices: print areas from print-area prefs, margin limits, recorded pages, and
// the virtual device.
#include "formats/printoutdevice.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "foundation/papers.h"
#include "foundation/textmeasure.h"

// Converts margins in millimetres into a print area in device pixels and keeps linked prefs within
// what a device can print. LinkPrintAreaPrefs sets orientation and paper on the device and clamps
// the margins; CalculatePrintArea lets the device bring itself into line, then converts sizes at
// its resolution. Devices supply resolution, unprintable offsets and paper through virtual
// getters, while the base class holds the results and two prefs pointers it does not own. The
// virtual device measures text on the one-pixel image made here, of which only the resolution
// matters.
QImage MakeMeasuringImage(int APixelsPerInchX, int APixelsPerInchY) {
  QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
  // Dots per metre, rounded so that the image reports the resolution back exactly.
  image.setDotsPerMeterX(qRound(APixelsPerInchX / 0.0254));
  // 1200 pixels per inch become 47244 dots per metre, and 47244 * 0.0254 is 1199.998, which rounds
  // to 1200 again.
  image.setDotsPerMeterY(qRound(APixelsPerInchY / 0.0254));
  return image;
}

// ---- TSPrintoutDevice

TSPrintoutDevice::~TSPrintoutDevice() = default;

// Compares addresses only, so one call serves both kinds of prefs and an object that was not
// linked changes nothing.
void TSPrintoutDevice::Unlink(const TSTagFileObject* APrefs) {
  if (FPrintAreaPrefs == APrefs) FPrintAreaPrefs = nullptr;
  if (FPrintPrefs == APrefs) FPrintPrefs = nullptr;
}

void TSPrintoutDevice::LinkPrintPrefs(TSPrintPrefs* APrintPrefs, bool) { FPrintPrefs = APrintPrefs; }

void TSPrintoutDevice::GetPhysicalPaperSizes(TPrinterOrientation AOrientation, float& AWidth, float& AHeight) const {
  GetPortraitPaperSizes(AWidth, AHeight);
  if (AOrientation == TPrinterOrientation::poLandscape) std::swap(AWidth, AHeight);
}

void TSPrintoutDevice::CalculatePrintArea() {
  // Must come first: it can change the orientation that the lines below read, as the virtual
  // device does from its linked prefs.
  UpdateDevice();
  float w = 0, h = 0;
  GetPhysicalPaperSizes(GetOrientation(), w, h);
  const int x = GetPixelsPerInchX();
  const int y = GetPixelsPerInchY();
  FPaperWidth = MillimetersToPixels(w, x);
  FPaperHeight = MillimetersToPixels(h, y);
  if (!FPrintAreaPrefs) {
    FPrintArea = {};
    return;
  }
  const TSPrintAreaPrefs& prefs = *FPrintAreaPrefs;
  // The top and bottom margins are not subtracted, because the area runs from header to footer. A4
  // in portrait with side margins of 5 leaves 200 mm, about 9449 pixels at 1200 per inch.
  FPrintArea.Width = MillimetersToPixels(double(w) - prefs.LeftMargin - prefs.RightMargin, x);
  FPrintArea.Height = MillimetersToPixels(double(h) - prefs.HeaderMargin - prefs.FooterMargin, y);
  // Positions count from the printable corner, not the paper's edge, hence the subtraction. At 600
  // pixels per inch a margin of 5 mm is about 118 pixels; with an offset of 100, Left is about 18.
  FPrintArea.Left = MillimetersToPixels(prefs.LeftMargin, x) - GetHorizontalMargin();
  FPrintArea.Top = MillimetersToPixels(prefs.HeaderMargin, y) - GetVerticalMargin();
  FPrintArea.Right = FPrintArea.Left + FPrintArea.Width;
  FPrintArea.Bottom = MillimetersToPixels(prefs.HeaderMargin, y) + FPrintArea.Height - GetVerticalMargin();
}

bool TSPrintoutDevice::CheckPrintAreaPrefsMargins(TSPrintAreaPrefs& APrintAreaPrefs, int& AMinHorizontal,
                                                  int& AMaxHorizontal, int& AMinVertical, int& AMaxVertical) const {
  float w = 0, h = 0;
  GetPhysicalPaperSizes(GetOrientation(), w, h);
  // Rounded up so that a whole millimetre never falls inside the unprintable strip: 100 pixels at
  // 600 per inch are 4.23 mm, giving 5. The maximum is a sixth of the paper, rounded down: 35 for
  // a width of 210.
  AMinHorizontal = int(std::ceil(PixelsToMillimeters(GetHorizontalMargin(), GetPixelsPerInchX())));
  AMaxHorizontal = int(std::trunc(w / 6));
  AMinVertical = int(std::ceil(PixelsToMillimeters(GetVerticalMargin(), GetPixelsPerInchY())));
  AMaxVertical = int(std::trunc(h / 6));
  bool unchanged = true;
  // Max(Min(value, maximum), minimum): the minimum wins where the two cross.
  const auto clamp = [&unchanged](qint32& AValue, int AMin, int AMax) {
    // std::clamp would be undefined where the minimum exceeds the maximum, so the two steps are
    // written out.
    const qint32 clamped = std::max(std::min(AValue, AMax), AMin);
    if (clamped != AValue) unchanged = false;
    AValue = clamped;
  };
  TSPrintAreaPrefs& p = APrintAreaPrefs;
  clamp(p.HeaderMargin, AMinVertical, AMaxVertical);
  clamp(p.LeftMargin, AMinHorizontal, AMaxHorizontal);
  clamp(p.RightMargin, AMinHorizontal, AMaxHorizontal);
  clamp(p.FooterMargin, AMinVertical, AMaxVertical);
  // Uses the header margin clamped above, so the order matters. On A4 in portrait the vertical
  // maximum is 49: a header margin of 20 leaves at most 29 here, and one of 60 becomes 49 and
  // leaves 0.
  clamp(p.TopMargin, 0, AMaxVertical - p.HeaderMargin);
  clamp(p.BottomMargin, 0, AMaxVertical - p.FooterMargin);
  return unchanged;
}

bool TSPrintoutDevice::LinkPrintAreaPrefs(TSPrintAreaPrefs* APrintAreaPrefs) {
  FPrintAreaPrefs = APrintAreaPrefs;
  if (!APrintAreaPrefs) return true;
  TSPrintAreaPrefs& prefs = *APrintAreaPrefs;
  bool result = true;
  const bool landscape = prefs.PrinterOrientation == TPrinterOrientation::poLandscape &&
                         !prefs.Options.Contains(TSPrintAreaPrefsOption::ppoAutoOrientation);
  // Orientation and paper are set before the margins are checked, since the margin limits follow
  // from both.
  SetOrientation(landscape ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait);
  const TSStringList& papers = GetPapers();
  bool known = false;
  for (int i = 0; i < papers.Count() && !known; ++i) known = papers.Values(i) == prefs.PaperSize;
  if (known) {
    SetPaperSize(prefs.PaperSize);
  } else {
    // The device falls back to its own paper, which is written into the prefs below. On the
    // virtual device that is 9. The result is false even if the number in the prefs already equals
    // that paper.
    SetPaperSize(-1);
    result = false;
  }
  if (GetPaperSize() != prefs.PaperSize) {
    prefs.PaperSize = GetPaperSize();
    result = false;
  }
  int minH = 0, maxH = 0, minV = 0, maxV = 0;
  if (!CheckPrintAreaPrefsMargins(prefs, minH, maxH, minV, maxV)) result = false;
  return result;
}

std::unique_ptr<TSMetafile> TSPrintoutDevice::CreateMetafile() const {
  return std::make_unique<TSMetafile>(GetPixelsPerInchX(), GetPixelsPerInchY());
}

std::unique_ptr<QPainter> TSPrintoutDevice::CreateMetafileCanvas(TSMetafile& AMetafile) const {
  Q_ASSERT(AMetafile.PixelsPerInchX() == GetPixelsPerInchX());  // else fonts would take other pixel sizes
  return std::make_unique<QPainter>(&AMetafile);
}

// ---- TSVirtualDevice

TSVirtualDevice::TSVirtualDevice() : FCanvasImage(MakeMeasuringImage(PixelsPerInch, PixelsPerInch)) {}

const TSStringList& TSVirtualDevice::GetPapers() const { return AcquirePapers(); }

void TSVirtualDevice::GetPortraitPaperSizes(float& AWidth, float& AHeight) const {
  // The leading colons are needed: the member PaperWidth() would otherwise hide the function that
  // takes a paper number.
  AWidth = ::PaperWidth(GetPaperSize());
  AHeight = ::PaperHeight(GetPaperSize());
}

void TSVirtualDevice::UpdateDevice() {
  FOrientation = FPrintAreaPrefs ? FPrintAreaPrefs->PrinterOrientation : TPrinterOrientation::poPortrait;
}
