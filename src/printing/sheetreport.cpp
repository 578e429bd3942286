// TSSheetReport: layout, per-layer flags, file form, and the settings a sheet printout
// takes for a device.
#include "printing/sheetreport.h"

#include <QScopeGuard>

#include <cmath>

#include "formats/formats.h"
#include "formats/look.h"
#include "formats/mergetags.h"
#include "formats/printoutprefs.h"
#include "formats/sheetcustomization.h"
#include "formats/userprefs.h"
#include "foundation/tagfile.h"
#include "printing/sheetprintout.h"
#include "printing/sheetprintoutstyleprovider.h"
#include "query/level.h"
#include "query/sheet.h"
#include "query/sheetscreenextents.h"
#include "repository/script.h"

namespace {

using SheetReportOpt = TSLayerSheetPrintoutFormatOption;

// The user's sheet-printout format and look of a report kind, which new formats and looks
// copy; none without installed preferences.
struct TSSheetReportKindPrefs {
  // Both pointers are borrowed from the installed preferences and are meant to be copied from at
  // once, not kept.
  const TSSheetPrintoutFormat* Format = nullptr;
  const TSSheetPrintoutLook* Look = nullptr;
};

// A report kind not listed here yields two nulls, and the callers then keep the format and look as
// constructed.
TSSheetReportKindPrefs SheetReportKindPrefs(TSReportKind AKind) {
  const TSUserPrefs* prefs = UserPrefs();
  if (!prefs) return {};
  switch (AKind) {
    case TSReportKind::rkResponseSheet:
      return {&prefs->ResponseSheetReportPrefs.SheetPrintoutFormat, &prefs->ResponseSheetReportPrefs.SheetPrintoutLook};
    case TSReportKind::rkListSheet:
      return {&prefs->ListSheetReportPrefs.SheetPrintoutFormat, &prefs->ListSheetReportPrefs.SheetPrintoutLook};
    case TSReportKind::rkChart:
      return {&prefs->ChartReportPrefs.SheetPrintoutFormat, &prefs->ChartReportPrefs.SheetPrintoutLook};
  }
  return {};
}

// Scales in floating point, so the product cannot overflow an int, and rounds to nearest: 5 at 600
// over 96 is 31.25 and gives 31. A zero denominator gives 0.
int SheetReportMulDiv(int AValue, int ANumerator, int ADenominator) {
  return ADenominator ? int(std::lround(double(AValue) * ANumerator / ADenominator)) : 0;
}

}  // namespace

// ReadPrefs exists from construction on, which lets ReadTag and PrepareForDevice dereference it
// without a check.
TSSheetReport::TSSheetReport(TSObject* AOwner) : TSReport(AOwner), ReadPrefs(std::make_unique<TSReadPrefs>()) {}

TSSheetReport::~TSSheetReport() = default;

// Null when the owner is missing or is not a sheet, so callers have to test the result unless they
// run after such a test.
TSSheet* TSSheetReport::GetSheet() const { return dynamic_cast<TSSheet*>(Owner); }

// The cast is unchecked and relies on this report's Printout() being a TSSheetPrintout.
TSSheetPrintout& TSSheetReport::SheetPrintout() { return static_cast<TSSheetPrintout&>(Printout()); }

QString TSSheetReport::GetAutomaticTitle() const {
  const TSSheet* sheet = GetSheet();
  return sheet ? sheet->GetDescription() : QString();
}

// The script's title is used only under the custom title option, with a script and a sheet at
// hand; otherwise the sheet's description serves.
QString TSSheetReport::GetTitle() const {
  TSSheet* sheet = GetSheet();
  if (!Options.Contains(TSReportOption::roCustomTitle) || !TitleScript || !sheet || FTitleScriptRunning)
    return GetAutomaticTitle();
  // A title script that asks for the report's title comes back into GetTitle; the flag makes that
  // inner call return the automatic title instead of running the script again without end.
  FTitleScriptRunning = true;
  // Kept because the stack belongs to the sheet and may already be serving another report.
  TSCaptionObject* const previous = sheet->ScriptStack.Report;
  auto* self = const_cast<TSSheetReport*>(this);
  sheet->ScriptStack.Report = self;
  // Runs on every way out, including an exception from the script, so neither the stack's report
  // nor the flag stays changed.
  const auto restore = qScopeGuard([&] {
    sheet->ScriptStack.Report = previous;
    FTitleScriptRunning = false;
  });
  QString title;
  TitleScript->Execute(&sheet->ScriptStack, self, title);
  return title;
}

void TSSheetReport::Clear() {
  TSReport::Clear();
  // An image is read into the nested objects in place: what it only writes when present (the
  // layer-by-layer options, the pivot band styles) must not survive from before the read, or
  // a restored backup would keep what the user chose after it.
  CustomLayerSheetPrintoutFormatOptions.Clear();
  // The layout's layers are written only under a custom layout: a restored automatic one
  // must not keep the page break chosen after its backup.
  BreakLayerId = -1;
  HeadLayerId = -1;
  // The look is made on demand and may not exist yet; only its data and total styles are released,
  // the item style stays.
  if (SheetPrintoutLook) {
    SheetPrintoutLook->ReleaseGridStyle(TSBandKind::bkData);
    SheetPrintoutLook->ReleaseGridStyle(TSBandKind::bkTotal);
  }
}

// Passing true makes a new format and look start from the user's preferences for this report kind.
void TSSheetReport::AcquireObjects() {
  TSReport::AcquireObjects();
  AcquireSheetPrintoutFormat(true);
  AcquireSheetPrintoutLook(true);
}

// The provider receives a pointer to the sheet's own script stack, so the sheet must outlive its
// use. Without a sheet the base setup stands.
void TSSheetReport::InitMergeTagStringProvider(TSMergeTagStringProvider& AMergeTagStringProvider) const {
  TSReport::InitMergeTagStringProvider(AMergeTagStringProvider);
  if (TSSheet* sheet = GetSheet()) AMergeTagStringProvider.ScriptStack = &sheet->ScriptStack;
}

// ASetDefault matters only on the call that creates the format; an existing one is returned
// unchanged, so asking again never overwrites the user's choices.
TSSheetPrintoutFormat& TSSheetReport::AcquireSheetPrintoutFormat(bool ASetDefault) {
  if (!SheetPrintoutFormat) {
    SheetPrintoutFormat = std::make_unique<TSSheetPrintoutFormat>(this);
    if (ASetDefault)
      if (const TSSheetPrintoutFormat* format = SheetReportKindPrefs(Kind()).Format) SheetPrintoutFormat->Assign(format);
  }
  return *SheetPrintoutFormat;
}

// Works like AcquireSheetPrintoutFormat: the preferences are copied at creation only, and the
// report keeps ownership of the look.
TSSheetPrintoutLook& TSSheetReport::AcquireSheetPrintoutLook(bool ASetDefault) {
  if (!SheetPrintoutLook) {
    SheetPrintoutLook = std::make_unique<TSSheetPrintoutLook>();
    if (ASetDefault)
      if (const TSSheetPrintoutLook* look = SheetReportKindPrefs(Kind()).Look) SheetPrintoutLook->Assign(look);
  }
  return *SheetPrintoutLook;
}

// Returns the report to the automatic layout. The body layer of 0 is only a starting value, as
// PrepareForDevice works it out anew from the sheet.
void TSSheetReport::InitLayout() {
  CustomLayerSheetPrintoutFormatOptions.Clear();
  BodyLayerId = 0;
  BreakLayerId = -1;
  HeadLayerId = -1;
  Options.Exclude(TSReportOption::roCustomLayout);
  Options.Exclude(TSReportOption::roCustomLayers);
  // Rebuilds all flag sets from the format, so the format and not an earlier custom choice decides
  // every layer.
  InitLayersFlags(true);
  Unprepare();
}

// Brings each option's bits in line with the sheet's layers: one bit per layer, none without a
// sheet. Custom sets of the right size are kept as they are, the others follow the format.
void TSSheetReport::InitLayersFlags(bool AReset) {
  const TSSheetPrintoutFormat& format = AcquireSheetPrintoutFormat(true);
  const TSSheet* sheet = GetSheet();
  const int n = sheet ? int(sheet->Layers.size()) : 0;
  for (std::size_t i = 0; i < LayersFlags.size(); ++i) {
    const auto option = SheetReportOpt(i);
    TSBits& flags = LayersFlags[i];
    // Bits are tied to layers by position, so a set of another size no longer fits: three custom
    // bits on a sheet that now has four layers are dropped, and the option goes back to the
    // format.
    if (AReset || flags.Size() != n) {
      flags.SetSize(n);
      flags.SetBits(false);
      CustomLayerSheetPrintoutFormatOptions.Exclude(option);
    }
    // Tested after the exclusion above, so an option that has just lost its custom bits is filled
    // here too.
    if (!CustomLayerSheetPrintoutFormatOptions.Contains(option))
      flags.SetBits(format.Options.Contains(GetSheetPrintoutFormatOption(option)));
  }
}

// A layer outside the stored bits reads as not set, which covers sets that are shorter than the
// printed layers.
bool TSSheetReport::LayerFlag(TSLayerSheetPrintoutFormatOption AOption, int ALayerId) const {
  const TSBits& flags = LayersFlags[std::size_t(Ord(AOption))];
  return ALayerId >= 0 && ALayerId < flags.Size() && flags.GetBit(ALayerId);
}

// Used when the look's own adjustment is negative, which stands for automatic.
int TSSheetReport::AutomaticFontSizeAdjustment(const TSSheetPrintoutFormatOptions& AOptions) const {
  return AOptions.Contains(TSSheetPrintoutFormatOption::spfoMinimizePageCount) ? 0 : 3;
}

// A break or head layer must lie above the body layer. With BodyLayerId 2, ids 0 and 1 pass, while
// 2, 3 and -1 all become -1, meaning none.
qint32 TSSheetReport::PrintedLayerId(qint32 AId) const { return AId >= 0 && AId < BodyLayerId ? AId : -1; }

// The legacy totals tag fills the bits without marking the option as custom; this mark is what
// makes PrepareSheetPrintoutFlags read them layer by layer.
void TSSheetReport::ReadCustomLayersOption() {
  CustomLayerSheetPrintoutFormatOptions.Include(SheetReportOpt::lhspfoPrintTotals);
}

// ---- preparing for a device

void TSSheetReport::PrepareForDevice() {
  TSReport::PrepareForDevice();
  // The look and format are made even without a sheet; only the steps that read the sheet are
  // skipped.
  AcquireSheetPrintoutLook(true);
  const TSSheetPrintoutFormat& format = AcquireSheetPrintoutFormat(true);
  TSSheet* sheet = GetSheet();
  TSSheetPrintout& printout = SheetPrintout();
  if (!sheet) return;
  // The printed columns are placed where the screen's are: a sheet no view has shown (a
  // document printed or exported as it opens) gets the widths a view would give it, or
  // its columns would have no width to be placed by.
  PrepareSheetScreenLayout(*sheet);
  // The caller picks the fallback: 0 where a layer is required, as for the body, and -1 where
  // there may be none, as for the pivot.
  const auto layerIdOf = [](const TSLevel* ALevel, int ANone) {
    return ALevel && ALevel->Layer ? ALevel->Layer->Id : ANone;
  };
  // Reading all levels prints down to the last layer, otherwise down to the sheet's bottom level.
  if (ReadPrefs->Mode == TSReadMode::rmAllLevels)
    BodyLayerId = sheet->Layers.empty() ? 0 : sheet->Layers.back()->Id;
  else
    BodyLayerId = layerIdOf(sheet->BottomLevel, 0);
  PivotLayerId = layerIdOf(sheet->PivotMode ? sheet->PivotLevel : nullptr, -1);

  // Has to come before the settings below, which fill the printout again.
  printout.Clear();
  const TSSheetFormatOptions sheetOptions = sheet->SheetFormat ? sheet->SheetFormat->Options : TSSheetFormatOptions();
  const TSSheetPrintoutFormatOptions& options = format.Options;
  // Headers and titles print only if the sheet shows them and the format also asks for them.
  const auto both = [&](TSSheetFormatOption ASheetOption, TSSheetPrintoutFormatOption APrintoutOption) {
    return sheetOptions.Contains(ASheetOption) && options.Contains(APrintoutOption);
  };
  using SO = TSSheetFormatOption;
  using PO = TSSheetPrintoutFormatOption;
  printout.BodyLayerId = BodyLayerId;
  // An automatic layout breaks and heads nowhere, whatever ids a custom one left behind.
  const bool custom = Options.Contains(TSReportOption::roCustomLayout);
  // PrintedLayerId compares with the report's BodyLayerId, so that must already hold the value for
  // this run.
  printout.BreakLayerId = custom ? PrintedLayerId(BreakLayerId) : -1;
  printout.HeadLayerId = custom ? PrintedLayerId(HeadLayerId) : -1;
  // Until the grid is fitted to the page, an automatic font size takes the step the fitting
  // starts from.
  const int adjustment = SheetPrintoutLook->FontSizeAdjustment;
  // An adjustment of 2 in the look is taken as it is; a negative one becomes 0 when the page count
  // is to be minimized and 3 otherwise.
  printout.FontSizeAdjustment = qint8(adjustment >= 0 ? adjustment : AutomaticFontSizeAdjustment(options));
  printout.MultiLineCells = options.Contains(PO::spfoMultiLineCells);
  printout.MultiLineHeaders = options.Contains(PO::spfoMultiLineHeaders);
  printout.PrintAlarms = sheet->SheetModes.Contains(TSSheetMode::smAlarm) && options.Contains(PO::spfoPrintAlarms);
  printout.PrintHeaders = {both(SO::sfoShowSectionHeaders, PO::spfoPrintSectionHeaders),
                           both(SO::sfoShowSliceHeaders, PO::spfoPrintSliceHeaders),
                           both(SO::sfoShowColumnHeaders, PO::spfoPrintColumnHeaders), sheet->PivotMode};
  printout.PrintTitle = both(SO::sfoShowTitle, PO::spfoPrintTitle);
  printout.RootRowLayerId = layerIdOf(sheet->RootRowLevel, 0);
  printout.KeepBodyOnPage = options.Contains(PO::spfoKeepBodyOnPage);
  printout.KeepPivotItemOnPage = options.Contains(PO::spfoKeepPivotItemOnPage);
  // Borrowed from the format, which has to stay alive while the printout uses the script.
  printout.OmissisTextScript = format.OmissisTextScript.get();
  printout.RepeatItemBand = options.Contains(PO::spfoRepeatItemBand);
  printout.SkipRedundantHeaders = {
      options.Contains(PO::spfoSkipRedundantSectionHeaders), options.Contains(PO::spfoSkipRedundantSliceHeaders),
      options.Contains(PO::spfoSkipRedundantColumnHeaders), options.Contains(PO::spfoSkipRedundantPivotHeaders)};
  printout.MarkedOnly = sheet->IsMarked && ReadPrefs->Options.Contains(TSReadOption::roMarkedOnly);
  printout.ReadMode = ReadPrefs->Mode;
  printout.HasGrandTotal = sheet->TotalsLevel() != nullptr;
  PrepareSheetPrintoutFlags(printout);
  // Must follow the flags: the extent styles prepared in there ask the printout for its layer
  // flags and its body and head layers.
  PrepareSheetPrintoutLook(printout);
}

// Turns the per-option bits of the report into one option set per printed layer. The sheet is
// dereferenced unchecked, as PrepareForDevice returns early without one.
void TSSheetReport::PrepareSheetPrintoutFlags(TSSheetPrintout& APrintout) {
  TSSheet& sheet = *GetSheet();
  const TSSheetFormatOptions sheetOptions = sheet.SheetFormat ? sheet.SheetFormat->Options : TSSheetFormatOptions();
  const TSSheetPrintoutFormatOptions& options = SheetPrintoutFormat->Options;
  // The sheet must show what some per-layer flags print.
  const auto shownBySheet = [&](SheetReportOpt AOption) {
    switch (AOption) {
      case SheetReportOpt::lhspfoPrintItemColumnHeaders:
        return sheetOptions.Contains(TSSheetFormatOption::sfoShowColumnHeaders);
      case SheetReportOpt::lhspfoPrintItemSliceHeaders:
        return sheetOptions.Contains(TSSheetFormatOption::sfoShowSliceHeaders);
      case SheetReportOpt::lhspfoPrintRowNumbers: return sheetOptions.Contains(TSSheetFormatOption::sfoShowRowNumbers);
      default: return true;
    }
  };
  // Layer ids run from 0 to BodyLayerId inclusive, so a body layer of 2 needs three sets, all
  // starting empty.
  APrintout.LayersFlags.assign(std::size_t(BodyLayerId + 1), {});
  bool rowNumbers = false;
  for (int layer = 0; layer <= BodyLayerId; ++layer) {
    TSLayerSheetPrintoutFormatOptions& flags = APrintout.LayersFlags[std::size_t(layer)];
    for (std::size_t i = 0; i < LayersFlags.size(); ++i) {
      const auto option = SheetReportOpt(i);
      // Custom bits decide layer by layer and are not held against what the sheet shows; any other
      // option has the same value on all layers and needs the sheet's consent as well.
      const bool set = CustomLayerSheetPrintoutFormatOptions.Contains(option)
                           ? LayerFlag(option, layer)
                           : shownBySheet(option) && options.Contains(GetSheetPrintoutFormatOption(option));
      if (set) flags.Include(option);
    }
    rowNumbers = rowNumbers || flags.Contains(SheetReportOpt::lhspfoPrintRowNumbers);
  }
  // The size check matters for a sheet without layers, where BodyLayerId is 0 but there is no
  // layer to index.
  if (rowNumbers && std::size_t(BodyLayerId) < sheet.Layers.size())
    sheet.GetMaxRowCount(sheet.Layers[std::size_t(BodyLayerId)].get());
}

// Fills the provider's style for each band kind, then has the styles prepared and measured, and
// last converts the gaps to device units.
void TSSheetReport::PrepareSheetPrintoutLook(TSSheetPrintout& APrintout) {
  TSSheet& sheet = *GetSheet();
  const TSSheetPrintoutLook& look = *SheetPrintoutLook;
  TSSheetPrintoutStyleProvider& provider = *APrintout.SheetPrintoutStyleProvider;
  provider.Automatic = look.IsAutomaticStyle();
  // The item kind is always present, as the other kinds fall back to its style.
  TSBandKinds kinds{TSBandKind::bkItem};
  for (const TSBandKind kind : {TSBandKind::bkItem, TSBandKind::bkData, TSBandKind::bkTotal}) {
    if (provider.Automatic) {
      // Automatic styles are derived from the sheet's look. A data or total kind without a style
      // there is not added to kinds, so no extents are widened for it.
      TSSheetStyle* source = sheet.SheetLook ? sheet.SheetLook->SheetStyle(kind) : nullptr;
      if (source)
        kinds.Include(kind);
      else if (sheet.SheetLook)
        source = sheet.SheetLook->SheetStyle(TSBandKind::bkItem);
      if (kinds.Contains(kind) && source)
        source->UpdateSheetPrintoutStyle(&provider.AcquireSheetPrintoutStyle(kind), false);
      continue;
    }
    const TSSheetPrintoutStyle* source = look.SheetPrintoutStyle(kind);
    if (source)
      kinds.Include(kind);
    else
      source = look.SheetPrintoutStyle(TSBandKind::bkItem);
    if (!kinds.Contains(kind)) {
      // An empty slot is what makes GetSheetPrintoutStyle fall back to the item style; a style
      // left from an earlier run would be used instead.
      provider.SheetPrintoutStyles[std::size_t(Ord(kind))].reset();
      continue;
    }
    // The look's style is copied into the provider's own object, so the two can differ from here
    // on.
    TSSheetPrintoutStyle& style = provider.AcquireSheetPrintoutStyle(kind);
    if (source) style.Assign(source);
  }
  // The extent styles read the print styles of the item options, so these have to be brought up to
  // date first.
  if (provider.Automatic && sheet.SheetCustomization) sheet.SheetCustomization->UpdateSheetPrintoutStyles();
  APrintout.PrepareSheetPrintoutStyles();
  // Runs after the styles are final, because the extent styles are filled from them and would not
  // follow a later change.
  provider.PreparePrinterExtentSheetStyles(kinds);

  const TSSheetPrintoutStyle& item = provider.AcquireSheetPrintoutStyle(TSBandKind::bkItem);
  // Half the border in device units, rounded up: a full width of 3 gives 1.5 and so 2.
  APrintout.BorderWidth = qint32(std::ceil(item.BorderWidth * APrintout.Resolution / 2));
  APrintout.BorderOffset =
      item.Options.Contains(TSSheetPrintoutStyleOption::rsoCollapseBorders) ? APrintout.BorderWidth : 0;
  // Widths convert with the horizontal resolution and heights with the vertical one, so
  // that gaps stay right on devices whose two resolutions differ.
  const int x = APrintout.PixelsPerInchX;
  const int y = APrintout.PixelsPerInchY;
  // Separators are stored in units of 1/96 inch: a width of 8 becomes 50 at 600 pixels per inch.
  APrintout.BandSeparatorWidth = SheetReportMulDiv(item.BandSeparatorWidth, x, 96);
  APrintout.BlockSeparatorHeight = SheetReportMulDiv(item.BlockSeparatorHeight, y, 96);
  APrintout.BodySeparatorHeight = SheetReportMulDiv(item.BodySeparatorHeight, y, 96);
  APrintout.BodyTotalSeparatorHeight = SheetReportMulDiv(item.BodyTotalSeparatorHeight, y, 96);
  APrintout.HeadSeparatorHeight = SheetReportMulDiv(item.HeadSeparatorHeight, y, 96);
  APrintout.HeadTotalSeparatorHeight = SheetReportMulDiv(item.HeadTotalSeparatorHeight, y, 96);
  APrintout.RowSeparatorHeight = SheetReportMulDiv(item.RowSeparatorHeight, y, 96);
}

// ---- file form

bool TSSheetReport::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  // For files older than ReportDefaultsVersion, a format or look created during the read starts
  // from the user's preferences; for newer files it starts as constructed.
  const bool setDefault = ATagFile.FileFormatVersion() < ReportDefaultsVersion;
  switch (AFileTag) {
    case SheetReportBreakLayerIdFileTag: BreakLayerId = ATagFile.NextInteger(); return true;
    case SheetReportHeadLayerIdFileTag: HeadLayerId = ATagFile.NextInteger(); return true;
    case SheetReportLayersFlagsFileTag: {
      const std::optional<SheetReportOpt> option = ATagFile.NextEnum<SheetReportOpt>();
      // An option this program does not know is reported as handled, so the line is skipped and
      // the read goes on.
      if (!option) return true;
      CustomLayerSheetPrintoutFormatOptions.Include(*option);
      TSBits& flags = LayersFlags[std::size_t(Ord(*option))];
      // Tag and option take two of the fields and the rest are flags: five fields give three
      // layers. The count is not stored separately, so it must match what WriteTags appends.
      const int count = qMax(ATagFile.FieldCount() - 2, 0);
      flags.SetSize(count);
      for (int i = 0; i < count; ++i) flags.SetBit(i, ATagFile.NextBoolean());
      return true;
    }
    case SheetReportLegacyPrintTotalsFileTag: {
      TSBits& flags = LayersFlags[std::size_t(Ord(SheetReportOpt::lhspfoPrintTotals))];
      // This older form has no option field, so only the tag is subtracted. The option is not
      // marked custom here; ReadCustomLayersOption does that.
      const int count = qMax(ATagFile.FieldCount() - 1, 0);
      flags.SetSize(count);
      for (int i = 0; i < count; ++i) flags.SetBit(i, ATagFile.NextBoolean());
      return true;
    }
    case SheetReportReadPrefsFileTag: ATagFile.NextTagFileObject(*ReadPrefs); return true;
    case SheetReportSheetPrintoutFormatFileTag:
      // The tag's values are read over whatever the format already holds, which is why Clear
      // resets parts that a file may leave out.
      ATagFile.NextTagFileObject(AcquireSheetPrintoutFormat(setDefault));
      return true;
    case SheetReportSheetPrintoutLookFileTag: ATagFile.NextTagFileObject(AcquireSheetPrintoutLook(setDefault)); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

void TSSheetReport::WriteTags(TSTagFile& ATagFile) const {
  // Under an automatic layout neither id is written, and a read relies on Clear having set both to
  // -1.
  if (Options.Contains(TSReportOption::roCustomLayout)) {
    ATagFile.AppendInteger(SheetReportBreakLayerIdFileTag, BreakLayerId);
    ATagFile.AppendInteger(SheetReportHeadLayerIdFileTag, HeadLayerId);
  }
  // Options that follow the format are left out, since InitLayersFlags can fill their bits again
  // from it.
  CustomLayerSheetPrintoutFormatOptions.ForEach([&](SheetReportOpt AOption) {
    const TSBits& flags = LayersFlags[std::size_t(Ord(AOption))];
    ATagFile.AppendEnum(SheetReportLayersFlagsFileTag, AOption);
    // Adds one field per layer to the line AppendEnum began, in layer order, because ReadTag
    // assigns the flags by position.
    for (int i = 0; i < flags.Size(); ++i) ATagFile.AddBoolean(flags.GetBit(i));
  });
  ATagFile.AppendTagFileObject(SheetReportReadPrefsFileTag, ReadPrefs.get());
  ATagFile.AppendTagFileObject(SheetReportSheetPrintoutFormatFileTag, SheetPrintoutFormat.get());
  ATagFile.AppendTagFileObject(SheetReportSheetPrintoutLookFileTag, SheetPrintoutLook.get());
  inherited::WriteTags(ATagFile);
}
