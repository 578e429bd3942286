// Sheet styles, sheet-printout styles and the printer-extent comparison.
#include "formats/sheetstyle.h"

#include "foundation/color.h"
#include "foundation/storednumber.h"
#include "formats/storedranges.h"

// Derives the paper look of a sheet from its screen look, stores both as tagged records, and finds
// which cell styles need the most room on the printer. Each ReadTag takes the tags its own
// WriteTags produces, plus some of older files, and passes the others to the base class. The room
// comparison starts from one printout style taken over with AssignSheetPrintoutStyle and then
// meets further ones through CompareSheetPrintoutStyle. It works on plain pointers to cell styles
// that the printout styles own, so those must outlive it, and their painters and fonts must be
// prepared before the comparison.
TS_REGISTER_TAGFILE_CLASS(TSSheetStyle);
TS_REGISTER_TAGFILE_CLASS(TSSheetPrintoutStyle);

// ---- TSSheetStyle

TSSheetStyle::TSSheetStyle() { FLevelLabelGridCellStyle = NewGridCellStyle(); }

void TSSheetStyle::WriteTags(TSTagFile& ATagFile) const {
  // Plain integers, so that system colour values survive.
  for (TSSheetStyleColor slot : EnumValues<TSSheetStyleColor>()) {
    // Each colour is a record of its own, slot first and value second; ReadTag takes them in that
    // order.
    ATagFile.AppendEnum(895, slot);
    ATagFile.AddInteger(Color(slot));
  }
  ATagFile.AppendTagFileObject(897, FLevelLabelGridCellStyle);
  ATagFile.AppendSet(898, Options);
  inherited::WriteTags(ATagFile);
}

bool TSSheetStyle::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 895: {
      const auto slot = ATagFile.NextEnum<TSSheetStyleColor>();
      // The colour is read before the slot is tested, so that a record with an unknown slot is
      // still used up whole and the next tag is found where it starts.
      const TColor color = ATagFile.NextInteger();
      if (slot) SetColor(*slot, color);  // a slot of another version has no place here
      return true;
    }
    case 896:
      // WriteTags has no record for this tag, so the text is gone once the style is stored again.
      HTMTag = ATagFile.NextAnsiString();
      return true;
    case 897:
      ReadCellStyle(ATagFile, FLevelLabelGridCellStyle);
      return true;
    case 898:
      Options = ATagFile.NextSet<TSSheetStyleOption>();
      return true;
    default:
      return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// Overwrites the cell styles, separators and border width of the printout style, so changes made
// there earlier are lost; the block, body and head separators stay as they are.
void TSSheetStyle::UpdateSheetPrintoutStyle(TSSheetPrintoutStyle* ASheetPrintoutStyle, bool ADoLink) {
  if (!ASheetPrintoutStyle) return;
  TSSheetPrintoutStyle& p = *ASheetPrintoutStyle;
  p.TitleGridCellStyle()->Assign(TitleGridCellStyle());
  // The two header rows of a head come from the sheet's label styles, but its top row comes from
  // the display style.
  for (TSGridBandKind band : TSSheetPrintoutStyle::HeadBandKinds) {
    p.HeadGridCellStyle(band, TSGridRowKind::grkSliceHeader)->Assign(LabelGridCellStyle(band, TSGridRowKind::grkSliceHeader));
    p.HeadGridCellStyle(band, TSGridRowKind::grkColumnHeader)
        ->Assign(LabelGridCellStyle(band, TSGridRowKind::grkColumnHeader));
    p.HeadGridCellStyle(band, TSGridRowKind::grkTop)->Assign(DisplayGridCellStyle(band, TSGridRowKind::grkTop));
  }
  // Totals and top rows must stand out from the body on paper even where the screen
  // shows them alike: bolder, larger, darker.
  for (TSGridBandKind band : EnumValues<TSGridBandKind>()) {
    // The bottom row is the body that totals and top rows are measured against. It is used without
    // a test, so every band needs display styles for its bottom, totals and top rows.
    const TSGridCellStyle* bottom = DisplayGridCellStyle(band, TSGridRowKind::grkBottom);
    for (TSGridRowKind row : {TSGridRowKind::grkTotals, TSGridRowKind::grkTop}) {
      TSGridCellStyle* target = p.DisplayGridCellStyle(band, row);
      target->Assign(DisplayGridCellStyle(band, row));
      const bool totals = row == TSGridRowKind::grkTotals;
      // The target already holds the sheet's font here. If that font equals the body's, say size
      // 9, the totals row becomes bold at size 10 and the top row bold at size 9; a font that
      // already differs is kept.
      if (target->FontParams == bottom->FontParams) {
        target->FontParams.Style.Include(TFontStyle::fsBold);
        if (totals) ++target->FontParams.Size;
      }
      // Tested apart from the font: a row with its own font but the body's background is still
      // darkened, totals by twice as much as the top row.
      if (target->BackgroundColor == bottom->BackgroundColor)
        target->BackgroundColor = AdjustColorBrightness(target->BackgroundColor, totals ? -12 : -6);
    }
    // These rows are copied unchanged. A band may lack a style for a row, so the source is tested
    // here.
    for (TSGridRowKind row : {TSGridRowKind::grkPivot, TSGridRowKind::grkBottom})
      if (const TSGridCellStyle* source = DisplayGridCellStyle(band, row)) p.DisplayGridCellStyle(band, row)->Assign(source);
    for (TSGridRowKind row : EnumValues<TSGridRowKind>())
      if (const TSGridCellStyle* source = LabelGridCellStyle(band, row)) p.LabelGridCellStyle(band, row)->Assign(source);
  }
  for (TSAlarmKind alarm : AlarmKinds)
    for (TSGridRowKind row : AlarmRowKinds) {
      // Alarm cells are compared by font size alone, and with the primary band's screen style of
      // the same row, not with the bottom row. If alarm totals and primary totals are both size 9
      // on the screen, the alarm totals become bold at size 10 on paper.
      const TSGridCellStyle* source = AlarmGridCellStyle(alarm, row);
      TSGridCellStyle* target = p.AlarmGridCellStyle(alarm, row);
      target->Assign(source);
      // The bottom row is the body itself, so its plain copy stands.
      if (row == TSGridRowKind::grkBottom) continue;
      if (source->FontParams.Size == DisplayGridCellStyle(TSGridBandKind::gbkPrimary, row)->FontParams.Size) {
        target->FontParams.Style.Include(TFontStyle::fsBold);
        if (row == TSGridRowKind::grkTotals) ++target->FontParams.Size;
      }
    }
  p.BandLightAdjustment = BandLightAdjustment;
  p.BandSeparatorWidth = BandSeparatorWidth;
  p.BorderWidth = BorderWidth;
  p.RowLightAdjustment = RowLightAdjustment;
  p.RowSeparatorHeight = RowSeparatorHeight;
  // Sets or clears this one option and leaves the other printout options alone.
  p.Options.Set(TSSheetPrintoutStyleOption::rsoCollapseBorders, Options.Contains(TSSheetStyleOption::ssoCollapseBorders));
  // A plain pointer, so the printout style must live as long as the link is used. Without ADoLink
  // an earlier link stays in place.
  if (ADoLink) SheetPrintoutStyle = ASheetPrintoutStyle;
}

// IsEqual judges the style as it stands, so the grey has to be put in before the comparison and
// taken out again if no registered style matches.
void RepairLegacySheetStyleColor(TSSheetStyle& ASheetStyle) {
  const TColor remembered = ASheetStyle.Color(TSSheetStyleColor::sscNotMarkedText);
  ASheetStyle.SetColor(TSSheetStyleColor::sscNotMarkedText, RGBToColor(96, 96, 96));
  for (const TSStyle* registered : ASheetStyle.UserPrefsList())
    if (ASheetStyle.IsEqual(registered)) return;
  // Also reached when no style is registered, so the colour then stays as it was read.
  ASheetStyle.SetColor(TSSheetStyleColor::sscNotMarkedText, remembered);
}

// ---- TSSheetPrintoutStyle

namespace {
// The index into the first dimension of FHeadGridCellStyles. The constructor uses it unchecked, so
// a band added to HeadBandKinds needs an index here and a larger array.
int HeadBandIndex(TSGridBandKind ABand) {
  return ABand == TSGridBandKind::gbkIndicator ? 0 : ABand == TSGridBandKind::gbkItem ? 1 : -1;
}
// The second index, under the same rule: grkTop gives 2, while grkTotals gives -1 because it has
// no head style.
int HeadRowIndex(TSGridRowKind ARow) {
  switch (ARow) {
    case TSGridRowKind::grkSliceHeader: return 0;
    case TSGridRowKind::grkColumnHeader: return 1;
    case TSGridRowKind::grkTop: return 2;
    default: return -1;
  }
}
}  // namespace

TSSheetPrintoutStyle::TSSheetPrintoutStyle() {
  // The field belongs to the base class, so its default for paper is set here and not at a
  // declaration.
  RowSeparatorHeight = 4;
  for (TSGridBandKind band : HeadBandKinds)
    for (TSGridRowKind row : HeadRowKinds) FHeadGridCellStyles[HeadBandIndex(band)][HeadRowIndex(row)] = NewGridCellStyle();
}

TSGridCellStyle* TSSheetPrintoutStyle::HeadGridCellStyle(TSGridBandKind ABandKind, TSGridRowKind ARowKind) const {
  const int b = HeadBandIndex(ABandKind), r = HeadRowIndex(ARowKind);
  // Both indexes must be valid; one -1 is enough for nullptr, so callers with an arbitrary band or
  // row have to test the result.
  return b >= 0 && r >= 0 ? FHeadGridCellStyles[b][r] : nullptr;
}

void TSSheetPrintoutStyle::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendInteger(1106, BlockSeparatorHeight);
  ATagFile.AppendInteger(1107, BodySeparatorHeight);
  ATagFile.AppendInteger(1108, BodyTotalSeparatorHeight);
  ATagFile.AppendInteger(1110, HeadSeparatorHeight);
  ATagFile.AppendInteger(1109, HeadTotalSeparatorHeight);
  for (TSGridBandKind band : HeadBandKinds)
    for (TSGridRowKind row : HeadRowKinds) {
      // Band and row come before the cell style, because ReadTag needs both to find the style it
      // reads into. Two bands with three rows give six records.
      ATagFile.AppendEnum(882, band);
      ATagFile.AddEnum(row);
      HeadGridCellStyle(band, row)->WriteToTagFile(ATagFile);
    }
  ATagFile.AppendSet(883, Options);
  inherited::WriteTags(ATagFile);
}

bool TSSheetPrintoutStyle::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 1106:
      // Like the other separators, a height outside 0 to 20 is brought into that range.
      BlockSeparatorHeight = NextIntegerIn(ATagFile, 0, MaxPrintoutSeparator);
      return true;
    case 1107:
      BodySeparatorHeight = NextIntegerIn(ATagFile, 0, MaxPrintoutSeparator);
      return true;
    case 1108:
      BodyTotalSeparatorHeight = NextIntegerIn(ATagFile, 0, MaxPrintoutSeparator);
      return true;
    case 1109:
      HeadTotalSeparatorHeight = NextIntegerIn(ATagFile, 0, MaxPrintoutSeparator);
      return true;
    case 1110:
      HeadSeparatorHeight = NextIntegerIn(ATagFile, 0, MaxPrintoutSeparator);
      return true;
    case 882: {
      // Older files kept a section-header row too; it is read and dropped.
      const auto band = ATagFile.NextEnum<TSGridBandKind>();
      const auto row = ATagFile.NextEnum<TSGridRowKind>();
      // An unknown band or row, or a pair without a head style, gives nullptr; the cell style is
      // still read, so that the tags after it are found.
      ReadCellStyle(ATagFile, band && row ? HeadGridCellStyle(*band, *row) : nullptr);
      return true;
    }
    case 883:
      Options = ATagFile.NextSet<TSSheetPrintoutStyleOption>();
      return true;
    case 19800100: {
      const qint32 v = NextIntegerIn(ATagFile, 0, MaxPrintoutSeparator);
      BodySeparatorHeight = v;
      // One old height is spread over the five separators. A height of 4 gives block 4, body 4,
      // body total 1, head 8 and head total 4, the same as the defaults; 15 gives a head of 20,
      // since 30 is over the limit. In a newer file the tag sets the body separator alone.
      if (ATagFile.FileFormatVersion() <= LegacySeparatorVersion) {
        BlockSeparatorHeight = v;
        BodyTotalSeparatorHeight = v / 3;
        HeadSeparatorHeight = std::min(2 * v, MaxPrintoutSeparator);
        HeadTotalSeparatorHeight = v;
      }
      return true;
    }
    default:
      return inherited::ReadTag(ATagFile, AFileTag);
  }
}

void TSSheetPrintoutStyle::FillCustomBandFromItemBand() {
  // The base fills the band first, so that the two label rows assigned below are the ones that
  // stand.
  inherited::FillCustomBandFromItemBand();
  // On paper the custom band's totals and top labels look like the item band's values.
  for (TSGridRowKind row : {TSGridRowKind::grkTotals, TSGridRowKind::grkTop})
    LabelGridCellStyle(TSGridBandKind::gbkCustom, row)->Assign(DisplayGridCellStyle(TSGridBandKind::gbkItem, row));
}

// ---- TSPrinterExtentSheetStyle

int PrinterExtent(const TSGridCellStyle* AStyle, TSExtentKind AExtentKind) {
  // The painter and its font must exist before there is anything to measure. The result -1 cannot
  // be mistaken for a real extent, and KeepRoomiest relies on that.
  if (!AStyle || !AStyle->Painter() || !AStyle->Painter()->GridFont) return -1;
  const TSGridCellPainter& p = *AStyle->Painter();
  return AExtentKind == TSExtentKind::ekHeight
             ? p.DCTopMargin + p.GridFont->PrinterExtentSize.height() + p.DCBottomMargin
             : p.DCLeftMargin + p.GridFont->PrinterExtentSize.width() + p.DCRightMargin;
}

namespace {

// Keeps in each place the style that needs strictly more room; places where either
// side is missing or unprepared stay as they are.
template <typename Array>
void KeepRoomiest(TSExtentKind AKind, Array& AKept, const Array& AOther) {
  // Both arrays have the same type, so one pair of indexes means the same place in each.
  for (std::size_t i = 0; i < AKept.size(); ++i)
    for (std::size_t j = 0; j < AKept[i].size(); ++j) {
      const int kept = PrinterExtent(AKept[i][j], AKind), other = PrinterExtent(AOther[i][j], AKind);
      // With 34 kept, 36 replaces it and another 34 does not. With -1 kept, 36 does not replace it
      // either, so an object that was never assigned a printout style stays empty through every
      // comparison.
      if (kept >= 0 && other > kept) AKept[i][j] = AOther[i][j];
    }
}

}  // namespace

// Copies pointers, not cell styles: afterwards both objects refer to the same styles.
void TSPrinterExtentSheetStyle::AssignPrinterExtentSheetStyle(const TSPrinterExtentSheetStyle& APrinterExtentSheetStyle) {
  *this = APrinterExtentSheetStyle;
}

void TSPrinterExtentSheetStyle::AssignSheetPrintoutStyle(const TSSheetPrintoutStyle& ASheetPrintoutStyle) {
  // Filled from empty and assigned at the end, so no pointer of an earlier printout style is left
  // over.
  TSPrinterExtentSheetStyle result;
  // Alarm places count from the ordinal 1 and rows from grkTotals, so the kind with ordinal 0 has
  // no place here.
  for (TSAlarmKind alarm : TSGridStyle::AlarmKinds)
    for (TSGridRowKind row : TSGridStyle::AlarmRowKinds)
      result.AlarmGridCellStyles[Ord(alarm) - 1][Ord(row) - Ord(TSGridRowKind::grkTotals)] =
          ASheetPrintoutStyle.AlarmGridCellStyle(alarm, row);
  for (TSGridBandKind band : EnumValues<TSGridBandKind>()) {
    // Rows count from grkPivot. A style that a band lacks is stored as nullptr, which the
    // comparison skips.
    for (TSGridRowKind row : TSGridStyle::DisplayRowKinds)
      result.DisplayGridCellStyles[Ord(band)][Ord(row) - Ord(TSGridRowKind::grkPivot)] =
          ASheetPrintoutStyle.DisplayGridCellStyle(band, row);
    for (TSGridRowKind row : EnumValues<TSGridRowKind>())
      result.LabelGridCellStyles[Ord(band)][Ord(row)] = ASheetPrintoutStyle.LabelGridCellStyle(band, row);
  }
  // Head places follow the order of HeadBandKinds and HeadRowKinds, the same for every printout
  // style, so equal places can be compared.
  for (std::size_t b = 0; b < TSSheetPrintoutStyle::HeadBandKinds.size(); ++b)
    for (std::size_t r = 0; r < TSSheetPrintoutStyle::HeadRowKinds.size(); ++r)
      result.HeadGridCellStyles[b][r] = ASheetPrintoutStyle.HeadGridCellStyle(TSSheetPrintoutStyle::HeadBandKinds[b],
                                                                             TSSheetPrintoutStyle::HeadRowKinds[r]);
  *this = result;
}

// The roomiest style in height need not be the roomiest in width, so an object should be compared
// in one direction throughout.
void TSPrinterExtentSheetStyle::ComparePrinterExtentSheetStyle(TSExtentKind AExtentKind,
                                                               const TSPrinterExtentSheetStyle& APrinterExtentSheetStyle) {
  KeepRoomiest(AExtentKind, AlarmGridCellStyles, APrinterExtentSheetStyle.AlarmGridCellStyles);
  KeepRoomiest(AExtentKind, DisplayGridCellStyles, APrinterExtentSheetStyle.DisplayGridCellStyles);
  KeepRoomiest(AExtentKind, HeadGridCellStyles, APrinterExtentSheetStyle.HeadGridCellStyles);
  KeepRoomiest(AExtentKind, LabelGridCellStyles, APrinterExtentSheetStyle.LabelGridCellStyles);
}

void TSPrinterExtentSheetStyle::CompareSheetPrintoutStyle(TSExtentKind AExtentKind,
                                                          const TSSheetPrintoutStyle& ASheetPrintoutStyle) {
  // The temporary holds just pointers; those that win remain valid after it goes, because the cell
  // styles belong to ASheetPrintoutStyle.
  TSPrinterExtentSheetStyle other;
  other.AssignSheetPrintoutStyle(ASheetPrintoutStyle);
  ComparePrinterExtentSheetStyle(AExtentKind, other);
}
