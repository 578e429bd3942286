// Chart, layout, report, sheet and printout formats: defaults, records and the option
// names older files used.
#include "formats/formats.h"

#include <limits>

#include "formats/storedranges.h"
#include "foundation/storednumber.h"
#include "repository/tagfilerecords.h"

// Keyed part records hold the key before the part's own records: copies kept as read
// must know that they open the part.
[[maybe_unused]] static const bool ChartFormatNestingTagsRegistered =
    RegisterNestingFileTag(189, true) && RegisterNestingFileTag(191, true) && RegisterNestingFileTag(194, true) &&
    RegisterNestingFileTag(197, true) && RegisterNestingFileTag(198, true);

// TSAxisFormat is registered as a class of its own although a chart format holds its axis formats
// by value and writes them as keyed parts under tag 189.
TS_REGISTER_TAGFILE_CLASS(TSAxisFormat);
TS_REGISTER_TAGFILE_CLASS(TSChartFormat);
TS_REGISTER_TAGFILE_CLASS(TSChartLayout);
TS_REGISTER_TAGFILE_CLASS(TSChartReportFormat);
TS_REGISTER_TAGFILE_CLASS(TSSheetFormat);
TS_REGISTER_TAGFILE_CLASS(TSSheetPrintoutFormat);
// This class adds no records: it reads and writes tags 878 to 880 through TSSheetPrintoutFormat,
// and only its defaults differ.
TS_REGISTER_TAGFILE_CLASS(TSChartSheetPrintoutFormat);
TS_REGISTER_TAGFILE_CLASS(TSReadPrefs);

// Option sets are written also when empty, as a record of their tag alone that opens nothing.
[[maybe_unused]] static const bool FormatOptionTagsRegistered =
    RegisterNestingFileTag(121, false) && RegisterNestingFileTag(196, false) && RegisterNestingFileTag(212, false) &&
    RegisterNestingFileTag(873, false) && RegisterNestingFileTag(880, false) && RegisterNestingFileTag(753, false);

// ---- option helpers

void SetChartFormatOption(TSChartFormatOptions& AOptions, TSChartFormatOption AOption, int AMode) {
  // An AMode of -1 is first resolved to 0 or 1 from the present state, so toggling twice restores
  // the set. A mode other than -1, 0 and 1 changes nothing.
  SetOptionMode(AOptions, AOption, AMode);
}
void SetChartLayoutOption(TSChartLayoutOptions& AOptions, TSChartLayoutOption AOption, int AMode) {
  SetOptionMode(AOptions, AOption, AMode);
}
void SetSheetFormatOption(TSSheetFormatOptions& AOptions, TSSheetFormatOption AOption, int AMode) {
  SetOptionMode(AOptions, AOption, AMode);
}
void SetSheetPrintoutFormatOption(TSSheetPrintoutFormatOptions& AOptions, TSSheetPrintoutFormatOption AOption,
                                  int AMode) {
  SetOptionMode(AOptions, AOption, AMode);
}

// Maps by name, not by ordinal, because the two enumerations list their values at different
// positions: lhspfoPrintHeads comes first among the layer options, while its namesake
// spfoPrintHeads comes after ten others.
TSSheetPrintoutFormatOption GetSheetPrintoutFormatOption(TSLayerSheetPrintoutFormatOption AOption) {
  // The names match once the layer prefix "lh" is stripped.
  const auto option = EnumFromName<TSSheetPrintoutFormatOption>(EnumName(AOption).mid(2));
  // Q_ASSERT checks only in debug builds, while the dereference below relies on the match in every
  // build. A new layer option must therefore come together with a sheet-printout option of the
  // same name, less the "lh".
  Q_ASSERT(option);  // every layer option has its namesake
  return *option;
}

// ---- axis format

void TSAxisFormat::WriteTags(TSTagFile& ATagFile) const {
  // Tags 120 and 121 belong to this class and must stay paired with the cases in ReadTag, since a
  // value is found again by its tag alone.
  ATagFile.AppendInteger(120, MinorGridInterval);
  ATagFile.AppendSet(121, Options);
}

bool TSAxisFormat::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    // The lower bound is 2 and not 0, unlike many other integers here, because MinorGridInterval
    // already starts at 2 in the class: no unset axis format holds 0.
    case 120: MinorGridInterval = NextIntegerIn(ATagFile, 2, 10); return true;
    case 121: Options = ATagFile.NextSet<TSAxisFormatOption>(); return true;
    // A tag this class does not know goes to the base class, whose answer tells the caller whether
    // the record was taken. Each case that does take a record must consume its value before
    // returning true.
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- chart format

TSChartFormat::TSChartFormat() {
  // The position in LegendFormats is the ordinal of the legend kind, and each element is told its
  // own kind here. The array has two elements for the two kinds, so a third kind needs a larger
  // array or this loop writes past its end.
  for (TSLegendKind kind : EnumValues<TSLegendKind>()) LegendFormats[Ord(kind)].SetLegendKind(kind);
}

// Touches only what it names: axis formats, title formats and legend formats keep what they hold.
// Calling it on a format already in use is therefore not a full reset.
void TSChartFormat::SetProgramDefaults() {
  Angle = 45;
  ChartKind = TSChartKind::ckVertical;
  Depth = 15;
  Elevation = 60;
  MinItemSize = 8;
  Options = {TSChartFormatOption::cfoAutomaticLegends};
  // Include adds marks to whatever options the pie series format already has, while the
  // assignments to Options around it replace the whole set.
  SeriesFormats[Ord(TSChartSeriesFamily::csfPie)].Options.Include(TSSeriesFormatOption::sfoShowMarks);
  TSSeriesMarkFormat& axis = SeriesMarkFormats[Ord(TSChartSeriesFamily::csfAxis)];
  axis.SeriesMarkKind = TSSeriesMarkKind::smkAbs;
  axis.Options = {TSSeriesMarkFormatOption::smfoMultiLine};
  TSSeriesMarkFormat& pie = SeriesMarkFormats[Ord(TSChartSeriesFamily::csfPie)];
  pie.SeriesMarkKind = TSSeriesMarkKind::smkItem;
  pie.Options = {TSSeriesMarkFormatOption::smfoMultiLine, TSSeriesMarkFormatOption::smfoShowCallout,
                 TSSeriesMarkFormatOption::smfoShowSymbol};
}

// The parts written with a key, tags 189, 191, 194, 197 and 198, are the ones registered as
// nesting at the top of the file, and the option set 196 is registered as not nesting. A new keyed
// part or option set needs the same registration as well as a case in ReadTag.
void TSChartFormat::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendInteger(188, Angle);
  AppendKeyedObjects<TSAxisKind>(ATagFile, 189, AxisFormats);
  ATagFile.AppendEnum(190, ChartKind);
  AppendKeyedObjects<TSChartTitleKind>(ATagFile, 191, ChartTitleFormats);
  ATagFile.AppendInteger(192, Depth);
  ATagFile.AppendInteger(193, Elevation);
  AppendKeyedObjects<TSLegendKind>(ATagFile, 194, LegendFormats);
  ATagFile.AppendInteger(195, MinItemSize);
  ATagFile.AppendSet(196, Options);
  AppendKeyedObjects<TSChartSeriesFamily>(ATagFile, 197, SeriesFormats);
  AppendKeyedObjects<TSChartSeriesFamily>(ATagFile, 198, SeriesMarkFormats);
}

bool TSChartFormat::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 188: Angle = NextIntegerIn(ATagFile, 0, 90); return true;
    // The key stored with the part selects the array element, so parts are matched by kind and not
    // by their order in the file.
    case 189: NextKeyedObject<TSAxisKind>(ATagFile, AxisFormats); return true;
    case 190: NextEnumInto(ATagFile, ChartKind); return true;
    case 191: NextKeyedObject<TSChartTitleKind>(ATagFile, ChartTitleFormats); return true;
    // The dialog edits depth from 1 and elevation from 15; a format never set keeps its 0.
    case 192: Depth = NextIntegerIn(ATagFile, 0, MaxChartDepth); return true;
    case 193: Elevation = NextIntegerIn(ATagFile, 0, 90); return true;
    case 194: NextKeyedObject<TSLegendKind>(ATagFile, LegendFormats); return true;
    // No dialog sets the item size: pixels, as far as the other sizes of a chart go.
    case 195: MinItemSize = NextIntegerIn(ATagFile, 0, 100); return true;
    case 196:
      Options = ATagFile.NextSet<TSChartFormatOption>();
      // Older files had the footer and the sub-footer the other way round.
      if (ATagFile.FileFormatVersion() < Version7000000) {
        // The old footer flag is saved first because the next line overwrites it. A set from an
        // older file holding only cfoShowFooter ends with only cfoShowSubFooter; with both or
        // neither, nothing changes.
        const bool footer = Options.Contains(TSChartFormatOption::cfoShowFooter);
        Options.Set(TSChartFormatOption::cfoShowFooter, Options.Contains(TSChartFormatOption::cfoShowSubFooter));
        Options.Set(TSChartFormatOption::cfoShowSubFooter, footer);
      }
      return true;
    case 197: NextKeyedObject<TSChartSeriesFamily>(ATagFile, SeriesFormats); return true;
    case 198: NextKeyedObject<TSChartSeriesFamily>(ATagFile, SeriesMarkFormats); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- chart layout

TSChartLayoutBuffer::TSChartLayoutBuffer() { InitAxesLimits(); }

// Also resets the buffer's own page size to -1, which InitAxisLabels for a single axis leaves
// alone.
void TSChartLayoutBuffer::InitAxesLabels() {
  ChartPageSize = -1;
  for (TSAxisKind kind : EnumValues<TSAxisKind>()) InitAxisLabels(kind);
}

void TSChartLayoutBuffer::InitAxisLabels(TSAxisKind AAxisKind) {
  AxisLabelsAngles[Ord(AAxisKind)] = 0;
  AxisLabelsSizes[Ord(AAxisKind)] = 0;
}

void TSChartLayoutBuffer::InitAxesLimits() {
  // Any finite value read lowers the minimum and raises the maximum: after -5 and -3 they stand at
  // -5 and -3. With no value at all the minimum stays above the maximum, which marks an axis
  // without data.
  AxisMinimums.fill(std::numeric_limits<double>::max());
  // It must be lowest(), not min(): for a double, min() is the smallest positive normal number,
  // and negative data would never exceed it.
  AxisMaximums.fill(std::numeric_limits<double>::lowest());
}

void TSChartLayout::InitAxesLabels() {
  // Reaches only the buffers that exist, so on a layout whose InitChartLayoutBuffers has not run
  // this does nothing. The same holds for the three methods below.
  for (auto& buffer : ChartLayoutBuffers) buffer->InitAxesLabels();
}
void TSChartLayout::InitAxisLabels(TSAxisKind AAxisKind) {
  for (auto& buffer : ChartLayoutBuffers) buffer->InitAxisLabels(AAxisKind);
}
void TSChartLayout::InitAxesLimits() {
  for (auto& buffer : ChartLayoutBuffers) buffer->InitAxesLimits();
}
void TSChartLayout::InitUniformPiesRadius() {
  for (auto& buffer : ChartLayoutBuffers) buffer->InitUniformPiesRadius();
}

void TSChartLayout::InitChartLayoutBuffers(int ACount) {
  // Clearing destroys the old buffers, so a pointer to one of them must not be kept across this
  // call. An ACount of 0 or less leaves the list empty.
  ChartLayoutBuffers.clear();
  for (int i = 0; i < ACount; ++i) ChartLayoutBuffers.push_back(std::make_unique<TSChartLayoutBuffer>());
}

bool TSChartLayout::UpdatePiesPage(int AColumns, int ARows) {
  // The early return keeps the radii already worked out when the grid is unchanged. With a stored
  // 2 by 2, a call with 3 and 2 stores the new size, sets each radius back to -1 and returns true;
  // repeating that call returns false.
  if (PiesPageSize == QSize(AColumns, ARows)) return false;
  PiesPageSize = QSize(AColumns, ARows);
  InitUniformPiesRadius();
  return true;
}

void TSChartLayout::SetProgramDefaults() {
  ChartPageSize = 20;
  // The set is replaced, not extended, so cloCustomChartPageSize and cloHideSheet are off
  // afterwards even if they were on.
  Options = {TSChartLayoutOption::cloBestChartPageSize, TSChartLayoutOption::cloUniformAxisScale,
             TSChartLayoutOption::cloUniformChartRect, TSChartLayoutOption::cloUniformItemSize};
  PiesPageSize = QSize(2, 2);
}

void TSChartLayout::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendInteger(211, ChartPageSize);
  ATagFile.AppendSet(212, Options);
  ATagFile.AppendInteger(213, PiesPageSize.width());
  // The height has no tag of its own: it follows the width within record 213. Writer and reader
  // must keep the order width, then height.
  ATagFile.AddInteger(PiesPageSize.height());
}

bool TSChartLayout::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    // The dialogs edit from 1; a layout never set keeps its 0.
    case 211: ChartPageSize = NextIntegerIn(ATagFile, 0, MaxChartPageSize); return true;
    case 212: Options = ATagFile.NextSet<TSChartLayoutOption>(); return true;
    case 213: {
      // The bounds are sizes too, so up to 5 columns and 4 rows are accepted; swapping the two
      // numbers would change which side may reach 5.
      PiesPageSize = NextSizeIn(ATagFile, {0, 0}, {5, 4});
      return true;
    }
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- chart report format

void TSChartReportFormat::SetProgramDefaults() {
  BitmapPrintQuality = 2;
  // The nested layout is given its defaults here, so the caller need not do it separately.
  ChartLayout.SetProgramDefaults();
  FontSizeAdjustment = -1;
  GraphPageSize = QSize(1, 1);
  InternalMargin = 5;
}

void TSChartReportFormat::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendInteger(239, BitmapPrintQuality);
  ATagFile.AppendTagFileObject(240, &ChartLayout);
  ATagFile.AppendInteger(241, FontSizeAdjustment);
  // As with the pies page, the height is added to the record that the width opens.
  ATagFile.AppendInteger(242, GraphPageSize.width());
  ATagFile.AddInteger(GraphPageSize.height());
  ATagFile.AppendInteger(243, InternalMargin);
}

bool TSChartReportFormat::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    // The dialog offers qualities 1 to 4 and graphs 1 to 3 each way; a format never set
    // keeps its 0.
    case 239: BitmapPrintQuality = NextIntegerIn(ATagFile, 0, 4); return true;
    case 240: NextElement(ATagFile, ChartLayout); return true;
    // The bounds -1 to 6 fit a qint8, so the cast loses nothing. Widening them beyond 127 would
    // need a wider field.
    case 241: FontSizeAdjustment = static_cast<qint8>(NextIntegerIn(ATagFile, -1, 6)); return true;
    case 242: {
      GraphPageSize = NextSizeIn(ATagFile, {0, 0}, {3, 3});
      return true;
    }
    // No dialog sets the margin between graphs: millimetres, as far as the level header
    // indent, the report's other distance, goes.
    case 243: InternalMargin = NextIntegerIn(ATagFile, 0, 50); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- sheet format

TSSheetFormat::TSSheetFormat(TSObject* AOwner) : TSPlayGroundObject(AOwner) {
  // Clear and ReadTag use both scripts without a null test, so the constructor has to acquire them
  // before either can run.
  AcquireScript(AggregateTextScript)->SetDefaultString(QStringLiteral("Altro"));
  AcquireScript(NotAvailableTextScript)->SetDefaultString(QStringLiteral("-"));
}

void TSSheetFormat::Clear() {
  AggregateTextScript->Clear();
  NotAvailableTextScript->Clear();
}

// Leaves both text scripts as they are; their fallback texts come from the constructor.
void TSSheetFormat::SetProgramDefaults() {
  using O = TSSheetFormatOption;
  DisplayColumnHeaderMode = TSColumnHeaderMode::chmDisplayAndUnitOfMeasurement;
  LabelColumnHeaderMode = TSColumnHeaderMode::chmDisplay;
  MaxCellLinesCount = 4;
  MaxHeaderLinesCount = 4;
  MaxTopLevelsCount = 8;
  // Eight options stay off: grouping by section kind, hiding unavailable groups, omissis, seasons
  // from last, top mode captions, units of measurement, verbose column headers and zeros.
  Options = {O::sfoAutoSectionPosition, O::sfoHideExtendedRow,   O::sfoHideRedundantHeaders, O::sfoMultiLineCells,
             O::sfoMultiLineHeaders,    O::sfoShowColumnHeaders, O::sfoShowLevelLabels,     O::sfoShowLevelHeaders,
             O::sfoShowLevelModesIcons, O::sfoShowPivotTotals,   O::sfoShowRowNumbers,      O::sfoShowSectionHeaders,
             O::sfoShowSliceHeaders,    O::sfoShowSortArrows,    O::sfoShowTitle,           O::sfoShowTotals};
}

void TSSheetFormat::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendLocaleString(866, AggregateTextScript.get());
  ATagFile.AppendEnum(867, DisplayColumnHeaderMode);
  ATagFile.AppendEnum(868, LabelColumnHeaderMode);
  ATagFile.AppendInteger(869, MaxCellLinesCount);
  ATagFile.AppendInteger(870, MaxHeaderLinesCount);
  ATagFile.AppendInteger(871, MaxTopLevelsCount);
  ATagFile.AppendLocaleString(872, NotAvailableTextScript.get());
  ATagFile.AppendSet(873, Options);
}

bool TSSheetFormat::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  using O = TSSheetFormatOption;
  const int version = ATagFile.FileFormatVersion();
  switch (AFileTag) {
    case 866: AggregateTextScript->ReadFromTagFile(ATagFile); return true;
    case 867: NextEnumInto(ATagFile, DisplayColumnHeaderMode); return true;
    case 868: NextEnumInto(ATagFile, LabelColumnHeaderMode); return true;
    // The dialog edits lines from 2 to 8 and top levels from 4 to 16; 0, a format never set,
    // or no top levels, stays.
    case 869: MaxCellLinesCount = NextIntegerIn(ATagFile, 0, 8); return true;
    case 870: MaxHeaderLinesCount = NextIntegerIn(ATagFile, 0, 8); return true;
    case 871: MaxTopLevelsCount = NextIntegerIn(ATagFile, 0, 16); return true;
    case 872: NotAvailableTextScript->ReadFromTagFile(ATagFile); return true;
    case 873:
      // Older versions behaved as these options now do, without naming them.
      Options = ATagFile.NextSet<O>();
      // These additions must follow the read above, which replaces the whole set. A file of
      // version 5001000 gains sfoHideExtendedRow and sfoShowPivotTotals but not
      // sfoAutoSectionPosition; one below 5000000 gains all three.
      if (version < Version7000000) Options.Include(O::sfoHideExtendedRow);
      if (version < Version5001001) Options.Include(O::sfoShowPivotTotals);
      if (version < Version5000000) Options.Include(O::sfoAutoSectionPosition);
      // Depends on what the file itself stored: only an older set that shows level headers gets
      // verbose column headers. New formats show level headers without them.
      if (version < Version7000000 && Options.Contains(O::sfoShowLevelHeaders)) Options.Include(O::sfoShowVerboseColumnHeaders);
      return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- sheet-printout format

TSSheetPrintoutFormat::TSSheetPrintoutFormat(TSObject* AOwner) : TSPlayGroundObject(AOwner) {
  AcquireScript(OmissisTextScript)->SetDefaultString(QStringLiteral("..."));
}

void TSSheetPrintoutFormat::SetProgramDefaults() {
  using O = TSSheetPrintoutFormatOption;
  // Six options stay off: the two that minimize column widths and page count, items on totals,
  // totals on heads, and skipping null items on heads and redundant nulls. LevelHeaderIndent is
  // not set here.
  Options = {O::spfoAutoLevelHeaderIndent,      O::spfoKeepBodyOnPage,
             O::spfoKeepPivotItemOnPage,        O::spfoMultiLineCells,
             O::spfoMultiLineHeaders,           O::spfoPrintAlarms,
             O::spfoPrintColumnHeaders,         O::spfoPrintHeads,
             O::spfoPrintItemColumnHeaders,     O::spfoPrintItemSliceHeaders,
             O::spfoPrintRowNumbers,            O::spfoPrintSectionHeaders,
             O::spfoPrintSliceHeaders,          O::spfoPrintTitle,
             O::spfoPrintTotals,                O::spfoRepeatHeads,
             O::spfoRepeatItemBand,             O::spfoSkipRedundantColumnHeaders,
             O::spfoSkipRedundantPivotHeaders,  O::spfoSkipRedundantSectionHeaders,
             O::spfoSkipRedundantSliceHeaders,  O::spfoSkipRedundantTotals};
}

// Replaces the base defaults without calling them. Its six options are all in the base set too, so
// the difference is what it omits, such as totals, alarms and repeated heads.
void TSChartSheetPrintoutFormat::SetProgramDefaults() {
  using O = TSSheetPrintoutFormatOption;
  Options = {O::spfoMultiLineCells,   O::spfoMultiLineHeaders,  O::spfoPrintColumnHeaders,
             O::spfoPrintRowNumbers,  O::spfoPrintSliceHeaders, O::spfoPrintTitle};
}

void TSSheetPrintoutFormat::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendInteger(878, LevelHeaderIndent);
  ATagFile.AppendLocaleString(879, OmissisTextScript.get());
  ATagFile.AppendSet(880, Options);
}

bool TSSheetPrintoutFormat::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  using O = TSSheetPrintoutFormatOption;
  const int version = ATagFile.FileFormatVersion();
  switch (AFileTag) {
    case 878: LevelHeaderIndent = NextIntegerIn(ATagFile, 0, 50); return true;
    case 879: OmissisTextScript->ReadFromTagFile(ATagFile); return true;
    case 880:
      Options = ATagFile.NextSet<O>();
      // The version tests add up and are not alternatives: a file below 5000000 passes both and
      // gains eight options, while one of version 5000500 gains only the six below.
      if (version < Version5000000) Options |= TSSheetPrintoutFormatOptions{O::spfoKeepPivotItemOnPage, O::spfoPrintAlarms};
      if (version < Version5001000)
        Options |= TSSheetPrintoutFormatOptions{O::spfoAutoLevelHeaderIndent,  O::spfoPrintHeads,
                                                O::spfoPrintItemColumnHeaders, O::spfoPrintItemSliceHeaders,
                                                O::spfoPrintTotals,            O::spfoRepeatHeads};
      return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- read prefs

void TSReadPrefs::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendEnum(752, Mode);
  ATagFile.AppendSet(753, Options);
}

bool TSReadPrefs::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    // A mode name not known here leaves Mode as it was, which in new preferences is rmAllLevels.
    case 752: NextEnumInto(ATagFile, Mode); return true;
    case 753: Options = ATagFile.NextSet<TSReadOption>(); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}
