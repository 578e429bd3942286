// Level options, level modes, sort options and alarm options: records, with the forms of
// older files.
#include "formats/leveloption.h"

#include <algorithm>

#include "formats/formats.h"
#include "foundation/floatformat.h"
#include "foundation/product.h"
#include "foundation/storednumber.h"
#include "repository/datamart.h"
#include "repository/filter.h"
#include "repository/measure.h"
#include "repository/repositoryhelpers.h"
#include "repository/repositoryobject.h"

// Stores and restores the settings of a level as tagged records. A level option holds its modes,
// sort options and alarm options, and an alarm option holds four thresholds. WriteTags writes the
// numbered fields, and ReadTag takes one field at a time and passes unknown tags to its base
// class. Units, values and level entities are resolved through the owner, so an object must be
// linked to its owner before its record is read. Old display type codes are only noted during
// reading and converted at the end, when the section kind is known.
TS_REGISTER_TAGFILE_CLASS(TSAlarmThreshold);
TS_REGISTER_TAGFILE_CLASS(TSAlarmOption);
TS_REGISTER_TAGFILE_CLASS(TSSortOption);
TS_REGISTER_TAGFILE_CLASS(TSLevelModes);
TS_REGISTER_TAGFILE_CLASS(TSLevelOption);

namespace {

// The search starts at the object's owner, not at the object, and the nearest sheet object option
// decides. An object without an owner gives nullptr, which the callers treat as having no values
// to read or write.
TSSheetCustomization* CustomizationOf(const TSPlayGroundObject* AObject) {
  for (const TSObject* owner = AObject ? AObject->Owner : nullptr; owner;) {
    if (const auto* option = dynamic_cast<const TSSheetObjectOption*>(owner)) return option->GetSheetCustomization();
    const auto* playGround = dynamic_cast<const TSPlayGroundObject*>(owner);
    // Only a play ground object has an owner to follow, so any other type ends the search.
    owner = playGround ? playGround->Owner : nullptr;
  }
  return nullptr;
}

// Datamart objects by reference; without a datamart, the reference is read and dropped.
void AddObjectRef(TSTagFile& ATagFile, const TSPlayGroundObject& AObject, const TSRepositoryObject* ARef) {
  if (const TSDatamart* datamart = AObject.GetDatamart()) {
    datamart->WriteDatamartObjectToFile(ATagFile, ARef);
    return;
  }
  // The null marker keeps the field filled, so the record has the same shape with or without a
  // datamart.
  ATagFile.AddInteger(NullObjectRefFileTag);
}

TSRepositoryObject* NextObjectRef(TSTagFile& ATagFile, TSPlayGroundObject& AObject) {
  if (TSDatamart* datamart = AObject.GetDatamart()) return datamart->ReadDatamartObjectFromFile(ATagFile, nullptr);
  return nullptr;
}

// Units by their measurement's code and their own; without a datamart, two empty codes.
void AddUnitRef(TSTagFile& ATagFile, const TSPlayGroundObject& AObject, const TSUnitOfMeasurement* AUnit) {
  if (const TSDatamart* datamart = AObject.GetDatamart()) {
    datamart->WriteUnitOfMeasurementToFile(ATagFile, AUnit);
    return;
  }
  ATagFile.AddString(QString());
  ATagFile.AddString(QString());
}

TSUnitOfMeasurement* NextUnitRef(TSTagFile& ATagFile, TSPlayGroundObject& AObject) {
  if (TSDatamart* datamart = AObject.GetDatamart()) return datamart->ReadUnitOfMeasurementFromFile(ATagFile);
  return nullptr;
}

// AValue is a reference and keeps its former content when no customization is found.
void NextValue(TSTagFile& ATagFile, TSPlayGroundObject& AObject, TSValue*& AValue) {
  if (TSSheetCustomization* customization = CustomizationOf(&AObject))
    customization->ReadValueFromFile(ATagFile, &AObject, AValue);
}

void AppendValue(TSTagFile& ATagFile, const TSPlayGroundObject& AObject, int AFileTag, const TSValue* AValue) {
  const TSSheetCustomization* customization = CustomizationOf(&AObject);
  // This test must come before the tag is written; otherwise the record would hold a tag with no
  // value behind it.
  if (!AValue || !customization) return;
  ATagFile.AppendFileTag(AFileTag);
  customization->WriteValueToFile(ATagFile, AValue);
}

// The section interval with 8-bit season and interval ids.
void NextInterval(TSTagFile& ATagFile, TSSectionKind& ASectionKind, qint8& ASeasonId, TSIntervalKind& AIntervalKind,
                  qint8& AIntervalId) {
  // The ids are widened because NextSectionInterval works on qint32 variables. They start with the
  // present ids, not with zero.
  qint32 season = ASeasonId, interval = AIntervalId;
  NextSectionInterval(ATagFile, ASectionKind, season, AIntervalKind, interval);
  ASeasonId = static_cast<qint8>(season);
  AIntervalId = static_cast<qint8>(interval);
}

void ConvertDisplay(int ALegacyDisplayType, TSSectionKind ASectionKind, TSDisplayType& AType, TSDisplayKind& AKind) {
  // The readers set the code to -1 before each reading, so a negative code means that no old
  // display type was met, and the type and kind stay as they are.
  if (ALegacyDisplayType >= 0)
    ConvertLegacyDisplayType(ASectionKind, static_cast<TSDisplayType6XXXXXX>(ALegacyDisplayType), AType, AKind);
}

}  // namespace

// ---- thresholds and alarm options

void TSAlarmThreshold::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendBoolean(111, Active);
  ATagFile.AppendEnum(112, AlarmOperator);
  ATagFile.AppendLocaleString(113, DisplayFormatPlayGroundString.get());
  ATagFile.AppendDouble(114, Limit);
}

bool TSAlarmThreshold::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 111: Active = ATagFile.NextBoolean(); return true;
    case 112: NextEnumInto(ATagFile, AlarmOperator); return true;
    case 113: AcquirePlayGroundString(DisplayFormatPlayGroundString)->ReadFromTagFile(ATagFile); return true;
    case 114: Limit = NextFiniteDouble(ATagFile); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

TSAlarmOption::TSAlarmOption(TSLevelOption* AOwner) : TSPlayGroundObject(AOwner) {
  // All four thresholds exist from construction on and know this option as their owner.
  // Threshold() and WriteTags dereference them without a check.
  for (auto& threshold : AlarmThresholds) threshold = std::make_unique<TSAlarmThreshold>(this);
  // The option enters itself into its owner's list, so a caller that creates one with an owner
  // must not add it again.
  if (AOwner) AOwner->AlarmOptions.Add(this);
}

TSAlarmOption::~TSAlarmOption() {
  // CopiedAlarmOption is a plain process-wide pointer, which would otherwise keep pointing at the
  // destroyed option.
  if (CopiedAlarmOption() == this) SetCopiedAlarmOption(nullptr);
}

void TSAlarmOption::InternalClose() {
  QuantityColumn = nullptr;
  inherited::InternalClose();
}

namespace {
TSAlarmOption* GCopiedAlarmOption = nullptr;

// The operators form two families, upper limits and lower limits, which SortAlarmLimits keeps
// apart.
bool IsGreaterOperator(TSAlarmOperator AOperator) {
  return AOperator == TSAlarmOperator::aoGreater || AOperator == TSAlarmOperator::aoGreaterOrEqual;
}
}  // namespace

TSAlarmOption* CopiedAlarmOption() { return GCopiedAlarmOption; }
void SetCopiedAlarmOption(TSAlarmOption* AOption) { GCopiedAlarmOption = AOption; }

// The operator decides whether the limit itself counts. With a limit of 100, the value 100 passes
// aoGreaterOrEqual and aoSmallerOrEqual but neither aoGreater nor aoSmaller. A NaN passes none of
// them, since each comparison with it is false.
bool TSAlarmLimit::IsPassedBy(double AValue) const {
  switch (AlarmOperator) {
    case TSAlarmOperator::aoGreater: return AValue > Limit;
    case TSAlarmOperator::aoGreaterOrEqual: return AValue >= Limit;
    case TSAlarmOperator::aoSmaller: return AValue < Limit;
    case TSAlarmOperator::aoSmallerOrEqual: return AValue <= Limit;
  }
  return false;
}

void SortAlarmLimits(std::vector<TSAlarmLimit>& ALimits) {
  // For example, >10, >=10, >20, <5, <=5, <3 becomes >20, >10, >=10, <3, <=5, <5. A value of 25
  // thus meets >20 before >10, although it passes both. Limits with the same operator and number
  // keep their given order, as the sort is stable.
  std::stable_sort(ALimits.begin(), ALimits.end(), [](const TSAlarmLimit& A, const TSAlarmLimit& B) {
    const bool greaterA = IsGreaterOperator(A.AlarmOperator), greaterB = IsGreaterOperator(B.AlarmOperator);
    if (greaterA != greaterB) return greaterA;
    if (A.Limit != B.Limit) return greaterA ? A.Limit > B.Limit : A.Limit < B.Limit;
    // Two limits with the same operator must compare false in both directions, because
    // std::stable_sort requires a strict ordering. That is why each line also tests that B has a
    // different operator.
    return greaterA ? A.AlarmOperator == TSAlarmOperator::aoGreater && B.AlarmOperator != TSAlarmOperator::aoGreater
                    : A.AlarmOperator == TSAlarmOperator::aoSmallerOrEqual &&
                          B.AlarmOperator != TSAlarmOperator::aoSmallerOrEqual;
  });
}

// Gives nullptr when the option has no owner or its owner is not a level option.
TSLevelOption* TSAlarmOption::LevelOption() const { return dynamic_cast<TSLevelOption*>(Owner); }

void TSAlarmOption::WriteTags(TSTagFile& ATagFile) const {
  for (TSAlarmKind kind : TSGridStyle::AlarmKinds) {
    ATagFile.AppendEnum(104, kind);
    // Alarm kinds with a threshold start at 1, after akNone, so the index is the kind minus one,
    // the same mapping as in Threshold().
    AlarmThresholds[Ord(kind) - 1]->WriteToTagFile(ATagFile);
  }
  ATagFile.AppendEnum(105, BandKind);
  ATagFile.AppendFileTag(106);
  AddDisplayKindAndType(ATagFile, DisplayKind, DisplayType);
  ATagFile.AppendFileTag(107);
  AddSectionInterval(ATagFile, SectionKind, SeasonId, IntervalKind, IntervalId);
  const TSSheetCustomization* customization = CustomizationOf(this);
  // Without a customization or its value references, a value counts as not custom and the unit is
  // written.
  const bool customValue = Value && customization && customization->ValueReferences &&
                           customization->ValueReferences->IsCustom(Value);
  if (!customValue) {
    ATagFile.AppendFileTag(109);
    AddUnitRef(ATagFile, *this, UnitOfMeasurement);
  }
  // The value goes after the unit so that a reader meets tag 110 last and can replace the unit
  // with a calculated field's own.
  AppendValue(ATagFile, *this, 110, Value);
  inherited::WriteTags(ATagFile);
}

bool TSAlarmOption::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  const int version = ATagFile.FileFormatVersion();
  switch (AFileTag) {
    case 104: {
      const auto kind = ATagFile.NextEnum<TSAlarmKind>();
      // akNone has no threshold, and using it would index the array at -1. Such records, like
      // those with an unknown kind, are read into a scratch threshold to consume their fields.
      const bool known = kind && *kind != TSAlarmKind::akNone;
      // From Version7000000 on, the threshold follows as an object with its own tags 111 to 114.
      // Before that, its values are further fields of this record.
      if (version >= Version7000000) {
        TSAlarmThreshold scratch;
        ATagFile.NextTagFileObject(known ? Threshold(*kind) : scratch);
        return true;
      }
      // Older files held the threshold inline.
      TSAlarmThreshold scratch;
      TSAlarmThreshold& threshold = known ? Threshold(*kind) : scratch;
      threshold.Active = ATagFile.NextBoolean();
      NextEnumInto(ATagFile, threshold.AlarmOperator);
      threshold.Limit = NextFiniteDouble(ATagFile);
      // The display format is an optional last field, read only when the record has at least six
      // fields. It carries no locale of its own and is stored under the legacy one.
      if (ATagFile.FieldCount() >= 6) {
        threshold.AcquirePlayGroundString(threshold.DisplayFormatPlayGroundString)
            ->SetString(ATagFile.NextString(), TSLocaleString::LegacyLocaleId);
      }
      // Before Version6000000 a strict operator is taken as including its limit: a stored
      // aoGreater with 100 becomes aoGreaterOrEqual, so the value 100 passes it too.
      if (version < Version6000000) {
        if (threshold.AlarmOperator == TSAlarmOperator::aoGreater) threshold.AlarmOperator = TSAlarmOperator::aoGreaterOrEqual;
        else if (threshold.AlarmOperator == TSAlarmOperator::aoSmaller)
          threshold.AlarmOperator = TSAlarmOperator::aoSmallerOrEqual;
      }
      return true;
    }
    case 105: NextEnumInto(ATagFile, BandKind); return true;
    case 106: NextDisplayKindAndType(ATagFile, DisplayKind, DisplayType); return true;
    case 107: NextInterval(ATagFile, SectionKind, SeasonId, IntervalKind, IntervalId); return true;
    case 109: UnitOfMeasurement = NextUnitRef(ATagFile, *this); return true;
    case 110: {
      NextValue(ATagFile, *this, Value);
      // A calculated field stores no unit: the limits are in the field's own.
      const TSSheetCustomization* customization = CustomizationOf(this);
      // While reading, the value references may not exist yet; the customization's own list of
      // custom values then answers the question.
      const bool custom = Value && customization &&
                          (customization->ValueReferences ? customization->ValueReferences->IsCustom(Value)
                                                          : customization->CustomValues.Contains(Value));
      // This relies on the value having been read just above, and it replaces a unit that tag 109
      // may have set before.
      if (custom) UnitOfMeasurement = Value->GetUnitOfMeasurement();
      return true;
    }
    case 10050300:
      // The code is only noted here. Its conversion depends on the section kind, which may arrive
      // in a later tag.
      if (const auto legacy = ATagFile.NextEnum<TSDisplayType6XXXXXX>()) FLegacyDisplayType = Ord(*legacy);
      return true;
    case 10050400: IntervalId = static_cast<qint8>(ATagFile.NextInteger()); return true;
    case 10050500:
      // An unknown group kind is read and ignored, so IntervalKind keeps its present value.
      if (const auto group = ATagFile.NextEnum<TSGroupKind6XXXXXX>()) IntervalKind = ConvertLegacyGroupKind(*group);
      return true;
    case 10050600: {
      const qint32 id = ATagFile.NextInteger();
      // The id is always read but used only for ikRequest, so the result depends on the group kind
      // tag coming earlier. As ikRequest is also the default, a record without a group kind takes
      // this id, replacing one from tag 10050400.
      if (IntervalKind == TSIntervalKind::ikRequest) IntervalId = static_cast<qint8>(id);
      return true;
    }
    case 10050700: SeasonId = static_cast<qint8>(ATagFile.NextInteger()); return true;
    case 10050800: NextEnumInto(ATagFile, SectionKind); return true;
    case 10050900: return true;  // a sort order, which means nothing here now
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

bool TSAlarmOption::ReadFromTagFile(TSTagFile& ATagFile) {
  // Resetting the code keeps a value from an earlier reading of the same object from being
  // converted again.
  FLegacyDisplayType = -1;
  const bool result = inherited::ReadFromTagFile(ATagFile);
  // Files from Version7000000 on store display kind and type directly under tag 106, so only older
  // ones need the conversion.
  if (ATagFile.FileFormatVersion() < Version7000000) ConvertDisplay(FLegacyDisplayType, SectionKind, DisplayType, DisplayKind);
  return result;
}

// ---- sort options

TSSortOption::TSSortOption(TSLevelOption* AOwner) : TSPlayGroundObject(AOwner) {
  // As with alarm options, construction alone puts the option into the owner's list.
  if (AOwner) AOwner->SortOptions.Add(this);
}

TSLevelOption* TSSortOption::LevelOption() const { return dynamic_cast<TSLevelOption*>(Owner); }

void TSSortOption::WriteTags(TSTagFile& ATagFile) const {
  // PivotIndex, IsPackPivot, ShowArrow and DisplayColumn are left out because the sheet sets them
  // anew; the data array is what identifies a data key in the file.
  ATagFile.AppendEnum(908, BandKind);
  ATagFile.AppendTagFileObject(909, &DataArray);
  ATagFile.AppendFileTag(910);
  AddDisplayKindAndType(ATagFile, DisplayKind, DisplayType);
  ATagFile.AppendFileTag(911);
  AddSectionInterval(ATagFile, SectionKind, SeasonId, IntervalKind, IntervalId);
  ATagFile.AppendEnum(912, SortOrder);
  AppendValue(ATagFile, *this, 913, Value);
  inherited::WriteTags(ATagFile);
}

bool TSSortOption::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 908: NextEnumInto(ATagFile, BandKind); return true;
    case 909: ATagFile.NextTagFileObject(DataArray); return true;
    case 910: NextDisplayKindAndType(ATagFile, DisplayKind, DisplayType); return true;
    case 911: NextInterval(ATagFile, SectionKind, SeasonId, IntervalKind, IntervalId); return true;
    case 912: NextEnumInto(ATagFile, SortOrder); return true;
    case 913: NextValue(ATagFile, *this, Value); return true;
    case 20200300:
      // Held back for ReadFromTagFile, as the section kind under tag 20200400 can follow later.
      if (const auto legacy = ATagFile.NextEnum<TSDisplayType6XXXXXX>()) FLegacyDisplayType = Ord(*legacy);
      return true;
    case 20200320: IntervalId = static_cast<qint8>(ATagFile.NextInteger()); return true;
    case 20200325:
      if (const auto group = ATagFile.NextEnum<TSGroupKind6XXXXXX>()) IntervalKind = ConvertLegacyGroupKind(*group);
      return true;
    case 20200340: {
      const qint32 id = ATagFile.NextInteger();
      // The same rule as in TSAlarmOption: the id counts only for ikRequest, but the integer is
      // consumed in either case.
      if (IntervalKind == TSIntervalKind::ikRequest) IntervalId = static_cast<qint8>(id);
      return true;
    }
    case 20200390: SeasonId = static_cast<qint8>(ATagFile.NextInteger()); return true;
    case 20200400: NextEnumInto(ATagFile, SectionKind); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

void TSSortOption::InternalClose() {
  DisplayColumn = nullptr;
  inherited::InternalClose();
}

bool TSSortOption::ReadFromTagFile(TSTagFile& ATagFile) {
  FLegacyDisplayType = -1;
  const bool result = inherited::ReadFromTagFile(ATagFile);
  // Runs after the whole record, when SectionKind has its final value.
  if (ATagFile.FileFormatVersion() < Version7000000) ConvertDisplay(FLegacyDisplayType, SectionKind, DisplayType, DisplayKind);
  return result;
}

// ---- level modes

TSLevelModes::TSLevelModes() { Clear(); }

// Defined here because TSFilter is only forward declared in the header, and destroying the
// unique_ptr needs the complete type.
TSLevelModes::~TSLevelModes() = default;

void TSLevelModes::Clear() {
  BreakMode = true;
  ChartMode = true;
  SideMode = false;
  CleanTopMode(true);
}

// Also brings the fields into line after the kind was changed directly: with ASetAll false, going
// from tmkFilter to tmkCount drops the filter but keeps the limit, the pack kind and the top mode.
void TSLevelModes::CleanTopMode(bool ASetAll) {
  if (ASetAll) TopModeKind = TSTopModeKind::tmkAll;
  // This tests the kind and not ASetAll, so a kind that already was tmkAll gets its fixed values
  // as well.
  if (TopModeKind == TSTopModeKind::tmkAll) {
    PackKind = TSPackKind::pkMerged;
    TopMode = true;
    TopModeLimit = 0;
  }
  if (TopModeKind != TSTopModeKind::tmkThreshold) TopModeUnitOfMeasurement = nullptr;
  if (TopModeKind != TSTopModeKind::tmkFilter) TopModeFilter.reset();
}

QString TSLevelModes::GetTopModeLevelCaption(const QString& ALevelCaption) const {
  // Returning early for tmkAll leaves four kinds for the switch, of which only tmkThreshold
  // reaches its default branch.
  if (SideMode || !TopMode || TopModeKind == TSTopModeKind::tmkAll) return ALevelCaption;
  const TFormatSettings& settings = UserFormatSettings();
  QString text;
  switch (TopModeKind) {
    case TSTopModeKind::tmkCount: text = FormatFloat(u"#,##0 ", TopModeLimit, settings) + QStringLiteral("item"); break;
    case TSTopModeKind::tmkFilter: text = QStringLiteral("Filtro"); break;
    case TSTopModeKind::tmkPerc: text = FormatFloat(u"0%", TopModeLimit, settings); break;
    default:
      // A threshold is shown in its unit's format, followed by the unit's description. Without a
      // unit the bare number is shown.
      text = TopModeUnitOfMeasurement
                 ? FormatFloat(TopModeUnitOfMeasurement->GetDisplayFormat(), TopModeLimit, settings) + u' ' +
                       TopModeUnitOfMeasurement->GetDescription()
                 : FormatFloat(u"", TopModeLimit, settings);
      break;
  }
  return ALevelCaption + QStringLiteral(" [") + text + u']';
}

bool TSLevelModes::ReadFromTagFile(TSTagFile& ATagFile) {
  // Clears the mark of an earlier reading, so that the test below sees only what this record's
  // filter reports through ReadTag.
  States.Exclude(TSObjectState::osInvalid);
  const bool result = inherited::ReadFromTagFile(ATagFile);
  // This waits until the record is complete, because tags after the filter could set the kind and
  // limit again. The kind is then tmkAll, so neither clamp below applies.
  if (States.Contains(TSObjectState::osInvalid)) CleanTopMode(true);
  // A count or a percentage keeps to its dialog's range (1 to 1000, 1 to 99), or to 0, what a
  // limit never set holds; the kind may come after the limit.
  if (TopModeKind == TSTopModeKind::tmkCount) TopModeLimit = std::clamp(TopModeLimit, 0.0, 1000.0);
  // A stored 150 becomes 99 and a negative limit becomes 0.
  if (TopModeKind == TSTopModeKind::tmkPerc) TopModeLimit = std::clamp(TopModeLimit, 0.0, 99.0);
  return result;
}

void TSLevelModes::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendBoolean(574, BreakMode);
  ATagFile.AppendBoolean(575, ChartMode);
  ATagFile.AppendEnum(576, PackKind);
  ATagFile.AppendBoolean(577, ShelfMode);
  ATagFile.AppendBoolean(578, SideMode);
  ATagFile.AppendBoolean(579, TopMode);
  ATagFile.AppendTagFileObject(580, TopModeFilter.get());
  ATagFile.AppendEnum(581, TopModeKind);
  ATagFile.AppendDouble(582, TopModeLimit);
  // The unit is written through the level option's datamart, so modes that stand alone store no
  // unit.
  if (TopModeUnitOfMeasurement && LevelOption) {
    ATagFile.AppendFileTag(583);
    AddUnitRef(ATagFile, *LevelOption, TopModeUnitOfMeasurement);
  }
}

bool TSLevelModes::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 574: BreakMode = ATagFile.NextBoolean(); return true;
    case 575: ChartMode = ATagFile.NextBoolean(); return true;
    case 576: NextEnumInto(ATagFile, PackKind); return true;
    case 577: ShelfMode = ATagFile.NextBoolean(); return true;
    case 578: SideMode = ATagFile.NextBoolean(); return true;
    case 579: TopMode = ATagFile.NextBoolean(); return true;
    case 580:
      // The filter gets its datamart at construction, before its record is read, because it
      // resolves its value and level through it.
      TopModeFilter = std::make_unique<TSFilter>(LevelOption ? LevelOption->GetDatamart() : nullptr);
      ATagFile.NextTagFileObject(*TopModeFilter);
      // The filter's invalid state is passed on to the modes, and ReadFromTagFile acts on it at
      // the end.
      if (TopModeFilter->States.Contains(TSObjectState::osInvalid)) States.Include(TSObjectState::osInvalid);
      return true;
    case 581: NextEnumInto(ATagFile, TopModeKind); return true;
    case 582: TopModeLimit = NextFiniteDouble(ATagFile); return true;
    case 583:
      TopModeUnitOfMeasurement = LevelOption ? NextUnitRef(ATagFile, *LevelOption) : nullptr;
      return true;
    case 16300600:
      // An older flag that WriteTags does not write. True selects pkDistinct, while false leaves
      // PackKind as it is.
      if (ATagFile.NextBoolean()) PackKind = TSPackKind::pkDistinct;
      return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- level options

TSLevelOption::TSLevelOption(TSSheetCustomization* AOwner) : TSGridObjectOption(AOwner) {
  // The modes reach the datamart through this link, so it has to be set before they are read.
  LevelModes.LevelOption = this;
  if (AOwner) AOwner->LevelOptions.Add(this);
}

void TSLevelOption::WriteTags(TSTagFile& ATagFile) const {
  // Options without a value are left out of the file, so a level option may come back with fewer
  // alarm options than it had. The sort options below follow the same rule.
  for (const TSAlarmOption* alarm : AlarmOptions)
    if (alarm->Value) ATagFile.AppendTagFileObject(584, alarm);
  if (LevelEntity) {
    ATagFile.AppendFileTag(585);
    AddObjectRef(ATagFile, *this, LevelEntity);
  }
  ATagFile.AppendTagFileObject(586, &LevelModes);
  // Each entity gets its own 587 record, written in list order, and reading adds them in that same
  // order.
  for (const TSRepositoryObject* entity : PivotLevelEntities) {
    ATagFile.AppendFileTag(587);
    AddObjectRef(ATagFile, *this, entity);
  }
  for (const TSSortOption* sort : SortOptions)
    if (sort->Value) ATagFile.AppendTagFileObject(588, sort);
  inherited::WriteTags(ATagFile);
}

bool TSLevelOption::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    // The new option is not lost: its constructor adds it to AlarmOptions. Passing the owner also
    // lets the option find its customization while its value is being read.
    case 584: ATagFile.NextTagFileObject(*new TSAlarmOption(this)); return true;
    case 585: LevelEntity = NextObjectRef(ATagFile, *this); return true;
    case 586: ATagFile.NextTagFileObject(LevelModes); return true;
    case 587:
      // An entity that cannot be resolved is skipped, so the list holds no null entries from
      // reading but may be shorter than the stored one.
      if (TSRepositoryObject* entity = NextObjectRef(ATagFile, *this)) PivotLevelEntities.Add(entity);
      return true;
    case 588: ATagFile.NextTagFileObject(*new TSSortOption(this)); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

void TSLevelOption::InternalClose() {
  for (TSAlarmOption* alarm : AlarmOptions) alarm->Close();
  for (TSSortOption* sort : SortOptions) sort->Close();
  inherited::InternalClose();
}

void TSLevelOption::DeleteDataSortOptions() {
  // Runs backwards because a deletion moves later entries down. Going forwards with data options
  // at 1 and 2, deleting 1 would move the second to 1 and the loop would step over it.
  for (int i = SortOptions.Count() - 1; i >= 0; --i)
    if (SortOptions[i]->BandKind == TSBandKind::bkData) SortOptions.Delete(i);
}
