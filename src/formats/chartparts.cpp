// Chart part styles and formats: defaults and records.
#include "formats/chartparts.h"

#include "formats/storedranges.h"
#include "foundation/color.h"
#include "foundation/storednumber.h"
#include "repository/tagfilerecords.h"

// Turns the looks and contents of chart parts into tagged records and back, and maps series styles
// to their kinds and families. Each class pairs a WriteTags with a ReadTag, and the tag number is
// the only link between a stored value and its member, so the two must change together. ReadTag
// handles one tag per call and sets only what that tag stands for, so it does not rely on the
// order of the records. Tags a class does not know go to the inherited ReadTag. In the legend
// classes an option and the automatic state also decide which parts are stored.
TS_REGISTER_TAGFILE_CLASS(TSAxisStyle);
TS_REGISTER_TAGFILE_CLASS(TSAxisHeaderStyle);
TS_REGISTER_TAGFILE_CLASS(TSChartPanelStyle);
TS_REGISTER_TAGFILE_CLASS(TSChartTitleStyle);
TS_REGISTER_TAGFILE_CLASS(TSChartTitleFormat);
TS_REGISTER_TAGFILE_CLASS(TSLegendItemsFormat);
TS_REGISTER_TAGFILE_CLASS(TSLegendFormat);
TS_REGISTER_TAGFILE_CLASS(TSLegendStyle);
TS_REGISTER_TAGFILE_CLASS(TSLegendItemStyle);
TS_REGISTER_TAGFILE_CLASS(TSWallStyle);
TS_REGISTER_TAGFILE_CLASS(TSSeriesMarkFormat);
TS_REGISTER_TAGFILE_CLASS(TSSeriesMarkStyle);
TS_REGISTER_TAGFILE_CLASS(TSSeriesFormat);
TS_REGISTER_TAGFILE_CLASS(TSSeriesStyle);

// Option sets are written also when empty, as a record of their tag alone that opens nothing.
[[maybe_unused]] static const bool ChartPartOptionTagsRegistered =
    RegisterNestingFileTag(279, false) && RegisterNestingFileTag(569, false) && RegisterNestingFileTag(566, false) &&
    RegisterNestingFileTag(806, false) && RegisterNestingFileTag(811, false) && RegisterNestingFileTag(805, false);

// ---- conversions

TSChartSeriesKind ChartSeriesStyleToKind(TSChartSeriesStyle AStyle) {
  using S = TSChartSeriesStyle;
  // There is no default case, so a compiler that warns about unhandled enumerators can point here
  // when a style is added.
  switch (AStyle) {
    case S::cssBar: return TSChartSeriesKind::cskBar;
    // The stair variants fold into the plain kind, so a style cannot be recovered from its kind.
    case S::cssLine:
    case S::cssLineStairs:
    case S::cssLineInvertedStairs: return TSChartSeriesKind::cskLine;
    case S::cssArea:
    case S::cssAreaStairs:
    case S::cssAreaInvertedStairs: return TSChartSeriesKind::cskArea;
    case S::cssPie: return TSChartSeriesKind::cskPie;
    case S::cssPoint: return TSChartSeriesKind::cskPoint;
  }
  // Reached only by a value outside the styles listed above, which then counts as a bar.
  return TSChartSeriesKind::cskBar;
}

// Goes through the kind, so a new style has to be placed only in ChartSeriesStyleToKind. All kinds
// but the pie are in the axis family: cssPoint gives cskPoint and so csfAxis, and an unlisted
// value, taken for a bar, gives csfAxis too.
TSChartSeriesFamily ChartSeriesStyleToFamily(TSChartSeriesStyle AStyle) {
  return ChartSeriesStyleToKind(AStyle) == TSChartSeriesKind::cskPie ? TSChartSeriesFamily::csfPie
                                                                    : TSChartSeriesFamily::csfAxis;
}

// Lists the series styles that fit a chart kind: one for ckPies, eight for ckVertical and seven
// for any other kind.
QList<TSChartSeriesStyle> ChartKindToSeriesStyles(TSChartKind AKind) {
  using S = TSChartSeriesStyle;
  if (AKind == TSChartKind::ckPies) return {S::cssPie};
  QList<TSChartSeriesStyle> result{S::cssBar,  S::cssLine,       S::cssLineStairs,        S::cssLineInvertedStairs,
                                   S::cssArea, S::cssAreaStairs, S::cssAreaInvertedStairs};
  // Points go at the end, so the seven shared styles keep the same positions in both lists.
  if (AKind == TSChartKind::ckVertical) result.append(S::cssPoint);
  return result;
}

// ---- axis and axis header

TSAxisStyle::TSAxisStyle() {
  // The grids are already built with their type's defaults; only what an axis wants different is
  // set here. Major ticks come out one longer than minor ones, 3 against 2.
  Grid.Pen.SmallDots = true;
  Grid.Ticks.Length = 3;
  MinorGrid.Pen.SmallDots = true;
  MinorGrid.Ticks.Length = 2;
}

// Both margins go out as they stand. The limits of 0 to 32 are given only in ReadTag, so code that
// sets a margin has to keep within them for it to come back unchanged.
void TSAxisStyle::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendInteger(129, AxisMargin);
  ATagFile.AppendTagFileObject(130, &AxisPen);
  ATagFile.AppendTagFileObject(131, &Grid);
  ATagFile.AppendTagFileObject(132, &GridBand);
  ATagFile.AppendTagFileObject(133, &LabelsFont);
  ATagFile.AppendInteger(134, LabelsMargin);
  ATagFile.AppendTagFileObject(135, &MinorGrid);
}

// The result tells whether the tag was taken; for a tag not listed here the inherited method gives
// the answer.
bool TSAxisStyle::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    // No dialog sets the axis margin: pixels, as far as the labels margin goes.
    case 129: AxisMargin = NextIntegerIn(ATagFile, 0, 32); return true;
    case 130: NextElement(ATagFile, AxisPen); return true;
    case 131: NextElement(ATagFile, Grid); return true;
    case 132: NextElement(ATagFile, GridBand); return true;
    case 133: NextElement(ATagFile, LabelsFont); return true;
    case 134: LabelsMargin = NextIntegerIn(ATagFile, 0, 32); return true;
    case 135: NextElement(ATagFile, MinorGrid); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

void TSAxisHeaderStyle::WriteTags(TSTagFile& ATagFile) const { ATagFile.AppendTagFileObject(136, &TitleFont); }

bool TSAxisHeaderStyle::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag != 136) return inherited::ReadTag(ATagFile, AFileTag);
  NextElement(ATagFile, TitleFont);
  return true;
}

// ---- panel and titles

void TSChartPanelStyle::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendTagFileObject(215, &Border);
  // The layout of the four margins within the record is settled by AppendMargins and NextMargins,
  // so a class that writes with the one must read with the other.
  AppendMargins(ATagFile, 216, Margins);
  ATagFile.AppendTagFileObject(217, &Shadow);
  ATagFile.AppendTagFileObject(218, &WallPaper);
}

bool TSChartPanelStyle::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 215: NextElement(ATagFile, Border); return true;
    case 216: Margins = NextMargins(ATagFile); return true;
    case 217: NextElement(ATagFile, Shadow); return true;
    case 218: NextElement(ATagFile, WallPaper); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

void TSChartTitleStyle::WriteTags(TSTagFile& ATagFile) const { ATagFile.AppendTagFileObject(280, &ChartTitle); }

bool TSChartTitleStyle::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag != 280) return inherited::ReadTag(ATagFile, AFileTag);
  NextElement(ATagFile, ChartTitle);
  return true;
}

void TSChartTitleFormat::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendEnum(278, HorizontalAlignment);
  // A new option set needs its tag added to ChartPartOptionTagsRegistered above, because an empty
  // set leaves a record with nothing after the tag.
  ATagFile.AppendSet(279, Options);
}

bool TSChartTitleFormat::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 278: NextEnumInto(ATagFile, HorizontalAlignment); return true;
    // The set is replaced, not merged: options held before the read do not survive it.
    case 279: Options = ATagFile.NextSet<TSChartTitleFormatOption>(); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- legends

void TSLegendItemsFormat::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendEnum(568, LegendItemDataKind);
  ATagFile.AppendSet(569, LegendItemKinds);
}

bool TSLegendItemsFormat::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 568: NextEnumInto(ATagFile, LegendItemDataKind); return true;
    case 569: LegendItemKinds = ATagFile.NextSet<TSLegendItemKind>(); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// The kind has no tag of its own, so it has to come from the owner and not from the file. Any
// placement read or chosen earlier is overwritten: lkSerieses goes to lgaTop, any other kind to
// lgaRight. The member defaults are lgaLeft and haLeft with the kind lkChart, so even setting
// lkChart again changes the placement.
void TSLegendFormat::SetLegendKind(TSLegendKind AValue) {
  FLegendKind = AValue;
  Alignment = AValue == TSLegendKind::lkSerieses ? TSLegendAlignment::lgaTop : TSLegendAlignment::lgaRight;
  HorizontalAlignment = TSHorizontalAlignment::haCenter;
  VerticalAlignment = TSVerticalAlignment::vaTop;
}

// The reference points into this object and lives no longer than it does. A change of Options can
// make the next call return the other member, so callers should not hold on to the result across
// such a change.
const TSLegendItemsFormat& TSLegendFormat::LegendItemsFormat() const {
  return Options.Contains(TSLegendFormatOption::lfoCustomLegendItemsFormat) ? CustomLegendItemsFormat
                                                                            : AutomaticLegendItemsFormat;
}

void TSLegendFormat::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendEnum(563, Alignment);
  // The same option that makes LegendItemsFormat return the custom items decides whether they are
  // stored. Items set up and then switched off are therefore left out of the file.
  if (Options.Contains(TSLegendFormatOption::lfoCustomLegendItemsFormat))
    ATagFile.AppendTagFileObject(564, &CustomLegendItemsFormat);
  ATagFile.AppendEnum(565, HorizontalAlignment);
  ATagFile.AppendSet(566, Options);
  ATagFile.AppendEnum(567, VerticalAlignment);
}

bool TSLegendFormat::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 563: NextEnumInto(ATagFile, Alignment); return true;
    // The custom items are filled whatever Options holds at this moment, because WriteTags puts
    // tag 564 before tag 566. They come into use only once the option has been read as well.
    case 564: NextElement(ATagFile, CustomLegendItemsFormat); return true;
    case 565: NextEnumInto(ATagFile, HorizontalAlignment); return true;
    case 566: Options = ATagFile.NextSet<TSLegendFormatOption>(); return true;
    case 567: NextEnumInto(ATagFile, VerticalAlignment); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

void TSLegendStyle::WriteTags(TSTagFile& ATagFile) const {
  AppendMargins(ATagFile, 572, Margins);
  ATagFile.AppendTagFileObject(573, &Shape);
}

bool TSLegendStyle::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 572: Margins = NextMargins(ATagFile); return true;
    case 573: NextElement(ATagFile, Shape); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// Creates the cell style on first use and returns the same one afterwards; this object keeps
// ownership. Acquiring does not end the automatic state, so a caller that wants the style stored
// must also clear osAutomatic, as ReadTag does.
TSGridCellStyle& TSLegendItemStyle::AcquireGridCellStyle() {
  if (!GridCellStyle) GridCellStyle = std::make_unique<TSGridCellStyle>();
  return *GridCellStyle;
}

void TSLegendItemStyle::WriteTags(TSTagFile& ATagFile) const {
  // Both tests are needed. Clear makes the style automatic but keeps the cell style, so a filled
  // pointer alone does not mean there is something to store, and a style that is not automatic may
  // still have no cell style.
  if (!States.Contains(TSObjectState::osAutomatic) && GridCellStyle) ATagFile.AppendTagFileObject(570, GridCellStyle.get());
}

bool TSLegendItemStyle::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 570:
      ATagFile.NextTagFileObject(AcquireGridCellStyle());
      // The constructor starts out automatic; without this step the cell style just read would be
      // skipped by the next WriteTags.
      SetState(TSObjectState::osAutomatic, false);
      return true;
    // WriteTags has no such tag. With a field count of 1 or less the style stays as it is, yet the
    // tag still counts as taken and does not reach the inherited method.
    case 571:
      // Older files marked an automatic style with a record of one field.
      if (ATagFile.FieldCount() > 1) {
        SetState(TSObjectState::osAutomatic, true);
        // Unlike Clear, this deletes the cell style, so references handed out by
        // AcquireGridCellStyle end here.
        GridCellStyle.reset();
      }
      return true;
    default:
      return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- walls

void TSWallStyle::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendTagFileObject(987, &Background);
  ATagFile.AppendTagFileObject(988, &Border);
  ATagFile.AppendInteger(989, Transparency);
}

bool TSWallStyle::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 987: NextElement(ATagFile, Background); return true;
    case 988: NextElement(ATagFile, Border); return true;
    case 989: Transparency = NextIntegerIn(ATagFile, 0, 100); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- series marks

bool TSSeriesMarkFormat::CanSort() const {
  // A new mark kind that shows the item has to be added to this list. The default kind, smkAbs,
  // cannot be sorted.
  return SeriesMarkKind == TSSeriesMarkKind::smkItem || SeriesMarkKind == TSSeriesMarkKind::smkItemAbs ||
         SeriesMarkKind == TSSeriesMarkKind::smkItemPerc;
}

void TSSeriesMarkFormat::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendSet(806, Options);
  ATagFile.AppendEnum(807, SeriesMarkKind);
}

bool TSSeriesMarkFormat::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 806: Options = ATagFile.NextSet<TSSeriesMarkFormatOption>(); return true;
    case 807: NextEnumInto(ATagFile, SeriesMarkKind); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

void TSSeriesMarkStyle::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendTagFileObject(808, &Callout);
  // The colour goes out ahead of tag 809, out of numerical order; ReadTag selects by tag and does
  // not depend on it.
  ATagFile.AppendInteger(810, CustomColor);
  ATagFile.AppendTagFileObject(809, &ChartFont);
  ATagFile.AppendSet(811, Options);
  ATagFile.AppendTagFileObject(812, &Shape);
}

bool TSSeriesMarkStyle::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 808: NextElement(ATagFile, Callout); return true;
    case 809: NextElement(ATagFile, ChartFont); return true;
    case 810: CustomColor = ATagFile.NextInteger(); return true;
    case 811: Options = ATagFile.NextSet<TSSeriesMarkStyleOption>(); return true;
    case 812: NextElement(ATagFile, Shape); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- series

void TSSeriesFormat::WriteTags(TSTagFile& ATagFile) const {
  // Written without a check, while ReadTag gives the limits 2 to 10; the default of 2 is the
  // lowest value in that range.
  ATagFile.AppendInteger(804, MinorTicksInterval);
  ATagFile.AppendSet(805, Options);
}

bool TSSeriesFormat::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    // No dialog sets the minor ticks' interval: as far as an axis's minor grid interval goes.
    case 804: MinorTicksInterval = NextIntegerIn(ATagFile, 2, 10); return true;
    case 805: Options = ATagFile.NextSet<TSSeriesFormatOption>(); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// Adjusts the gradients and the brush after the members have taken their own defaults. The series
// background gets white as both brush and end colour, while the pointer's background gets only the
// automatic end colour flag.
TSSeriesStyle::TSSeriesStyle() {
  Background.Brush.Color = clWhite;
  Background.Gradient.AutomaticEndColor = true;
  Background.Gradient.EndColor = clWhite;
  Pointer.Background.Gradient.AutomaticEndColor = true;
}

void TSSeriesStyle::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendInteger(826, AutomaticColor);
  ATagFile.AppendTagFileObject(827, &Background);
  ATagFile.AppendInteger(828, BarDepthPercent);
  ATagFile.AppendInteger(829, BarOffsetPercent);
  ATagFile.AppendEnum(830, BarSeriesStyle);
  ATagFile.AppendInteger(831, BarWidthPercent);
  ATagFile.AppendTagFileObject(832, &BorderPen);
  // Writes one record per family, holding the family first and its flag second. With the default
  // {false, true}, the family with ordinal 0 is stored with false and the one with ordinal 1 with
  // true.
  for (TSChartSeriesFamily family : EnumValues<TSChartSeriesFamily>()) {
    ATagFile.AppendEnum(833, family);
    ATagFile.AddBoolean(ColorEachPoint[Ord(family)]);
  }
  ATagFile.AppendInteger(834, CustomColor);
  ATagFile.AppendTagFileObject(835, &LinePen);
  AppendMargins(ATagFile, 836, Margins);
  ATagFile.AppendTagFileObject(837, &Pointer);
  ATagFile.AppendTagFileObject(838, &Shadow);
  ATagFile.AppendInteger(839, Transparency);
}

bool TSSeriesStyle::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 826: AutomaticColor = ATagFile.NextInteger(); return true;
    case 827: NextElement(ATagFile, Background); return true;
    case 828: BarDepthPercent = NextIntegerIn(ATagFile, 1, MaxBarPercent); return true;
    // The offset may go either way from its default of 0, so its range is symmetrical. Depth and
    // width start at 1, which leaves zero out of their range.
    case 829: BarOffsetPercent = NextIntegerIn(ATagFile, -MaxBarPercent, MaxBarPercent); return true;
    case 830: NextEnumInto(ATagFile, BarSeriesStyle); return true;
    case 831: BarWidthPercent = NextIntegerIn(ATagFile, 1, MaxBarPercent); return true;
    case 832: NextElement(ATagFile, BorderPen); return true;
    case 833: {
      const auto family = ATagFile.NextEnum<TSChartSeriesFamily>();
      // The flag is read before the family is tested, so both fields are consumed in the order
      // they were written.
      const bool value = ATagFile.NextBoolean();
      // A family that was not recognised has no place in the array, so its flag is dropped and the
      // others stay untouched.
      if (family) ColorEachPoint[Ord(*family)] = value;
      return true;
    }
    // Colours are taken as read, without the limits that the percentages get.
    case 834: CustomColor = ATagFile.NextInteger(); return true;
    case 835: NextElement(ATagFile, LinePen); return true;
    case 836: Margins = NextMargins(ATagFile); return true;
    case 837: NextElement(ATagFile, Pointer); return true;
    case 838: NextElement(ATagFile, Shadow); return true;
    case 839: Transparency = NextIntegerIn(ATagFile, 0, 100); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}
