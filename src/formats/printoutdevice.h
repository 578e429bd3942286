// Output devices: TSPrintoutDevice, which turns print-area preferences into a print area
// in device pixels, and TSVirtualDevice, the printer-independent device of 1200 pixels per
// inch on which previews and exports are laid out; TSMetafile, a recorded page that
// reports the resolution of the device it was made for.
#pragma once

#include <QImage>

#include <memory>

#include "formats/printprefs.h"
#include "foundation/displaylist.h"
#include "foundation/stringlist.h"

class QPainter;

// A page recorded once and replayed on a preview, a printer or a PDF. It reports the
// resolution of its device, so that fonts set on a painter over it take their pixel
// sizes at that resolution, as they will be measured.
class TSMetafile : public TSDisplayList {
 public:
  using TSDisplayList::TSDisplayList;
};

class TSPrintoutDevice {
 public:
  virtual ~TSPrintoutDevice();

  // The paint device on which text is measured for this device (its "device context").
  virtual QPaintDevice* GetHandle() const = 0;
  // The unprintable offsets of the left and top edges, in device pixels.
  virtual int GetHorizontalMargin() const = 0;
  virtual int GetVerticalMargin() const = 0;
  virtual TPrinterOrientation GetOrientation() const = 0;
  virtual void SetOrientation(TPrinterOrientation AValue) = 0;
  // The paper names, each with its paper number as value.
  virtual const TSStringList& GetPapers() const = 0;
  virtual int GetPaperSize() const = 0;
  // -1 chooses the device's default paper.
  virtual void SetPaperSize(int AValue) = 0;
  virtual int GetPixelsPerInchX() const = 0;
  virtual int GetPixelsPerInchY() const = 0;
  // The physical width and height of the current paper in millimetres, in portrait.
  virtual void GetPortraitPaperSizes(float& AWidth, float& AHeight) const = 0;
  // Computes the paper size and the print area from the linked print-area prefs.
  virtual void CalculatePrintArea();
  // Keeps the print prefs (not owned); the printer device also applies them with AUpdate.
  virtual void LinkPrintPrefs(TSPrintPrefs* APrintPrefs, bool AUpdate);
  // Brings the device into line with the linked prefs.
  virtual void UpdateDevice() {}

  // Links the prefs (not owned) and brings them and the device into line: true when the
  // device could take them unchanged, false when the prefs were adjusted.
  bool LinkPrintAreaPrefs(TSPrintAreaPrefs* APrintAreaPrefs);
  // Clamps the prefs' margins to what the device allows and answers the limits in
  // millimetres; true when no margin had to change.
  bool CheckPrintAreaPrefsMargins(TSPrintAreaPrefs& APrintAreaPrefs, int& AMinHorizontal, int& AMaxHorizontal,
                                  int& AMinVertical, int& AMaxVertical) const;
  // The physical paper sizes in millimetres for an orientation.
  void GetPhysicalPaperSizes(TPrinterOrientation AOrientation, float& AWidth, float& AHeight) const;
  // A painter drawing into AMetafile for this device; the caller frees it before the
  // metafile. AMetafile must have been made with the device's resolution.
  std::unique_ptr<QPainter> CreateMetafileCanvas(TSMetafile& AMetafile) const;
  // A metafile of this device's resolution.
  std::unique_ptr<TSMetafile> CreateMetafile() const;

  int PaperHeight() const { return FPaperHeight; }
  int PaperWidth() const { return FPaperWidth; }
  const TSPrintArea& PrintArea() const { return FPrintArea; }
  TSPrintAreaPrefs* PrintAreaPrefs() const { return FPrintAreaPrefs; }
  TSPrintPrefs* PrintPrefs() const { return FPrintPrefs; }
  // Drops the links to prefs that are going away.
  void Unlink(const TSTagFileObject* APrefs);

 protected:
  int FPaperHeight = 0;
  int FPaperWidth = 0;
  TSPrintArea FPrintArea;
  TSPrintAreaPrefs* FPrintAreaPrefs = nullptr;
  TSPrintPrefs* FPrintPrefs = nullptr;
};

class TSVirtualDevice : public TSPrintoutDevice {
 public:
  static constexpr int PixelsPerInch = 1200;

  TSVirtualDevice();

  QPaintDevice* GetHandle() const override { return &FCanvasImage; }
  int GetHorizontalMargin() const override { return 0; }
  int GetVerticalMargin() const override { return 0; }
  TPrinterOrientation GetOrientation() const override { return FOrientation; }
  void SetOrientation(TPrinterOrientation AValue) override { FOrientation = AValue; }
  const TSStringList& GetPapers() const override;
  int GetPaperSize() const override { return FPaperSize == -1 ? PaperSizeA4 : FPaperSize; }
  void SetPaperSize(int AValue) override { FPaperSize = AValue; }
  int GetPixelsPerInchX() const override { return PixelsPerInch; }
  int GetPixelsPerInchY() const override { return PixelsPerInch; }
  void GetPortraitPaperSizes(float& AWidth, float& AHeight) const override;
  // The orientation of the linked print-area prefs; portrait without any.
  void UpdateDevice() override;

 private:
  // Text is measured on an image that reports 1200 pixels per inch: a picture would
  // report the screen's.
  mutable QImage FCanvasImage;
  TPrinterOrientation FOrientation = TPrinterOrientation::poPortrait;
  int FPaperSize = -1;
};

// A 1x1 image that reports the given resolution, for measuring text at that resolution.
QImage MakeMeasuringImage(int APixelsPerInchX, int APixelsPerInchY);

// The program's virtual device, made on first use and kept to the end; never free it.
TSVirtualDevice& GlobalVirtualDevice();
