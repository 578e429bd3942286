// Series options: records, with the section key of older files.
#include "formats/seriesoption.h"

#include <algorithm>

#include "foundation/storednumber.h"
#include "formats/storedranges.h"
#include "repository/dataaccessui.h"
#include "repository/repositoryhelpers.h"

// Stores one series' settings as tagged records and keeps the option's place among its siblings. A
// new option adds itself to its owner's SeriesOptions, and SetVisible, the writer and the reader
// then work through that owner. WriteTags emits tags 813 to 825 ahead of the inherited ones.
// ReadTag takes those and the 19000xxx tags of older files, which fill the same section fields one
// at a time. When an option is destroyed, a hook installed from outside breaks the link from its
// series.
TS_REGISTER_TAGFILE_CLASS(TSSeriesOption);

namespace {
// One hook serves every option. While it is null, the destructor skips the unlinking.
TSSeriesOptionUnlink SeriesOptionUnlinkHook = nullptr;
}

void SetSeriesOptionUnlink(TSSeriesOptionUnlink AUnlink) { SeriesOptionUnlinkHook = AUnlink; }

TSSeriesOption::TSSeriesOption(TSSheetCustomization* AOwner) : TSSheetObjectOption(AOwner) {
  if (AOwner) AOwner->SeriesOptions.Add(this);
}

TSSeriesOption::~TSSeriesOption() {
  if (Series && SeriesOptionUnlinkHook) SeriesOptionUnlinkHook(*Series, *this);
}

void TSSeriesOption::SetVisible(bool AValue) {
  if (GetVisible() == AValue) return;
  inherited::SetVisible(AValue);
  if (!AValue) return;
  TSDataAccessUI* ui = DataAccessUI();
  // An option that already has a place keeps it unless Ctrl is held; without a user interface
  // object Ctrl counts as not pressed.
  if (Position != -1 && !(ui && ui->IsCtrlKeyPressed())) return;
  // Starting from -1 gives a lone option place 0; with siblings at 0 and 3 this one gets 4. Hidden
  // siblings count too.
  qint32 highest = -1;
  if (const TSSheetCustomization* customization = GetSheetCustomization())
    for (const TSSheetObjectOption* object : customization->SeriesOptions)
      if (object != this) highest = std::max(highest, static_cast<const TSSeriesOption*>(object)->Position);
  Position = highest + 1;
}

void TSSeriesOption::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendEnum(813, ChartSeriesStyle);
  ATagFile.AppendInteger(814, FunctionPeriod);
  ATagFile.AppendEnum(815, FunctionPeriodAlign);
  if (LegendScript && !LegendScript->IsEmpty()) ATagFile.AppendLocaleString(816, LegendScript.get());
  ATagFile.AppendInteger(817, Position);
  ATagFile.AppendFileTag(818);
  AddSectionInterval(ATagFile, SectionKind, SeasonId, IntervalKind, IntervalId);
  ATagFile.AppendEnum(819, SeriesColorKind);
  ATagFile.AppendTagFileObject(820, &SeriesFormat);
  ATagFile.AppendEnum(821, SeriesKind);
  ATagFile.AppendTagFileObject(822, &SeriesMarkFormat);
  ATagFile.AppendTagFileObject(823, &SeriesMarkStyle);
  ATagFile.AppendTagFileObject(824, &SeriesStyle);
  const TSSheetCustomization* customization = GetSheetCustomization();
  if (Value && customization) {
    ATagFile.AppendFileTag(825);
    customization->WriteValueToFile(ATagFile, Value);
  }
  inherited::WriteTags(ATagFile);
}

bool TSSeriesOption::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 813: NextEnumInto(ATagFile, ChartSeriesStyle); return true;
    case 814: FunctionPeriod = NextIntegerIn(ATagFile, 0, MaxFunctionPeriod); return true;
    case 815: NextEnumInto(ATagFile, FunctionPeriodAlign); return true;
    case 816: AcquireScript(LegendScript)->ReadFromTagFile(ATagFile); return true;
    case 817: Position = NextIntegerIn(ATagFile, -1, MaxStoredPosition); return true;
    case 818: {
      // The reader fills qint32 variables, so the qint8 fields go through locals that start from
      // the present values.
      qint32 season = SeasonId, interval = IntervalId;
      NextSectionInterval(ATagFile, SectionKind, season, IntervalKind, interval);
      SeasonId = static_cast<qint8>(season);
      IntervalId = static_cast<qint8>(interval);
      return true;
    }
    case 819: NextEnumInto(ATagFile, SeriesColorKind); return true;
    case 820: NextElement(ATagFile, SeriesFormat); return true;
    case 821: NextEnumInto(ATagFile, SeriesKind); return true;
    case 822: NextElement(ATagFile, SeriesMarkFormat); return true;
    case 823: NextElement(ATagFile, SeriesMarkStyle); return true;
    case 824: NextElement(ATagFile, SeriesStyle); return true;
    case 825:
      if (TSSheetCustomization* customization = GetSheetCustomization())
        customization->ReadValueFromFile(ATagFile, this, Value);
      return true;
    case 19000320: IntervalId = static_cast<qint8>(ATagFile.NextInteger()); return true;
    case 19000330:
      if (const auto group = ATagFile.NextEnum<TSGroupKind6XXXXXX>()) IntervalKind = ConvertLegacyGroupKind(*group);
      return true;
    case 19000410: {
      // The number is taken from the stream whatever the kind, and it is judged by the
      // IntervalKind known so far, so 19000330 has to come before this tag.
      const qint32 id = ATagFile.NextInteger();
      if (IntervalKind == TSIntervalKind::ikRequest) IntervalId = static_cast<qint8>(id);
      return true;
    }
    case 19000550: SeasonId = static_cast<qint8>(ATagFile.NextInteger()); return true;
    case 19000600: NextEnumInto(ATagFile, SectionKind); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}
