// TSSheetReport, the report of a sheet: which layers print as heads, where pages break,
// which layer is the body, the per-layer printout flags, the read prefs, the sheet-printout
// format and look, their file form, and handing all of it to the sheet printout for a
// device.
#pragma once

#include <array>
#include <memory>

#include "formats/formattypes.h"
#include "foundation/bits.h"
#include "printing/report.h"

class TSReadPrefs;
class TSSheet;
class TSSheetPrintout;
class TSSheetPrintoutFormat;
class TSSheetPrintoutLook;

inline constexpr int SheetReportBreakLayerIdFileTag = 884;
inline constexpr int SheetReportHeadLayerIdFileTag = 886;
inline constexpr int SheetReportLayersFlagsFileTag = 887;
inline constexpr int SheetReportReadPrefsFileTag = 888;
inline constexpr int SheetReportSheetPrintoutFormatFileTag = 889;
inline constexpr int SheetReportSheetPrintoutLookFileTag = 890;
// Older files: the totals flags of every layer, never custom.
inline constexpr int SheetReportLegacyPrintTotalsFileTag = 19900200;

class TSSheetReport : public TSReport {
  TS_TAGFILE_ABSTRACT_CLASS(TSSheetReport, TSReport)

 public:
  explicit TSSheetReport(TSObject* AOwner = nullptr);
  ~TSSheetReport() override;

  // Computed at each preparation.
  qint32 BodyLayerId = 0;
  // -1: no page breaks, no heads.
  qint32 BreakLayerId = -1;
  qint32 HeadLayerId = -1;
  // The per-layer options whose flags the user set layer by layer.
  TSLayerSheetPrintoutFormatOptions CustomLayerSheetPrintoutFormatOptions;
  // Per option, one bit per layer of the sheet.
  std::array<TSBits, EnumCount<TSLayerSheetPrintoutFormatOption>()> LayersFlags;
  qint32 PivotLayerId = -1;
  std::unique_ptr<TSReadPrefs> ReadPrefs;
  std::unique_ptr<TSSheetPrintoutFormat> SheetPrintoutFormat;
  std::unique_ptr<TSSheetPrintoutLook> SheetPrintoutLook;

  // The owner, as a sheet.
  TSSheet* GetSheet() const;
  // The sheet's description.
  QString GetAutomaticTitle() const override;
  // With a custom title, the title script's result.
  QString GetTitle() const override;
  bool CanPrintCover() const override { return true; }
  void Clear() override;
  void AcquireObjects() override;
  void InitMergeTagStringProvider(TSMergeTagStringProvider& AMergeTagStringProvider) const override;
  TSSheetPrintoutFormat& AcquireSheetPrintoutFormat(bool ASetDefault);
  TSSheetPrintoutLook& AcquireSheetPrintoutLook(bool ASetDefault);
  // Back to no heads and no breaks, the body at layer 0, the flags from the format.
  virtual void InitLayout();
  // Sizes the flag sets to the sheet's layers; with AReset, or for a set of another size,
  // the option stops being custom. Options that are not custom take the format's value.
  void InitLayersFlags(bool AReset);
  // Copies the settings into the sheet printout and prepares its styles for the device.
  void PrepareForDevice() override;
  // Whether the layer has the flag in the report's own sets.
  bool LayerFlag(TSLayerSheetPrintoutFormatOption AOption, int ALayerId) const;
  // A head or break layer id as the printout takes it: an id that names no layer above
  // the body layer (read from a damaged file, or left over from a sheet that has since lost
  // levels) is none (-1). Valid once PrepareForDevice has set BodyLayerId.
  qint32 PrintedLayerId(qint32 AId) const;

 protected:
  TSSheetPrintout& SheetPrintout();
  // The font step an automatic font size starts from until the layout is fitted: the grid
  // starts from the smallest when it minimizes its page count.
  virtual int AutomaticFontSizeAdjustment(const TSSheetPrintoutFormatOptions& AOptions) const;
  void ReadCustomLayersOption() override;
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  void PrepareSheetPrintoutFlags(TSSheetPrintout& APrintout);
  void PrepareSheetPrintoutLook(TSSheetPrintout& APrintout);
  // Set while the title script runs: a script that asks for the title gets the automatic one.
  mutable bool FTitleScriptRunning = false;
};
