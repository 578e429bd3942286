// Sections of a band: the item section, one section per time interval, season and scenery
// of the answer, and the comparisons between them; with their options, descriptions, time
// frames, visibility and widths. The slices they hold are in slice.h.
#pragma once

#include <memory>
#include <vector>

#include "foundation/types.h"
#include "query/sectionobject.h"
#include "query/slice.h"

class TSPeriod;
class TSScenery;
class TSSectionOption;

class TSSection : public TSSectionObject {
 public:
  // The band's sections take the new section; its Id is its position there.
  TSSection(TSBand* ABand, TSSectionKind AKind, int ASeasonId, TSIntervalKind AIntervalKind, int AIntervalId);
  ~TSSection() override;

  QString ExpressionTag;
  bool HasIndipendentSliceHeaders = true;
  qint8 IntervalId = 0;
  TSIntervalKind IntervalKind = TSIntervalKind::ikRequest;
  TSPeriod* IntervalPeriod = nullptr;  // not owned
  TSSectionKind Kind;
  // Not owned: what a comparison section compares.
  TSSection* PrimarySection = nullptr;
  TSSection* SecondarySection = nullptr;
  TSScenery* Scenery = nullptr;  // not owned: the scenery of a primary or secondary section
  // A negative season marks a custom section.
  qint8 SeasonId = 0;
  TSSectionOption* SectionOption = nullptr;  // one of the customization's
  std::vector<std::unique_ptr<TSSlice>> Slices;
  std::vector<std::unique_ptr<TSSliceGroup>> SliceGroups;
  TSTimeRange TimeRange;

  TSBand* GetBand() const override { return FBand; }
  TSBandObjectOption* GetBandObjectOption() const override;
  TSSection* GetSection() const override { return const_cast<TSSection*>(this); }
  TSSheet* GetSheet() const override;
  TSSheetObjectKind SheetObjectKind() const override { return TSSheetObjectKind::sokSection; }
  int GetImageIndex() const override;
  int VisibleColumnCount() const override;
  // The option of the section's kind, season and interval; a new one copies the nearest
  // stored one of a coarser season or interval.
  TSBandObjectOption* AcquireBandObjectOption(bool AForceCreate, bool AInherit) override;

  // With slice groups, the sum over the right slices of the visible groups; without, the
  // option's width.
  void CalcGridWidth() override;
  void CalcPrintoutWidth() override;
  // Shares AIncrement among the visible slice groups in proportion to their printed
  // widths; the last one takes the rounding remainder.
  void AdjustPrintoutWidth(qint32 AIncrement, double AMultiLineWeight, bool ADoClear, int ALevelId) override;
  void SetGridWidth(qint32 AWidth) override;
  void InvalidateGridWidth() override;
  void InvalidatePrintoutWidth() override;

  bool CanChart() const override { return Kind != TSSectionKind::sckItem; }
  // Another visible section with a visible header stays in the item or data band.
  bool CanHide() const override;
  bool CanHideHeader() const override { return false; }
  // Shown while a slice has visible columns, hidden without.
  void CheckVisibility() override;
  void ForceVisibility() override;
  // The band places its sections and columns again and checks its own visibility.
  void VisibleChanged() override;
  void ClearGridBands() override;
  // Orders the slices by their options' left positions and numbers the placed ones.
  void UpdateSlicesPositions();

  QString GetDescription() const override;
  // The dates the section covers, in ADisplayFormat (primary and secondary sections) or
  // the nearest display format; a comparison gives both of its sections'.
  QString GetTimeFrame(const QString& ADisplayFormat = {}, const QString& ASeparator = QStringLiteral(" / ")) const;
  // The time frame within the period of APeriod holding AKeyDate (the section under one
  // month of a pivot on months covers that month); empty when they do not meet.
  QString GetPeriodTimeFrame(const TSPeriod& APeriod, TDateTime AKeyDate) const;
  // The interval period's display format; empty without one.
  QString GetDefaultDisplayFormat() const;
  TSSheetStyle* GetSheetStyle(TSSheetStyle* ASheetStyle, const TSItemOption* AItemOption) const override;
  // A time section names itself and its time to the scripts.
  void FillScriptStack() override;
  void EmptyScriptStack() override;

 private:
  // ARange formatted as the section's time frame in ADisplayFormat (or its nearest format).
  QString FormatSectionTimeRange(const TSTimeRange& ARange, const QString& ADisplayFormat) const;
  TSBand* FBand;
};

// Shows or hides a section option; a section shown for the first time (or while the left
// Ctrl key is held) goes to the end of its band, and shows one of its slices.
void SetSectionOptionVisible(TSSectionOption& AOption, bool AVisible);
