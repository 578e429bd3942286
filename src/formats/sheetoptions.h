// The per-object options of the sheet model that a sheet customization keeps, in their
// stored form: bands, sections, slices, columns and values. Their behaviour on a sheet
// belongs to the sheets library.
#pragma once

#include "formats/sheetcustomization.h"
#include "repository/dimension.h"
#include "repository/script.h"

class TSLevelEntity;
class TSPrinterExtentSheetStyle;
class TSUnitOfMeasurement;
// The sheet classes the options point at while their sheet is open.
class TSColumn;
class TSSection;
class TSSlice;

TS_ENUM(TSSliceKind, slkCode, slkCounter, slkDescription, slkQuantity)

// The built-in option of a customization record, or nullptr for a tag whose class the
// sheets library supplies.
TSSheetObjectOption* CreateSheetObjectOption(int AFileTag, TSSheetCustomization* AOwner);

class TSGridObjectOption : public TSSheetStyleObjectOption {
  TS_TAGFILE_ABSTRACT_CLASS(TSGridObjectOption, TSSheetStyleObjectOption)

 public:
  using TSSheetStyleObjectOption::TSSheetStyleObjectOption;
  // Measured on the printer; never stored.
  qint32 PrinterExtent = 0;
  qint32 PrinterExtentIncrement = 0;
  qint32 PrinterLineHeight = 0;

  // The measures go, and with them the wrapping and narrowing the layout chose.
  virtual void ClearPrinterExtents();
  // The measured printed width and what the layout added to it.
  virtual qint32 GetPrintoutWidth(double AMultiLineWeight) const {
    Q_UNUSED(AMultiLineWeight);
    return PrinterExtent + PrinterExtentIncrement;
  }
};

class TSBandObjectOption : public TSGridObjectOption {
  TS_TAGFILE_ABSTRACT_CLASS(TSBandObjectOption, TSGridObjectOption)

 public:
  using TSGridObjectOption::TSGridObjectOption;
  std::unique_ptr<TSScript> HeaderScript;
  bool IsLabel = false;
  // Not owned, never stored: the styles the object is measured with on the printer, for
  // heights and for widths; set before each printout layout.
  std::array<const TSPrinterExtentSheetStyle*, 2> PrinterExtentSheetStyles{};

  void Clear() override;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSBandOption : public TSBandObjectOption {
  TS_TAGFILE_CLASS(TSBandOption, TSBandObjectOption)

 public:
  explicit TSBandOption(TSSheetCustomization* AOwner = nullptr);
  TSBandKind BandKind = TSBandKind::bkItem;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSSectionObjectOption : public TSBandObjectOption {
  TS_TAGFILE_ABSTRACT_CLASS(TSSectionObjectOption, TSBandObjectOption)

 public:
  using TSBandObjectOption::TSBandObjectOption;
  QString DisplayFormat;
  qint32 GridWidth = 0;
  TSIntervalKind IntervalKind = TSIntervalKind::ikRequest;
  qint8 IntervalId = 0;
  qint32 LeftPosition = 0;
  std::unique_ptr<TSScript> LegendScript;
  qint32 PrinterMultiLineExtent = 0;  // never stored
  qint32 ScreenTextExtent = 0;        // never stored
  qint8 SeasonId = 0;
  TSSectionKind SectionKind = TSSectionKind::sckItem;

  // Keeps the widest text measured on the screen (at most 200); with ofAutoWidth and
  // ASetWidth a narrower width grows to it.
  void CheckScreenTextExtent(qint32 ATextExtent, bool ASetWidth);
  void ClearPrinterExtents() override;
  // Wrapped text narrows the printed width by AMultiLineWeight of what wrapping saves, or
  // wholly with ofMinimizeColumnsWidth.
  qint32 GetPrintoutWidth(double AMultiLineWeight) const override;
  // A width the user chose (not the measured text's) is no longer automatic.
  virtual void SetGridWidth(qint32 AWidth);

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

// "Sezione " and the number of a custom section's (negative) season.
QString CustomSectionDescription(int ASeasonId);

class TSSectionOption : public TSSectionObjectOption {
  TS_TAGFILE_CLASS(TSSectionOption, TSSectionObjectOption)

 public:
  explicit TSSectionOption(TSSheetCustomization* AOwner = nullptr);
  bool ApplyLightAdjustment = false;
  TSGridBandKind GridBandKind = TSGridBandKind::gbkIndicator;
  // Not owned: the section the option serves while its sheet is open.
  TSSection* Section = nullptr;
  TSTimeRange SortTimeRange;

  QString GetCustomSectionDescription() const;
  bool ReadFromTagFile(TSTagFile& ATagFile) override;

 protected:
  void InternalClose() override;
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSSliceObjectOption : public TSSectionObjectOption {
  TS_TAGFILE_ABSTRACT_CLASS(TSSliceObjectOption, TSSectionObjectOption)

 public:
  using TSSectionObjectOption::TSSectionObjectOption;
  TSValue* Value = nullptr;
  const TSValue* OptionValue() const override { return Value; }

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSSliceOption : public TSSliceObjectOption {
  TS_TAGFILE_CLASS(TSSliceOption, TSSliceObjectOption)

 public:
  explicit TSSliceOption(TSSheetCustomization* AOwner = nullptr);
  bool SideMode = false;
  TSSliceKind SliceKind = TSSliceKind::slkCode;
  // Not owned, while the sheet is open: the slices the option serves.
  std::vector<TSSlice*> Slices;

  // Whether a slice of the kind is shown until the user decides: codes as the datamart's
  // presentation says, counters never, descriptions and quantities always.
  bool IsDefaultVisible() const;
  bool IsShown() const override { return GetVisible() || IsDefaultVisible(); }
  bool ReadFromTagFile(TSTagFile& ATagFile) override;

 protected:
  // The sheet has already unlinked the slices; the option forgets them.
  void InternalClose() override;
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSColumnOption : public TSSliceObjectOption {
  TS_TAGFILE_CLASS(TSColumnOption, TSSliceObjectOption)

 public:
  explicit TSColumnOption(TSSheetCustomization* AOwner = nullptr);
  ~TSColumnOption() override;
  std::unique_ptr<TSScript> AggregateTextScript;
  // The levels whose cells of the column are left blank (not owning its entities); stored
  // only while the option has ofBlanked.
  std::unique_ptr<TSList> BlankLevelEntities;
  // Placement on the screen and on paper, worked out by the column's sector; never stored.
  qint32 ColumnGridLeft = -1;
  qint32 ColumnGridWidth = 0;
  qint32 ColumnPrintoutLeft = 0;
  qint32 ColumnPrintoutWidth = 0;
  TSColumnKind ColumnKind = TSColumnKind::ckNone;
  TSDisplayKind DisplayKind = TSDisplayKind::dkNone;
  TSDisplayType DisplayType = TSDisplayType::dtNone;
  qint32 GridLeft = 0;
  // Not owned: for a seek column, the level entity of its block.
  TSLevelEntity* LevelEntity = nullptr;
  qint32 PrintoutLeft = 0;     // never stored
  qint32 SectorRowIndex = 0;   // never stored
  qint32 TopPosition = 0;
  // Not owned, while the sheet is open: the columns that share the option (one per pivot
  // column) and their slice.
  std::vector<TSColumn*> Columns;
  TSSlice* Slice = nullptr;

  TSList& AcquireBlankLevelEntities();
  // The unit the option's columns show their values in: by display type and kind, the
  // unit chosen for the value, the datamart's count or percent unit, or none.
  TSUnitOfMeasurement* GetUnitOfMeasurement() const;
  // The unit's display format (".00" added for averages and deviations of a unit that is
  // not a time), else the value's; with a sign pattern for signed values of the kinds
  // that can go below zero.
  QString GetDefaultDisplayFormat(const TSUnitOfMeasurement* AUnit) const;
  // Visible; a label option only while its display column is visible too.
  bool IsColumnVisible() const;
  // Whether a column of the kind is shown until the user decides: never a label; codes,
  // counters and descriptions; quantities but for statistics.
  bool IsDefaultVisible() const;
  bool IsShown() const override { return IsColumnVisible() || IsDefaultVisible(); }
  // Also empties the blank level entities.
  void Clear() override;
  bool ReadFromTagFile(TSTagFile& ATagFile) override;

 protected:
  // The sheet has already unlinked the columns; the option forgets them.
  void InternalClose() override;
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  int FLegacyDisplayType = -1;
};

class TSValueOption : public TSSheetObjectOption {
  TS_TAGFILE_CLASS(TSValueOption, TSSheetObjectOption)

 public:
  explicit TSValueOption(TSSheetCustomization* AOwner = nullptr);
  // Not owned, while the sheet is open: the slices that show the value.
  std::vector<TSSlice*> Slices;
  TSValue* Value = nullptr;
  const TSValue* OptionValue() const override { return Value; }
  // The unit chosen for the value; without one, the value's own.
  TSUnitOfMeasurement* GetUnitOfMeasurement() const;
  void SetUnitOfMeasurement(TSUnitOfMeasurement* AUnit) { FUnitOfMeasurement = AUnit; }
  bool ReadFromTagFile(TSTagFile& ATagFile) override;

 protected:
  // The sheet has already unlinked the slices; the option forgets them.
  void InternalClose() override;
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  TSUnitOfMeasurement* FUnitOfMeasurement = nullptr;  // not owned
};
