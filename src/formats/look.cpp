// Looks: their band styles, preparation and records.
#include "formats/look.h"

#include "formats/formats.h"
#include "foundation/storednumber.h"
#include "repository/tagfilerecords.h"

// Keeps the looks of sheets, printouts and charts as tagged records and gets their grid styles
// ready for a resolution. A grid look owns at most one style for each band kind, and its item
// style settles border width and border collapsing for the whole look. Writing puts the styles
// first and then hands over to the base class for font size and options; reading sends each tag up
// the class chain until a class knows it. A sheet look can also push its styles into a printout
// look, which holds a second set of automatic styles for that purpose.
TS_REGISTER_TAGFILE_CLASS(TSSheetLook);
TS_REGISTER_TAGFILE_CLASS(TSSheetPrintoutLook);
TS_REGISTER_TAGFILE_CLASS(TSChartLook);
TS_REGISTER_TAGFILE_CLASS(TSChartPrintoutLook);

// Option sets are written also when empty, as a record of their tag alone that opens nothing.
[[maybe_unused]] static const bool LookOptionTagsRegistered =
    RegisterNestingFileTag(610, false);

// ---- TSLook

void TSLook::Prepare(double, int, bool) {}

void TSLook::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendInteger(609, FontSizeAdjustment);
  ATagFile.AppendSet(610, Options);
}

bool TSLook::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    // The bounds -1 to 6 fit a qint8 and take in the program defaults of the header, -1 for sheet
    // printouts and 3 for the other looks.
    case 609: FontSizeAdjustment = static_cast<qint8>(NextIntegerIn(ATagFile, -1, 6)); return true;
    case 610: Options = ATagFile.NextSet<TSLookOption>(); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- TSGridLook

// The item style is made by each concrete constructor, where the grid-style class is known.
TSGridLook::TSGridLook() = default;
TSGridLook::~TSGridLook() = default;

void TSGridLook::SetGridStyle(TSBandKind ABandKind, std::unique_ptr<TSGridStyle> AStyle) {
  // The band's former style is destroyed here, so pointers got earlier from GetGridStyle must not
  // be used afterwards. A null AStyle leaves the band without a style.
  FGridStyles[Ord(ABandKind)] = std::move(AStyle);
}

TSGridStyle& TSGridLook::AcquireGridStyle(TSBandKind ABandKind) {
  auto& style = FGridStyles[Ord(ABandKind)];
  if (!style) style = NewGridStyle();
  return *style;
}

qint32 TSGridLook::BorderWidth() const {
  const TSGridStyle* item = GetGridStyle(TSBandKind::bkItem);
  // A look without an item style falls back to a width of 1, and CollapseBorders to false.
  return item ? item->BorderWidth : 1;
}

bool TSGridLook::CollapseBorders() const {
  const TSGridStyle* item = GetGridStyle(TSBandKind::bkItem);
  return item && item->CollapseBorders();
}

void TSGridLook::Prepare(double AResolution, int APixelsPerInch, bool AIsOnScreen) {
  // Read once from the item style, so that all bands are prepared with the same answer.
  const bool collapse = CollapseBorders();
  for (auto& style : FGridStyles)
    if (style) style->Prepare(AResolution, APixelsPerInch, FontSizeAdjustment, AIsOnScreen, false, collapse);
}

void TSGridLook::PrepareSheetStyles(const QList<TSGridStyle*>& AGridStyles, double AResolution, int APixelsPerInch,
                                    bool AIsOnScreen) const {
  const bool collapse = CollapseBorders();
  for (TSGridStyle* style : AGridStyles) {
    style->Unprepare();
    // The width is set between Unprepare and Prepare so that preparation already works with it. It
    // overwrites the style's own width for good, and the list must hold no null pointers.
    style->BorderWidth = BorderWidth();
    style->Prepare(AResolution, APixelsPerInch, FontSizeAdjustment, AIsOnScreen, false, collapse);
  }
}

void TSGridLook::Clear() {
  for (auto& style : FGridStyles)
    if (style) style->Clear();
  // A released band counts as absent: Prepare skips it and no 497 record is written for it until
  // AcquireGridStyle makes it anew.
  ReleaseGridStyle(TSBandKind::bkData);
  ReleaseGridStyle(TSBandKind::bkTotal);
  Options.Clear();
}

void TSGridLook::WriteTags(TSTagFile& ATagFile) const {
  if (!IsAutomaticStyle())
    for (TSBandKind band : EnumValues<TSBandKind>())
      if (const TSGridStyle* style = GetGridStyle(band)) {
        // The band has to come directly before its style, because ReadTag takes the band from the
        // 497 record and then reads the style that follows.
        ATagFile.AppendEnum(497, band);
        ATagFile.AddStyle(*style);
      }
  inherited::WriteTags(ATagFile);
}

void TSGridLook::ReadGridStyle(TSTagFile& ATagFile, TSGridStyle& AStyle, bool AAsStyle) {
  if (AAsStyle) ATagFile.NextStyle(AStyle);
  else ATagFile.NextTagFileObject(AStyle);
  // The cast gives null for a grid style that is no TSSheetStyle, and such a style stays as it was
  // read.
  if (ATagFile.FileFormatVersion() < Version6000000)
    if (auto* sheetStyle = dynamic_cast<TSSheetStyle*>(&AStyle)) RepairLegacySheetStyleColor(*sheetStyle);
}

bool TSGridLook::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 497: {
      if (const auto band = ATagFile.NextEnum<TSBandKind>()) {
        ReadGridStyle(ATagFile, AcquireGridStyle(*band), true);
      } else {
        // The band is not known here, but its style still follows in the file. Reading it into a
        // throwaway object moves the file past it, so that the next tag is read from the right
        // place.
        const auto scratch = NewGridStyle();
        ATagFile.NextStyle(*scratch);
      }
      return true;
    }
    case 15400100:
      ReadGridStyle(ATagFile, AcquireGridStyle(TSBandKind::bkItem), false);
      return true;
    case 15400300:
      // Older files marked an automatic look with a record of exactly one field.
      Options = ATagFile.FieldCount() == 2 ? TSLookOptions{TSLookOption::loAutomaticStyle} : TSLookOptions{};
      return true;
    default:
      return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- TSSheetLook

TSSheetLook::TSSheetLook() { AcquireGridStyle(TSBandKind::bkItem); }

void TSSheetLook::UpdateSheetPrintoutLook(TSSheetPrintoutLook& ASheetPrintoutLook) const {
  for (TSBandKind band : EnumValues<TSBandKind>())
    if (TSSheetStyle* style = SheetStyle(band))
      style->UpdateSheetPrintoutStyle(&ASheetPrintoutLook.AcquireAutomaticSheetPrintoutStyle(band), false);
  // The automatic styles are brought up to date in either case, but only an automatic printout
  // look has its item style overwritten. One with styles of its own keeps them.
  if (!ASheetPrintoutLook.IsAutomaticStyle()) return;
  if (const TSSheetPrintoutStyle* automatic = ASheetPrintoutLook.AutomaticSheetPrintoutStyle(TSBandKind::bkItem))
    ASheetPrintoutLook.AcquireGridStyle(TSBandKind::bkItem).Assign(automatic);
}

// ---- TSSheetPrintoutLook

TSSheetPrintoutLook::TSSheetPrintoutLook() { AcquireGridStyle(TSBandKind::bkItem); }
TSSheetPrintoutLook::~TSSheetPrintoutLook() = default;

TSSheetPrintoutStyle& TSSheetPrintoutLook::AcquireAutomaticSheetPrintoutStyle(TSBandKind ABandKind) {
  auto& style = FAutomaticSheetPrintoutStyles[Ord(ABandKind)];
  if (!style) {
    style = std::make_unique<TSSheetPrintoutStyle>();
    // The state is set once, when the style is made; later calls return the same object with
    // whatever it has been given since.
    style->SetState(TSObjectState::osAutomatic, true);
  }
  return *style;
}

void TSSheetPrintoutLook::Clear() {
  inherited::Clear();
  for (auto& style : FAutomaticSheetPrintoutStyles) style.reset();
}

// ---- TSChartLook

void TSChartLook::WriteTags(TSTagFile& ATagFile) const {
  // This record precedes the options of the base class, so ReadTag takes a chart style without
  // asking whether the look is automatic.
  if (!IsAutomaticStyle()) ATagFile.AppendStyle(214, ChartStyle);
  inherited::WriteTags(ATagFile);
}

bool TSChartLook::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag != 214) return inherited::ReadTag(ATagFile, AFileTag);
  ATagFile.NextStyle(ChartStyle);
  return true;
}
