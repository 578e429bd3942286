// The looks, which bind a sheet, a sheet printout or a chart to its styles: TSLook,
// TSGridLook with one grid style per band kind (TSSheetLook, TSSheetPrintoutLook) and
// TSChartLook with its chart style.
#pragma once

#include <array>
#include <memory>

#include "formats/chartstyle.h"
#include "formats/formatobject.h"
#include "formats/sheetstyle.h"

class TSLook : public TSFormatObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSLook, TSFormatObject)

 public:
  qint8 FontSizeAdjustment = 0;
  // With loAutomaticStyle the look takes its styles from elsewhere and stores none.
  TSLookOptions Options;

  bool IsAutomaticStyle() const { return Options.Contains(TSLookOption::loAutomaticStyle); }
  virtual void Prepare(double AResolution, int APixelsPerInch, bool AIsOnScreen);

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSGridLook : public TSLook {
  TS_TAGFILE_ABSTRACT_CLASS(TSGridLook, TSLook)

 public:
  static constexpr int BandCount = static_cast<int>(EnumCount<TSBandKind>());

  ~TSGridLook() override;

  // nullptr while the band kind has no style.
  TSGridStyle* GetGridStyle(TSBandKind ABandKind) const { return FGridStyles[Ord(ABandKind)].get(); }
  void SetGridStyle(TSBandKind ABandKind, std::unique_ptr<TSGridStyle> AStyle);
  // A new style of the look's grid-style class.
  virtual std::unique_ptr<TSGridStyle> NewGridStyle() const = 0;
  TSGridStyle& AcquireGridStyle(TSBandKind ABandKind);
  void ReleaseGridStyle(TSBandKind ABandKind) { FGridStyles[Ord(ABandKind)].reset(); }

  // Those of the item band's style.
  qint32 BorderWidth() const;
  bool CollapseBorders() const;

  void Prepare(double AResolution, int APixelsPerInch, bool AIsOnScreen) override;
  // Prepares every style of the list like the look's own, with the look's border width.
  void PrepareSheetStyles(const QList<TSGridStyle*>& AGridStyles, double AResolution, int APixelsPerInch,
                          bool AIsOnScreen) const;
  // The band styles cleared, the data and total ones released; the item style stays.
  void Clear() override;

 protected:
  TSGridLook();
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  void ReadGridStyle(TSTagFile& ATagFile, TSGridStyle& AStyle, bool AAsStyle);
  std::array<std::unique_ptr<TSGridStyle>, BandCount> FGridStyles;
};

class TSSheetPrintoutLook;

class TSSheetLook : public TSGridLook {
  TS_TAGFILE_CLASS(TSSheetLook, TSGridLook)

 public:
  TSSheetLook();
  std::unique_ptr<TSGridStyle> NewGridStyle() const override { return std::make_unique<TSSheetStyle>(); }
  TSSheetStyle* SheetStyle(TSBandKind ABandKind) const { return static_cast<TSSheetStyle*>(GetGridStyle(ABandKind)); }
  // Brings the printout look's automatic styles into line with this look's styles.
  void UpdateSheetPrintoutLook(TSSheetPrintoutLook& ASheetPrintoutLook) const;
  void SetProgramDefaults() { FontSizeAdjustment = 3; }
};

class TSSheetPrintoutLook : public TSGridLook {
  TS_TAGFILE_CLASS(TSSheetPrintoutLook, TSGridLook)

 public:
  TSSheetPrintoutLook();
  ~TSSheetPrintoutLook() override;
  std::unique_ptr<TSGridStyle> NewGridStyle() const override { return std::make_unique<TSSheetPrintoutStyle>(); }
  TSSheetPrintoutStyle* SheetPrintoutStyle(TSBandKind ABandKind) const {
    return static_cast<TSSheetPrintoutStyle*>(GetGridStyle(ABandKind));
  }
  // The band's automatic style, made on first use (osAutomatic).
  TSSheetPrintoutStyle& AcquireAutomaticSheetPrintoutStyle(TSBandKind ABandKind);
  TSSheetPrintoutStyle* AutomaticSheetPrintoutStyle(TSBandKind ABandKind) const {
    return FAutomaticSheetPrintoutStyles[Ord(ABandKind)].get();
  }
  void Clear() override;
  void SetProgramDefaults() { FontSizeAdjustment = -1; }

 private:
  std::array<std::unique_ptr<TSSheetPrintoutStyle>, BandCount> FAutomaticSheetPrintoutStyles;
};

class TSChartLook : public TSLook {
  TS_TAGFILE_CLASS(TSChartLook, TSLook)

 public:
  // Set by the chart while it applies the look; never stored.
  bool ApplyChartPartStyles = false;
  qint32 PixelsPerInch = 0;
  TSChartStyle ChartStyle;

  void Clear() override { ChartStyle.Clear(); }
  virtual void SetProgramDefaults() { FontSizeAdjustment = 3; }

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

// The look of printed charts, with defaults of its own.
class TSChartPrintoutLook : public TSChartLook {
  TS_TAGFILE_CLASS(TSChartPrintoutLook, TSChartLook)

 public:
  void SetProgramDefaults() override {
    FontSizeAdjustment = 3;
    Options = {TSLookOption::loAutomaticStyle};
  }
};
