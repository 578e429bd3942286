// Grid styles: their cell styles, preparation and records.
#include "formats/gridstyle.h"

#include "formats/storedranges.h"
#include "foundation/storednumber.h"

namespace {

// The widest separator the style's own dialog allows.
qint32 GridStyleMaxSeparator(const TSGridStyle& AStyle) {
  // The limit follows the concrete style's PatternObjectKind, so the same stored separator can be
  // in range for a printout style and out of range for a sheet style.
  return AStyle.PatternObjectKind() == TSPatternObjectKind::pokSheetPrintoutStyle ? MaxPrintoutSeparator
                                                                                 : MaxSheetSeparator;
}

// The index counts from akLowLow, so akNone, which lies before it, gives -1. AlarmGridCellStyle
// turns such an index into nullptr.
int AlarmIndex(TSAlarmKind AKind) { return Ord(AKind) - Ord(TSAlarmKind::akLowLow); }
int AlarmRowIndex(TSGridRowKind ARow) { return Ord(ARow) - Ord(TSGridRowKind::grkTotals); }
// The pivot row maps to 0. The other display rows must stay next to it in the enum, because the
// constructor uses this index without a range check.
int DisplayRowIndex(TSGridRowKind ARow) { return Ord(ARow) - Ord(TSGridRowKind::grkPivot); }
bool HasPivotRow(TSGridBandKind ABand) { return ABand == TSGridBandKind::gbkItem; }

}  // namespace

// The order of creation fixes each style's Id, since NewGridCellStyle numbers by position. The
// four alarm kinds with three rows each come first and take the Ids 0 to 11, so adding or moving a
// loop here renumbers the styles after it.
TSGridStyle::TSGridStyle() {
  for (TSAlarmKind alarm : AlarmKinds)
    for (TSGridRowKind row : AlarmRowKinds) FAlarmGridCellStyles[AlarmIndex(alarm)][AlarmRowIndex(row)] = NewGridCellStyle();
  // Each band makes its display styles and then its label styles before the next band starts.
  // Pivot places outside the item band are left at the nullptr their tables start with.
  for (TSGridBandKind band : EnumValues<TSGridBandKind>()) {
    for (TSGridRowKind row : DisplayRowKinds)
      if (row != TSGridRowKind::grkPivot || HasPivotRow(band))
        FDisplayGridCellStyles[Ord(band)][DisplayRowIndex(row)] = NewGridCellStyle();
    // Labels cover every row kind, not just the four display rows, so their table is indexed by
    // the plain enum value.
    for (TSGridRowKind row : EnumValues<TSGridRowKind>())
      if (row != TSGridRowKind::grkPivot || HasPivotRow(band)) FLabelGridCellStyles[Ord(band)][Ord(row)] = NewGridCellStyle();
  }
  FTitleGridCellStyle = NewGridCellStyle();
}

// The tables hold borrowed pointers. The styles belong to FGridCellStyles, which takes them
// through AddOwned.
TSGridStyle::~TSGridStyle() = default;

TSGridCellStyle* TSGridStyle::NewGridCellStyle() {
  auto* style = FGridCellStyles.AddOwned(std::make_unique<TSGridCellStyle>());
  // The style is already in the list here, so the first one sees a count of 1 and gets the Id 0.
  style->Id = FGridCellStyles.Count() - 1;
  return style;
}

TSGridCellStyle* TSGridStyle::AlarmGridCellStyle(TSAlarmKind AAlarmKind, TSGridRowKind ARowKind) const {
  const int a = AlarmIndex(AAlarmKind), r = AlarmRowIndex(ARowKind);
  // The check guards both ends: akNone and the pivot row give negative indexes, and other rows may
  // lie past the table.
  return a >= 0 && a < 4 && r >= 0 && r < 3 ? FAlarmGridCellStyles[a][r] : nullptr;
}

TSGridCellStyle* TSGridStyle::DisplayGridCellStyle(TSGridBandKind ABandKind, TSGridRowKind ARowKind) const {
  const int r = DisplayRowIndex(ARowKind);
  // A row in range can still yield nullptr, as the pivot entry is filled for the item band alone.
  return r >= 0 && r < 4 ? FDisplayGridCellStyles[Ord(ABandKind)][r] : nullptr;
}

TSGridCellStyle* TSGridStyle::LabelGridCellStyle(TSGridBandKind ABandKind, TSGridRowKind ARowKind) const {
  // No range check is needed because the table spans both enums completely.
  return FLabelGridCellStyles[Ord(ABandKind)][Ord(ARowKind)];
}

void TSGridStyle::Clear() {
  inherited::Clear();
  // The style objects are cleared in place and not replaced, so the pointers in the lookup tables
  // stay valid.
  for (TSGridCellStyle* style : FGridCellStyles) style->Clear();
}

void TSGridStyle::Prepare(double AResolution, int APixelsPerInch, int AFontSizeAdjustment, bool AIsOnScreen,
                          bool AClearType, bool ACollapseBorders) {
  // Releasing first keeps painters balanced: a second Prepare without it would acquire another
  // painter for every style while Unprepare releases once.
  Unprepare();
  for (TSGridCellStyle* style : FGridCellStyles)
    style->AcquirePainter(AResolution, APixelsPerInch, AFontSizeAdjustment, BandLightAdjustment, RowLightAdjustment,
                          BorderWidth, AIsOnScreen, AClearType, ACollapseBorders);
  SetState(TSObjectState::osPrepared, true);
}

void TSGridStyle::Unprepare() {
  // The state flag makes a repeated call do nothing, so no painter is released without having been
  // acquired.
  if (!States.Contains(TSObjectState::osPrepared)) return;
  for (TSGridCellStyle* style : FGridCellStyles) style->ReleasePainter();
  SetState(TSObjectState::osPrepared, false);
}

void TSGridStyle::ReadCellStyle(TSTagFile& ATagFile, TSGridCellStyle* AStyle) {
  if (AStyle) {
    ATagFile.NextTagFileObject(*AStyle);
    return;
  }
  TSGridCellStyle scratch;
  ATagFile.NextTagFileObject(scratch);
}

void TSGridStyle::WriteTags(TSTagFile& ATagFile) const {
  for (TSAlarmKind alarm : AlarmKinds)
    for (TSGridRowKind row : AlarmRowKinds) {
      // The place goes first, as alarm kind and row, and the style's own records follow. ReadTag
      // relies on exactly this sequence.
      ATagFile.AppendEnum(498, alarm);
      ATagFile.AddEnum(row);
      AlarmGridCellStyle(alarm, row)->WriteToTagFile(ATagFile);
    }
  ATagFile.AppendInteger(499, BandLightAdjustment);
  ATagFile.AppendInteger(500, BandSeparatorWidth);
  ATagFile.AppendInteger(501, BorderWidth);
  // The lookups return nullptr for places without a style, and those are skipped. Under 502 this
  // drops rows that are not display rows, and under both tags the pivot row outside the item band.
  for (int tag : {502, 503})
    for (TSGridBandKind band : EnumValues<TSGridBandKind>())
      for (TSGridRowKind row : EnumValues<TSGridRowKind>())
        if (const TSGridCellStyle* style = tag == 502 ? DisplayGridCellStyle(band, row) : LabelGridCellStyle(band, row)) {
          ATagFile.AppendEnum(tag, band);
          ATagFile.AddEnum(row);
          style->WriteToTagFile(ATagFile);
        }
  ATagFile.AppendInteger(505, RowLightAdjustment);
  ATagFile.AppendInteger(506, RowSeparatorHeight);
  ATagFile.AppendTagFileObject(507, FTitleGridCellStyle);
  inherited::WriteTags(ATagFile);
}

bool TSGridStyle::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 498: {
      const auto alarm = ATagFile.NextEnum<TSAlarmKind>();
      const auto row = ATagFile.NextEnum<TSGridRowKind>();
      // Both enums are read before either is tested, so an unknown alarm kind does not leave the
      // row unread. An unknown or unsuitable place gives nullptr, and ReadCellStyle then reads
      // into its scratch style.
      TSGridCellStyle* style = alarm && row ? AlarmGridCellStyle(*alarm, *row) : nullptr;
      ReadCellStyle(ATagFile, style);
      // One alarm style with a valid place is enough to stop ReadFromTagFile from deriving all
      // twelve.
      FAlarmStylesRead = FAlarmStylesRead || style;
      return true;
    }
    case 499:
      // The bounds -32 and 32 lie well inside qint8, which is what allows the narrowing cast.
      BandLightAdjustment = static_cast<qint8>(NextIntegerIn(ATagFile, -32, 32));
      return true;
    case 500:
      BandSeparatorWidth = NextIntegerIn(ATagFile, 0, GridStyleMaxSeparator(*this));
      return true;
    case 501:
      BorderWidth = NextIntegerIn(ATagFile, 1, 3);
      return true;
    case 502:
    case 503: {
      const auto band = ATagFile.NextEnum<TSGridBandKind>();
      const auto row = ATagFile.NextEnum<TSGridRowKind>();
      TSGridCellStyle* style = nullptr;
      if (band && row) style = AFileTag == 502 ? DisplayGridCellStyle(*band, *row) : LabelGridCellStyle(*band, *row);
      ReadCellStyle(ATagFile, style);
      // Only a display record counts as proof of a custom band; a label record under 503 does not
      // set the flag. A non-null style implies that band holds a value, so it can be dereferenced.
      if (AFileTag == 502 && style && *band == TSGridBandKind::gbkCustom) FCustomBandRead = true;
      return true;
    }
    case 504:
      // This tag carries no band or row and stands for the item band's pivot display style.
      // WriteTags stores the same style under 502.
      ReadCellStyle(ATagFile, DisplayGridCellStyle(TSGridBandKind::gbkItem, TSGridRowKind::grkPivot));
      return true;
    case 505:
      RowLightAdjustment = static_cast<qint8>(NextIntegerIn(ATagFile, -32, 32));
      return true;
    case 506:
      RowSeparatorHeight = NextIntegerIn(ATagFile, 0, GridStyleMaxSeparator(*this));
      return true;
    case 507:
      ReadCellStyle(ATagFile, FTitleGridCellStyle);
      return true;
    default:
      return inherited::ReadTag(ATagFile, AFileTag);
  }
}

bool TSGridStyle::ReadFromTagFile(TSTagFile& ATagFile) {
  // The flags describe one reading only. Without the reset, a second reading into the same object
  // would keep the first one's findings and skip the derivations.
  FAlarmStylesRead = false;
  FCustomBandRead = false;
  const bool result = inherited::ReadFromTagFile(ATagFile);
  // This must follow the inherited reading, because the alarm styles are copied from the primary
  // band's display styles, which have to be loaded by then.
  if (!FAlarmStylesRead) InitAlarmGridCellStyles(*this);
  if (!FCustomBandRead) FillCustomBandFromItemBand();
  return result;
}

void TSGridStyle::FillCustomBandFromItemBand() {
  // The custom band has no pivot style, so the null test skips that row. For each remaining row
  // the item band has a style to copy from.
  for (TSGridRowKind row : DisplayRowKinds)
    if (TSGridCellStyle* custom = DisplayGridCellStyle(TSGridBandKind::gbkCustom, row))
      custom->Assign(DisplayGridCellStyle(TSGridBandKind::gbkItem, row));
  for (TSGridRowKind row : EnumValues<TSGridRowKind>())
    if (TSGridCellStyle* custom = LabelGridCellStyle(TSGridBandKind::gbkCustom, row))
      custom->Assign(LabelGridCellStyle(TSGridBandKind::gbkItem, row));
}

void InitAlarmGridCellStyles(TSGridStyle& AGridStyle) {
  struct AlarmLook {
    TSAlarmKind Kind;
    TColor Background;
  };
  // The colour bytes run blue, green, red from high to low: 0x0080FF is blue 0, green 128, red
  // 255, which gives orange.
  static constexpr AlarmLook looks[] = {{TSAlarmKind::akLowLow, 0x0000EC},
                                        {TSAlarmKind::akLow, 0x0080FF},
                                        {TSAlarmKind::akHigh, 0x14DC60},
                                        {TSAlarmKind::akHighHigh, 0x00B000}};
  for (const AlarmLook& look : looks)
    for (TSGridRowKind row : TSGridStyle::AlarmRowKinds) {
      TSGridCellStyle* style = AGridStyle.AlarmGridCellStyle(look.Kind, row);
      // The copy comes first and the alarm look is laid over it; the other way round, Assign would
      // overwrite the look. Whatever is not set below keeps the primary band's settings for the
      // same row.
      style->Assign(AGridStyle.DisplayGridCellStyle(TSGridBandKind::gbkPrimary, row));
      style->BackgroundColor = look.Background;
      style->FontParams.Style.Include(TFontStyle::fsBold);
      style->Options.Exclude(TSGridCellStyleOption::gcsoDrawGradient);
      style->Options.Exclude(TSGridCellStyleOption::gcsoTransparent);
      style->FontParams.Color = 0xFFFFFF;
    }
}
