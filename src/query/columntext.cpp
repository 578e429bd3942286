// The texts, captions and default headers of the columns.
#include "data/datablock.h"
#include "formats/formats.h"
#include "formats/sheetoptions.h"
#include "foundation/product.h"
#include "foundation/systemstrings.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/displayfinders.h"
#include "query/fetcher.h"
#include "query/level.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"
#include "repository/datamart.h"
#include "repository/entity.h"
#include "repository/localization.h"
#include "repository/measure.h"
#include "repository/value.h"

namespace {
// Gives columns their words: caption, description, default header and the text of the current row,
// plus the tests for charting, sorting and comparing. Label columns forward the naming questions
// to the display column they stand for, while the other columns join system strings with the
// descriptions of the value and its level entity. The row texts run a fetch first and read flags
// and value afterwards, since both describe the record fetched last. A column without a sheet, or
// a sheet without a format, counts as having every format option off.
bool SheetFormatHas(const TSColumn& AColumn, TSSheetFormatOption AOption) {
  const TSSheet* sheet = AColumn.GetSheet();
  return sheet && sheet->SheetFormat && sheet->SheetFormat->Options.Contains(AOption);
}

// Walks from display to value, datamart and active localization; the first missing link ends the
// walk and the product's own locale is returned, so a locale is always available for joining
// words.
quint32 ColumnDatamartLocaleId(const TSDisplayColumn& AColumn) {
  const TSValue* value = AColumn.Display ? AColumn.Display->GetValue() : nullptr;
  const TSDatamart* datamart = value ? value->GetDatamart() : nullptr;
  const TSLocalization* localization = datamart ? datamart->GetActiveLocalization() : nullptr;
  return localization ? localization->GetLocaleId() : Product().LocaleID();
}

// Two texts joined in the datamart's language, or the first alone when they are the same.
QString JoinColumnWords(const TSDisplayColumn& AColumn, const QString& AFirst, const QString& ASecond) {
  return AFirst == ASecond ? AFirst : JoinWords(AFirst, ASecond, int(ColumnDatamartLocaleId(AColumn)));
}

// Empty when the column has no display or the display no value, so the header methods can join the
// result without testing for null.
QString ValueDescription(const TSDisplayColumn& AColumn) {
  const TSValue* value = AColumn.Display ? AColumn.Display->GetValue() : nullptr;
  return value ? value->GetDescription() : QString();
}

QString LevelEntityDescription(const TSDisplayColumn& AColumn) {
  const TSLevelEntity* entity = AColumn.GetLevelEntity();
  return entity ? entity->GetDescription() : QString();
}

bool ColumnIsOnSide(const TSColumn& AColumn) { return AColumn.GetSector() && AColumn.GetSector()->GetIsOnSide(); }

// The quantity text prints a zero of these kinds even when the sheet format hides zeros; for the
// other kinds a zero follows sfoShowZeros.
bool AlwaysShowsZero(TSDisplayKind AKind) {
  switch (AKind) {
    case TSDisplayKind::dkComp: case TSDisplayKind::dkCompPerc: case TSDisplayKind::dkIncNext:
    case TSDisplayKind::dkIncNextPerc: case TSDisplayKind::dkIncPrev: case TSDisplayKind::dkIncPrevPerc: return true;
    default: return false;
  }
}
}  // namespace

// ---- label columns

QString TSLabelColumn::GetCaption() const { return FDisplayColumn->GetCaption(); }
QString TSLabelColumn::GetDescription() const { return FDisplayColumn->GetDescription(); }
TSColumnKind TSLabelColumn::GetKind() const { return FDisplayColumn->GetKind(); }

QString TSLabelColumn::GetDefaultHeader() const {
  const TSSheet* sheet = GetSheet();
  // Without a sheet or a format the mode falls back to chmDisplay.
  return FDisplayColumn->GetDefaultColumnHeader(sheet && sheet->SheetFormat ? sheet->SheetFormat->LabelColumnHeaderMode
                                                                            : TSColumnHeaderMode::chmDisplay);
}

// Both must agree: hiding the display column hides its label, and the label can also be hidden by
// itself.
bool TSLabelColumn::GetVisible() const { return TSColumn::GetVisible() && FDisplayColumn->GetVisible(); }

// ---- item columns

QString TSItemColumn::GetCaption() const {
  if (GetKind() == TSColumnKind::ckCode) return SystemString(SheetSystemStrings(this), TSSystemStringKind::sskItemCode);
  return ValueDescription(*this);
}

// Unlike JoinColumnWords, this joins the two texts without first comparing them.
QString TSItemColumn::GetDescription() const {
  return JoinWords(GetCaption(), LevelEntityDescription(*this), int(ColumnDatamartLocaleId(*this)));
}

// The header mode is ignored; column kind and sector side decide. On the side a second text is
// joined on, so a code column of a value described as "Cliente" gets the code word together with
// "Cliente", and elsewhere the code word alone.
QString TSItemColumn::GetDefaultColumnHeader(TSColumnHeaderMode) const {
  const TSSystemStringArray& strings = SheetSystemStrings(this);
  const bool side = ColumnIsOnSide(*this);
  switch (GetKind()) {
    case TSColumnKind::ckCode: {
      const QString code = SystemString(strings, TSSystemStringKind::sskItemCode);
      return side ? JoinColumnWords(*this, code, ValueDescription(*this)) : code;
    }
    case TSColumnKind::ckDescription: {
      // The value's own description is used when level headers are shown or the sector asks for
      // separate headers; otherwise the column gets the general description word.
      const bool own = SheetFormatHas(*this, TSSheetFormatOption::sfoShowLevelHeaders) ||
                       (GetSector() && GetSector()->SectorFlags.Contains(TSSectorFlag::sfIndipendentColumnHeaders));
      const QString header =
          own ? ValueDescription(*this) : SystemString(strings, TSSystemStringKind::sskItemDescription);
      return side ? JoinColumnWords(*this, header, LevelEntityDescription(*this)) : header;
    }
    default:
      // Where value and level entity share a description, JoinColumnWords leaves it standing once.
      return side ? JoinColumnWords(*this, ValueDescription(*this), LevelEntityDescription(*this))
                  : ValueDescription(*this);
  }
}

// The same text goes through both scripts, the sheet format's first and the column option's
// second, so the column has the last word. Without a sheet there is no script stack to run on, and
// the text stays empty.
QString TSItemColumn::GetAggregateText() {
  QString text;
  TSSheet* sheet = GetSheet();
  if (!sheet) return text;
  if (sheet->SheetFormat && sheet->SheetFormat->AggregateTextScript)
    sheet->SheetFormat->AggregateTextScript->Execute(&sheet->ScriptStack, this, text, true);
  if (ColumnOption && ColumnOption->AggregateTextScript)
    ColumnOption->AggregateTextScript->Execute(&sheet->ScriptStack, this, text, true);
  return text;
}

QString TSItemColumn::GetDisplayText() {
  const TSLevel* level = GetLevel();
  // A packed row shows the script text and returns before any fetch, which is why the first fetch
  // argument below can be false.
  if (level && level->IsPackRow()) return GetAggregateText();
  Display->Fetch(false, level && level->IsPackPivot(), false);
  const TSFetchFlags flags = Display->FetchFlags();
  // Only an undefined value that is not also null stops here. A plain null goes on to AsText,
  // where an item display answers with the entity's null label.
  if (flags.Contains(TSFetchFlag::ffUndefined) && !flags.Contains(TSFetchFlag::ffNull)) return {};
  return Display->AsText();
}

// Exports the same script text that a packed row shows on screen; other rows keep the inherited
// conversion.
QVariant TSItemColumn::AsVariant(TSExportFormatOptions AExportFormatOptions) {
  const TSLevel* level = GetLevel();
  if (level && level->IsPackRow()) return GetAggregateText();
  return TSDisplayColumn::AsVariant(AExportFormatOptions);
}

// ---- counter columns

QString TSCounterColumn::GetCaption() const {
  return SystemString(SheetSystemStrings(this), TSSystemStringKind::sskItemCounter);
}

TSUnitOfMeasurement* TSCounterColumn::GetUnitOfMeasurement() const {
  const TSValue* value = Display ? Display->GetValue() : nullptr;
  const TSDatamart* datamart = value ? value->GetDatamart() : nullptr;
  // The slot is found by the ordinal of the enum value, and the cast is unchecked: the object in
  // that slot must be a unit of measurement.
  return datamart ? static_cast<TSUnitOfMeasurement*>(
                        datamart->SystemObjects[std::size_t(Ord(TSSystemObjectKind::sokCountUnitOfMeasurement))])
                  : nullptr;
}

// Below a parent level the counter word is extended with the levels for llkDown; at the top, or
// without a level, the slice's header serves.
QString TSCounterColumn::GetDefaultColumnHeader(TSColumnHeaderMode) const {
  const TSLevel* level = GetLevel();
  if (level && level->ParentLevel)
    return AddLevelsDescription(SystemString(SheetSystemStrings(this), TSSystemStringKind::sskItemCounter),
                                TSLowerLevelKind::llkDown, {});
  return Slice->GetHeader();
}

// The value counts only once CanRead has agreed. A readable zero is blank unless the format shows
// zeros.
QString TSCounterColumn::GetDisplayText() {
  FetchWithPackStates();
  const double value = Display->AsDouble();
  if (!Display->CanRead()) return {};
  if (value != 0 || SheetFormatHas(*this, TSSheetFormatOption::sfoShowZeros)) return Display->FormatDouble(value);
  return {};
}

// ---- quantity columns

QString TSQuantityColumn::GetCaption() const {
  return GetDisplayKindCaption(SheetSystemStrings(this), Display ? Display->OptionDisplayKind() : TSDisplayKind::dkNone,
                               true);
}

// Joins in the product's locale, not in the datamart's as item columns do.
QString TSQuantityColumn::GetDescription() const {
  return JoinWords(GetCaption(), Slice->GetDescription(), int(Product().LocaleID()));
}

TSUnitOfMeasurement* TSQuantityColumn::GetUnitOfMeasurement() const {
  return ColumnOption ? ColumnOption->GetUnitOfMeasurement() : nullptr;
}

// Builds the display's name first, then lets the mode combine it with unit or value. With display
// "Quota", unit "kg" and value "Vendite", chmDisplayAndUnitOfMeasurement gives "Quota (kg)", and
// on the side "Vendite Quota (kg)".
QString TSQuantityColumn::GetDefaultColumnHeader(TSColumnHeaderMode AMode) const {
  const TSSystemStringArray& strings = SheetSystemStrings(this);
  const TSDisplayKind kind = Display ? Display->OptionDisplayKind() : TSDisplayKind::dkNone;
  const TSLowerLevelKind lower = DisplayKindToLowerLevelKind(kind);
  // Kinds that refer to lower levels hand their qualifier to AddLevelsDescription separately, so
  // their caption is asked for with false instead of true.
  const QString display =
      lower != TSLowerLevelKind::llkNone
          ? AddLevelsDescription(GetDisplayKindCaption(strings, kind, false), lower, GetDisplayKindQualifier(strings, kind))
          : GetDisplayKindCaption(strings, kind, true);
  const TSUnitOfMeasurement* unit = GetUnitOfMeasurement();
  const QString unitText = unit ? unit->GetDescription() : QString();
  QString header;
  switch (AMode) {
    case TSColumnHeaderMode::chmDisplay: header = display; break;
    case TSColumnHeaderMode::chmDisplayAndUnitOfMeasurement:
      // A unit named as the display ("Percentuale") is not said twice.
      header = unitText.isEmpty() || unitText.compare(display, Qt::CaseInsensitive) == 0
                   ? display
                   : display + QStringLiteral(" (") + unitText + u')';
      break;
    case TSColumnHeaderMode::chmUnitOfMeasurement: header = unitText; break;
    // This mode and the next return at once: they already contain the value's description, which
    // the side prefix at the end would repeat.
    case TSColumnHeaderMode::chmValue: return ValueDescription(*this);
    case TSColumnHeaderMode::chmValueAndDisplay:
      return ValueDescription(*this) + QStringLiteral(" (") + display + u')';
  }
  return ColumnIsOnSide(*this) ? ValueDescription(*this) + u' ' + header : header;
}

// The tests run from the strongest state to the weakest: not available, null, zero, and only then
// decoration of a real number.
QString TSQuantityColumn::GetDisplayText() {
  FetchWithPackStates();
  const TSFetchFlags flags = Display->FetchFlags();
  if (flags.Contains(TSFetchFlag::ffDummy) || flags.Contains(TSFetchFlag::ffExtendedVirtual) ||
      flags.Contains(TSFetchFlag::ffUndefined))
    return GetNotAvailableText();
  // A null treated as zero is not printed at once; it goes on to the zero test below.
  if (flags.Contains(TSFetchFlag::ffNull) && !Display->DisplayStates.Contains(TSDisplayState::dsNullAsZero)) return {};
  const double value = Display->AsDouble();
  QString text;
  if (value != 0 || AlwaysShowsZero(Display->OptionDisplayKind()) ||
      SheetFormatHas(*this, TSSheetFormatOption::sfoShowZeros))
    text = Display->FormatDouble(value);
  // Leaves before the symbol and parentheses are added, otherwise a blank cell would show an empty
  // pair of parentheses.
  if (text.isEmpty()) return text;
  if (SheetFormatHas(*this, TSSheetFormatOption::sfoShowUnitOfMeasurements))
    if (const TSUnitOfMeasurement* unit = GetUnitOfMeasurement()) text = unit->FormatWithSymbol(text);
  // Added last, so the parentheses enclose the unit symbol too.
  if (flags.Contains(TSFetchFlag::ffShared)) text = u'(' + text + u')';
  return text;
}

bool TSQuantityColumn::CanChart() const {
  const TSBand* band = GetBand();
  if (!band || band->Kind != TSBandKind::bkData || !Display) return false;
  return Display->DisplayType() == TSDisplayType::dtValue || Display->OptionDisplayKind() == TSDisplayKind::dkComp;
}

// The inherited refusal is final, and without a sheet or level the inherited consent stands.
bool TSQuantityColumn::CanSort() const {
  if (!TSDisplayColumn::CanSort()) return false;
  const TSSheet* sheet = GetSheet();
  const TSLevel* level = GetLevel();
  if (!sheet || !level) return true;
  if (sheet->PivotMode) {
    const TSBand* band = GetBand();
    // In pivot mode only the total band is restricted: with a root row level of Id 3, a total
    // column at level 2 cannot sort, while one at level 3 can.
    return !(band && band->Kind == TSBandKind::bkTotal && sheet->RootRowLevel && level->Id < sheet->RootRowLevel->Id);
  }
  return level->LevelKind != TSLevelKind::lvTotal;
}

// dkCompPerc depends on the value's vsComparePerc state; the three other percentage kinds listed
// qualify without a further test.
bool TSQuantityColumn::CanCompareDelta() const {
  if (!Display) return false;
  switch (Display->OptionDisplayKind()) {
    case TSDisplayKind::dkCompPerc: {
      const TSValue* value = Display->GetValue();
      return value && value->GetValueStates().Contains(TSValueState::vsComparePerc);
    }
    case TSDisplayKind::dkDevPerc: case TSDisplayKind::dkIncNextPerc: case TSDisplayKind::dkIncPrevPerc: return true;
    default: return false;
  }
}
