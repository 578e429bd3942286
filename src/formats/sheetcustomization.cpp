// Sheet customizations: shared sheet styles, item options, value references and the
// records, with the rules of what a sheet stores.
#include "formats/sheetcustomization.h"

#include <map>

#include "formats/leveloption.h"
#include "formats/seriesoption.h"
#include "formats/sheetoptions.h"
#include "foundation/messages.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/playground.h"
#include "repository/repositoryhelpers.h"

// Keeps a sheet's options, shared styles and custom values, and moves them to and from tagged
// files. Options reach the styles and values through GetSheetCustomization and refer to them by
// plain pointers, so options have to go before what they point to. A style counts its users in
// ClientCounter; one without users stays in the list until a response sheet is written or an older
// file has been read. Options store a style as its position in SheetStyles, which is why the
// styles come before the options in the stream.
TS_REGISTER_TAGFILE_CLASS(TSItemSheetStyleOption);
TS_REGISTER_TAGFILE_CLASS(TSItemOption);
TS_REGISTER_TAGFILE_CLASS(TSSheetCustomization);

namespace {

// The map is built on the first call, so a registration that runs during static initialization
// finds it ready, whatever the order of the source files.
std::map<int, TSSheetCustomization::TSOptionFactory>& OptionFactories() {
  static std::map<int, TSSheetCustomization::TSOptionFactory> factories;
  return factories;
}

// Reads the records of an option whose class this build cannot make: a plain option
// outside every list, which keeps the stream in step and is dropped.
class TSScratchOption : public TSSheetObjectOption {
  TS_TAGFILE_CLASS(TSScratchOption, TSSheetObjectOption)

 public:
  TSScratchOption() : TSSheetObjectOption(nullptr) {}
};

}  // namespace

// ---- TSSheetObjectOption

TSSheetCustomization* TSSheetObjectOption::GetSheetCustomization() const {
  // Options owned by another option (item sheet-style options) share their owner's.
  if (const auto* owner = dynamic_cast<const TSSheetObjectOption*>(Owner)) return owner->GetSheetCustomization();
  // Null when there is no owner or the owner is of another class; the callers test for it.
  return dynamic_cast<TSSheetCustomization*>(Owner);
}

void TSSheetObjectOption::WriteTags(TSTagFile& ATagFile) const { ATagFile.AppendBoolean(874, FVisible); }

bool TSSheetObjectOption::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag != 874) return inherited::ReadTag(ATagFile, AFileTag);
  // Read as stored: showing an option may also move it (series options), reading never.
  FVisible = ATagFile.NextBoolean();
  return true;
}

// ---- TSSheetStyleObjectOption

TSSheetStyleObjectOption::~TSSheetStyleObjectOption() {
  // Gives up this option's claim on its style. The customization must still be alive here, because
  // the style and its counter belong to it.
  if (TSSheetCustomization* customization = GetSheetCustomization()) customization->ReleaseSheetStyle(FSheetStyle);
}

// Shares an equal style of the customization or adds a copy, so the caller's style is not tied to
// the option. A null argument just takes the present style away, and without a customization
// nothing happens.
void TSSheetStyleObjectOption::SetSheetStyle(const TSSheetStyle* ASheetStyle) {
  TSSheetCustomization* customization = GetSheetCustomization();
  if (!customization) return;
  TSSheetStyle* old = FSheetStyle;
  // Acquiring comes before releasing: if the search returns the present style, its counter goes
  // from 1 to 2 and back to 1 and never touches zero.
  FSheetStyle = customization->AcquireSheetStyle(ASheetStyle, true);
  customization->ReleaseSheetStyle(old);
}

void TSSheetStyleObjectOption::WriteTags(TSTagFile& ATagFile) const {
  const TSSheetCustomization* customization = GetSheetCustomization();
  // The position must match the order in which the styles were written.
  // TSSheetCustomization::WriteTags therefore deletes unused styles before it writes any option.
  if (FSheetStyle && customization) ATagFile.AppendInteger(899, customization->SheetStyles.IndexOf(FSheetStyle));
  inherited::WriteTags(ATagFile);
}

bool TSSheetStyleObjectOption::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag != 899) return inherited::ReadTag(ATagFile, AFileTag);
  // The index is taken before the customization is looked up, so that an option without one still
  // leaves the stream in step.
  const int index = ATagFile.NextInteger();
  TSSheetCustomization* customization = GetSheetCustomization();
  if (!customization) return true;
  customization->ReleaseSheetStyle(FSheetStyle);
  // SheetStyleAt does not count the user, so the counter is raised here. An index outside the list
  // gives null and leaves the option without a style.
  FSheetStyle = customization->SheetStyleAt(index, ATagFile.FileFormatVersion());
  if (FSheetStyle) ++FSheetStyle->ClientCounter;
  return true;
}

// ---- TSItemSheetStyleOption

TSItemSheetStyleOption::TSItemSheetStyleOption(TSItemOption* AOwner) : TSSheetStyleObjectOption(AOwner) {
  if (AOwner) AOwner->ItemSheetStyleOptions.Add(this);
}

TSItemOption* TSItemSheetStyleOption::ItemOption() const { return dynamic_cast<TSItemOption*>(Owner); }

void TSItemSheetStyleOption::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendFileTag(556);
  AddDisplayKindAndType(ATagFile, DisplayKind, DisplayType);
  ATagFile.AppendFileTag(557);
  AddSectionInterval(ATagFile, SectionKind, SeasonId, IntervalKind, IntervalId);
  ATagFile.AppendEnum(558, SheetObjectKind);
  if (Value)
    if (const TSSheetCustomization* customization = GetSheetCustomization()) {
      ATagFile.AppendFileTag(559);
      customization->WriteValueToFile(ATagFile, Value);
    }
  inherited::WriteTags(ATagFile);
}

bool TSItemSheetStyleOption::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 556: NextDisplayKindAndType(ATagFile, DisplayKind, DisplayType); return true;
    case 557: NextSectionInterval(ATagFile, SectionKind, SeasonId, IntervalKind, IntervalId); return true;
    case 558: NextEnumInto(ATagFile, SheetObjectKind); return true;
    case 559:
      if (TSSheetCustomization* customization = GetSheetCustomization())
        customization->ReadValueFromFile(ATagFile, this, Value);
      return true;
    case 15850100:
      // Only the number is kept for now: its conversion depends on SectionKind and
      // SheetObjectKind, which other tags of the same record supply. ReadFromTagFile converts it
      // once all are in.
      if (const auto legacy = ATagFile.NextEnum<TSDisplayType6XXXXXX>()) FLegacyDisplayType = Ord(*legacy);
      return true;
    case 15850200: IntervalId = ATagFile.NextInteger(); return true;
    case 15850300:
      if (const auto group = ATagFile.NextEnum<TSGroupKind6XXXXXX>()) IntervalKind = ConvertLegacyGroupKind(*group);
      return true;
    case 15850400: {
      // The number is taken from the stream whether or not it is used, and the test sees the
      // IntervalKind read so far, so 15850300 has to come before this tag.
      const qint32 id = ATagFile.NextInteger();
      if (IntervalKind == TSIntervalKind::ikRequest) IntervalId = id;
      return true;
    }
    case 15850500: SeasonId = ATagFile.NextInteger(); return true;
    case 15850600: NextEnumInto(ATagFile, SectionKind); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

bool TSItemSheetStyleOption::ReadFromTagFile(TSTagFile& ATagFile) {
  // Reset on each read, so that a value left from an earlier read is not converted again; -1 means
  // the record had no such tag.
  FLegacyDisplayType = -1;
  const bool result = inherited::ReadFromTagFile(ATagFile);
  // Files before 7000000 get their display kind and type from the legacy value alone. It is
  // converted for column objects only; other objects, and columns without the value, end with none
  // for both.
  if (ATagFile.FileFormatVersion() < 7000000) {
    DisplayKind = TSDisplayKind::dkNone;
    DisplayType = TSDisplayType::dtNone;
    if (SheetObjectKind == TSSheetObjectKind::sokColumn && FLegacyDisplayType >= 0)
      ConvertLegacyDisplayType(SectionKind, static_cast<TSDisplayType6XXXXXX>(FLegacyDisplayType), DisplayType,
                               DisplayKind);
  }
  return result;
}

// ---- TSItemOption

TSItemOption::TSItemOption(TSSheetCustomization* AOwner) : TSSheetStyleObjectOption(AOwner) {
  if (AOwner) AOwner->ItemOptions.Add(this);
}

void TSItemOption::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendEnum(553, BandKind);
  ATagFile.AppendTagFileObject(554, &DataArray);
  for (const TSItemSheetStyleOption* option : ItemSheetStyleOptions) ATagFile.AppendTagFileObject(555, option);
  inherited::WriteTags(ATagFile);
}

bool TSItemOption::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case 553: NextEnumInto(ATagFile, BandKind); return true;
    case 554: ATagFile.NextTagFileObject(DataArray); return true;
    // The constructor adds the new object to ItemSheetStyleOptions, so no pointer has to be kept
    // here.
    case 555: ATagFile.NextTagFileObject(*new TSItemSheetStyleOption(this)); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

// ---- TSSheetCustomization

void TSSheetCustomization::RegisterOptionClass(int AFileTag, TSOptionFactory AFactory) {
  // A second registration for the same tag replaces the first.
  OptionFactories()[AFileTag] = std::move(AFactory);
}

TSSheetCustomization::TSSheetCustomization(TSObject* AOwner) : TSPlayGroundObject(AOwner) {}

TSSheetCustomization::~TSSheetCustomization() {
  // Options release their styles as they go, so they go before the styles.
  for (TSList* list : ClearedLists())
    list->Clear();
  ItemOptions.Clear();
}

// The lists that Clear and InternalClose go through. ItemOptions, PivotLevelEntities and the
// styles are not among them, so item options outlast a Clear and the destructor has to clear them
// itself.
std::array<TSList*, 8> TSSheetCustomization::ClearedLists() {
  return {&BandOptions, &ColumnOptions, &LevelOptions, &SectionOptions, &SeriesOptions, &SliceOptions, &ValueOptions,
          &CustomValues};
}

// Gives the list that belongs to an option tag, and null for any other tag, which is how ReadTag
// recognizes option records.
TSList* TSSheetCustomization::OptionList(int AFileTag) {
  switch (AFileTag) {
    case BandOptionFileTag: return &BandOptions;
    case ColumnOptionFileTag: return &ColumnOptions;
    case ItemOptionFileTag: return &ItemOptions;
    case LevelOptionFileTag: return &LevelOptions;
    case SectionOptionFileTag: return &SectionOptions;
    case SeriesOptionFileTag: return &SeriesOptions;
    case SliceOptionFileTag: return &SliceOptions;
    case ValueOptionFileTag: return &ValueOptions;
    default: return nullptr;
  }
}

// Returns a style of SheetStyles with its counter already raised, so each non-null result needs
// one ReleaseSheetStyle later. With AGetExisting the first identical or equal style is shared;
// otherwise, or when none matches, a copy is added. The customization is marked modified only when
// a copy is added.
TSSheetStyle* TSSheetCustomization::AcquireSheetStyle(const TSSheetStyle* ASheetStyle, bool AGetExisting) {
  if (!ASheetStyle) return nullptr;
  TSSheetStyle* result = nullptr;
  if (AGetExisting)
    for (TSSheetStyle* style : SheetStyles)
      if (style == ASheetStyle || style->IsEqual(ASheetStyle)) {
        result = style;
        break;
      }
  if (!result) {
    result = SheetStyles.AddOwned(std::make_unique<TSSheetStyle>());
    result->Assign(ASheetStyle);
    SetState(TSObjectState::osModified, true);
  }
  ++result->ClientCounter;
  return result;
}

void TSSheetCustomization::ReleaseSheetStyle(TSSheetStyle* ASheetStyle) {
  if (!ASheetStyle) return;
  // Only the count goes down. Deleting the style here would shift the positions of those behind
  // it, so removal is left to WriteTags and ReadFromTagFile.
  --ASheetStyle->ClientCounter;
  SetState(TSObjectState::osModified, true);
}

// Builds the printout styles afresh, one for each sheet style and in the same order, so pointers
// to the earlier printout styles must not be kept across a call.
void TSSheetCustomization::UpdateSheetPrintoutStyles() {
  SheetPrintoutStyles.Clear();
  for (TSSheetStyle* style : SheetStyles)
    style->UpdateSheetPrintoutStyle(SheetPrintoutStyles.AddOwned(std::make_unique<TSSheetPrintoutStyle>()), true);
}

// Turns a stored position into a style, without counting a user. Null means the position is out of
// range. For files up to SharedStylesVersion the position first goes through
// SheetStylesIndexArray.
TSSheetStyle* TSSheetCustomization::SheetStyleAt(int AIndex, int AFileFormatVersion) {
  if (AIndex < 0 || AIndex >= SheetStyles.Count()) return nullptr;
  if (AFileFormatVersion > SharedStylesVersion) return SheetStyles[AIndex];
  // Older files kept one copy of a style per option: each position maps to the first
  // equal style, so that equal copies become one shared style.
  if (static_cast<int>(SheetStylesIndexArray.size()) < SheetStyles.Count()) {
    // The map is rebuilt whenever it is shorter than the list, so styles read after the first
    // look-up are covered too. For styles A, B, A, B it becomes 0, 1, 0, 1, and a stored position
    // 2 then yields the style at 0.
    SheetStylesIndexArray.assign(SheetStyles.Count(), 0);
    for (int i = 1; i < SheetStyles.Count(); ++i) {
      SheetStylesIndexArray[i] = i;
      // Only entries that map to themselves are compared, so each position leads straight to the
      // first of its equals and one look-up is enough.
      for (int j = 0; j < i; ++j)
        if (SheetStylesIndexArray[j] == j && SheetStyles[j]->IsEqual(SheetStyles[i])) {
          SheetStylesIndexArray[i] = j;
          break;
        }
    }
  }
  return SheetStyles[SheetStylesIndexArray[AIndex]];
}

// Reads a flag and then the value it announces: true for a datamart value, false for a custom
// value stored by its code. ValueReferences, when set, resolves both kinds in place of the
// datamart and CustomValues. If nothing is found, AValue is null, the stream is marked invalid for
// AObject and the result is false.
bool TSSheetCustomization::ReadValueFromFile(TSTagFile& ATagFile, TSTagFileObject* AObject, TSValue*& AValue) {
  AValue = nullptr;
  const bool isDatamartValue = ATagFile.NextBoolean();
  if (ValueReferences) {
    AValue = isDatamartValue ? ValueReferences->ReadDatamartValue(ATagFile, AObject)
                             : ValueReferences->FindCustomValue(ATagFile.NextString());
  } else if (isDatamartValue) {
    if (TSDatamart* datamart = GetDatamart()) AValue = datamart->ReadValueFromFile(ATagFile, AObject);
  } else {
    // Custom values are looked up ignoring case, and never reordered by the look-up.
    AValue = dynamic_cast<TSValue*>(CustomValues.ObjectByCode(ATagFile.NextString(), true, true, false));
  }
  if (AValue) return true;
  ATagFile.SetInvalid(AObject);
  return false;
}

void TSSheetCustomization::WriteValueToFile(TSTagFile& ATagFile, const TSValue* AValue) const {
  // A null value counts as not custom, so it goes out with the datamart flag set.
  const bool isCustom = AValue && (ValueReferences ? ValueReferences->IsCustom(AValue) : AValue->IsCustom());
  ATagFile.AddBoolean(!isCustom);
  if (isCustom) {
    ATagFile.AddString(ValueReferences ? ValueReferences->CustomValueCode(AValue) : AValue->GetCode());
  } else if (ValueReferences) {
    ValueReferences->WriteDatamartValue(ATagFile, AValue);
  } else if (const TSDatamart* datamart = GetDatamart()) {
    datamart->WriteValueToFile(ATagFile, AValue);
  } else {
    // With neither ValueReferences nor a datamart, a null reference and fkNone are written in the
    // value's place.
    ATagFile.AddInteger(NullObjectRefFileTag);
    ATagFile.AddEnum(TSFunctionKind::fkNone);
  }
}

// ValueReferences takes precedence over the KernelLevelEntities callback; with neither, AList is
// left as it was.
void TSSheetCustomization::GetKernelLevelEntities(TSList& AList) const {
  if (ValueReferences)
    ValueReferences->GetKernelLevelEntities(AList);
  else if (KernelLevelEntities)
    KernelLevelEntities(AList);
}

// Reads one variable in the layout of the file's version: below 5000000 only a section kind comes
// before the value, from 7000000 on an expression tag and a section interval do, and between them
// stands a longer run of single fields.
void TSSheetCustomization::ReadSheetValueVariableFromFile(TSTagFile& ATagFile, TSSheetValueVariable& AVariable,
                                                          TSTagFileObject* AObject) {
  const int version = ATagFile.FileFormatVersion();
  if (version >= 7000000) {
    AVariable.SetExpressionTag(ATagFile.NextString());
    qint32 seasonId = 0, intervalId = 0;
    NextSectionInterval(ATagFile, AVariable.SectionKind, seasonId, AVariable.IntervalKind, intervalId);
    AVariable.SeasonId = qint8(seasonId);
    AVariable.IntervalId = qint8(intervalId);
  } else if (version < 5000000) {
    if (const auto kind = ATagFile.NextEnum<TSSectionKind>()) AVariable.SectionKind = *kind;
  } else {
    // These fields have no tags and are told apart by order alone. Each must be consumed even when
    // it is not used, as IncNextIndex does, or the section kind and the value behind it would be
    // read from the wrong place.
    AVariable.SeasonId = qint8(ATagFile.NextInteger());
    AVariable.IntervalId = qint8(ATagFile.NextInteger());
    if (const auto group = ATagFile.NextEnum<TSGroupKind6XXXXXX>()) AVariable.IntervalKind = ConvertLegacyGroupKind(*group);
    if (AVariable.IntervalKind != TSIntervalKind::ikRequest)
      AVariable.IntervalId = qint8(ATagFile.NextInteger());
    else
      ATagFile.IncNextIndex();
    if (const auto kind = ATagFile.NextEnum<TSSectionKind>()) AVariable.SectionKind = *kind;
  }
  // A value that cannot be resolved does not drop the variable; the flag marks it invalid, with
  // Value null.
  if (!ReadValueFromFile(ATagFile, AObject, AVariable.Value)) AVariable.Flags.Include(TSExpressionVariableFlag::evfInvalid);
}

// Writes expression tag, section interval and value, in the order the reader expects from version
// 7000000 on.
void TSSheetCustomization::WriteSheetValueVariableToFile(TSTagFile& ATagFile,
                                                         const TSSheetValueVariable& AVariable) const {
  ATagFile.AddString(AVariable.GetExpressionTag());
  AddSectionInterval(ATagFile, AVariable.SectionKind, AVariable.SeasonId, AVariable.IntervalKind, AVariable.IntervalId);
  WriteValueToFile(ATagFile, AVariable.Value);
}

// ---- custom values and datamart objects that go

namespace {

// Deletes, from the last to the first, the options of AList that APredicate picks.
template <class TPredicate>
void DeleteOptions(TSList& AList, TPredicate APredicate) {
  // Going backwards, a deletion shifts only entries already visited, so no option is skipped.
  for (int i = AList.Count() - 1; i >= 0; --i) {
    auto* option = static_cast<TSSheetObjectOption*>(AList[i]);
    if (!APredicate(option)) continue;
    option->Close();
    AList.Delete(i);
  }
}

}  // namespace

// Options are matched by pointer, and they go while the value is still in CustomValues, so that
// none of those in the four lists is left pointing at it.
void TSSheetCustomization::DeleteCustomValue(TSCustomValue* ACustomValue) {
  const auto ofValue = [ACustomValue](const TSSheetObjectOption* AOption) { return AOption->OptionValue() == ACustomValue; };
  DeleteOptions(SliceOptions, ofValue);
  DeleteOptions(ColumnOptions, ofValue);
  DeleteOptions(SeriesOptions, ofValue);
  DeleteOptions(ValueOptions, ofValue);
  ACustomValue->Close();
  CustomValues.Remove(ACustomValue);
}

// Deletes the listed custom values after settling conflicts with the values that stay but use them
// in their variables. Yes adds the user to the deletion, No keeps the used value instead, and any
// other answer returns false. Nothing is deleted before all conflicts are settled, so that return
// leaves CustomValues untouched.
bool TSSheetCustomization::DeleteCustomValues(const TSList& AList) {
  TSList deleted(false), kept(false);
  deleted.Assign(&AList);
  for (TSObject* value : CustomValues)
    if (!deleted.Contains(value)) kept.Add(value);
  bool scanAgain = true;
  while (scanAgain) {
    scanAgain = false;
    for (int k = 0; k < kept.Count() && !scanAgain; ++k) {
      auto* user = static_cast<TSCustomValue*>(kept[k]);
      for (const TSSheetValueVariable* variable : user->SheetValueVariables) {
        if (!variable->Value || !deleted.Contains(variable->Value)) continue;
        const QString userCaption = user->GetCaption();
        switch (NotifyEvent(7920, {variable->Value->GetCaption(), userCaption, userCaption}, false)) {
          case TSMsgAnswer::Yes:
            kept.Remove(user);
            deleted.Add(user);
            break;
          case TSMsgAnswer::No:
            deleted.Remove(variable->Value);
            kept.Add(variable->Value);
            break;
          default:
            return false;
        }
        // Each answer changes both lists and can raise a new conflict, so the scan starts over. If
        // B uses A and C uses B, deleting A asks about B; after Yes, the next scan asks about C.
        scanAgain = true;
        break;
      }
    }
  }
  // The loop runs over the working list because DeleteCustomValue takes entries out of
  // CustomValues. Listed values that are not in CustomValues are passed over.
  for (TSObject* value : deleted)
    if (CustomValues.Contains(value)) DeleteCustomValue(static_cast<TSCustomValue*>(value));
  return true;
}

// Drops what refers to a datamart object that is about to go. The object must still be alive,
// since its class is examined here. Value entities and attributes are handled; for other objects
// nothing changes.
void TSSheetCustomization::RemoveDatamartObject(const TSRepositoryObject* ADatamartObject) {
  if (!ADatamartObject) return;
  const auto entityOf = [](const TSValue* AValue) -> const TSEntity* { return AValue ? AValue->GetEntity() : nullptr; };
  if (dynamic_cast<const TSValueEntity*>(ADatamartObject)) {
    const auto belongs = [&](const TSValue* AValue) { return AValue && entityOf(AValue) == ADatamartObject; };
    // Besides options of the entity itself, this picks those that show an attribute of it, where
    // the entity is the dimension of that attribute.
    const auto shown = [&](const TSSheetObjectOption* AOption) {
      const TSValue* value = AOption->OptionValue();
      if (belongs(value)) return true;
      const auto* attribute = dynamic_cast<const TSDimensionAttribute*>(entityOf(value));
      return attribute && attribute->GetDimension() == ADatamartObject;
    };
    DeleteOptions(ColumnOptions, shown);
    DeleteOptions(SliceOptions, shown);
    // A level option survives when only one of its sort values goes; just the matching sort
    // options are deleted.
    for (TSSheetObjectOption* option : LevelOptions)
      if (auto* levelOption = dynamic_cast<TSLevelOption*>(option))
        for (int i = levelOption->SortOptions.Count() - 1; i >= 0; --i)
          if (belongs(levelOption->SortOptions[i]->Value)) levelOption->SortOptions.Delete(i);
    DeleteOptions(ValueOptions, [&](const TSSheetObjectOption* AOption) { return belongs(AOption->OptionValue()); });
    if (dynamic_cast<const TSLevelEntity*>(ADatamartObject)) {
      // The level's own options go first, so the loop after this only has to repair the options of
      // other levels.
      DeleteOptions(LevelOptions, [&](const TSSheetObjectOption* AOption) {
        const auto* levelOption = dynamic_cast<const TSLevelOption*>(AOption);
        return levelOption && levelOption->LevelEntity == ADatamartObject;
      });
      // Remove returns a negative number when the entity was not in the list, so the data sort
      // options are dropped only where a pivot level was really taken out.
      for (TSSheetObjectOption* option : LevelOptions)
        if (auto* levelOption = dynamic_cast<TSLevelOption*>(option))
          if (levelOption->PivotLevelEntities.Remove(const_cast<TSRepositoryObject*>(ADatamartObject)) >= 0)
            levelOption->DeleteDataSortOptions();
      // Column options refer to level entities too: a seek column's option goes with its
      // level and a blank level is dropped, so that no option keeps a freed entity.
      DeleteOptions(ColumnOptions, [&](const TSSheetObjectOption* AOption) {
        const auto* columnOption = dynamic_cast<const TSColumnOption*>(AOption);
        return columnOption && columnOption->LevelEntity == ADatamartObject;
      });
      for (TSSheetObjectOption* option : ColumnOptions)
        if (auto* columnOption = dynamic_cast<TSColumnOption*>(option); columnOption && columnOption->BlankLevelEntities)
          columnOption->BlankLevelEntities->Remove(const_cast<TSRepositoryObject*>(ADatamartObject));
    }
    return;
  }
  if (ADatamartObject->RepositoryObjectKind() == TSRepositoryObjectKind::rokAttribute) {
    // The object is compared with the attribute behind the dimension attribute, not with the
    // value's entity, so every dimension attribute built on it matches.
    const auto ofAttribute = [&](const TSSheetObjectOption* AOption) {
      const auto* attribute = dynamic_cast<const TSDimensionAttribute*>(entityOf(AOption->OptionValue()));
      return attribute && attribute->Attribute == ADatamartObject;
    };
    DeleteOptions(ColumnOptions, ofAttribute);
    DeleteOptions(SliceOptions, ofAttribute);
  }
}

// An empty list leaves the old pivot in place, and an equal one changes nothing. After a real
// change, the item options whose data record has buffers are deleted, and those without any stay.
void TSSheetCustomization::UpdatePivotLevelEntities(const TSList& ALevelEntities) {
  if (ALevelEntities.IsEmpty() || PivotLevelEntities.IsEqual(&ALevelEntities, true)) return;
  PivotLevelEntities.Assign(&ALevelEntities);
  // The item options are keyed by items of the old pivot.
  for (int i = ItemOptions.Count() - 1; i >= 0; --i)
    if (ItemOptions[i]->DataArray.DataRecord().BufferCount() > 0) ItemOptions.Delete(i);
}

QString TSSheetCustomization::AcquireCustomValueCode() const {
  return CustomValues.GetUniqueCode(QStringLiteral("@FIELD_"), true, true, false);
}

void TSSheetCustomization::InvalidateScreenTextExtents() {
  for (TSList* list : {&SliceOptions, &ColumnOptions})
    for (TSObject* object : *list)
      if (auto* option = dynamic_cast<TSSectionObjectOption*>(object)) option->ScreenTextExtent = 0;
}

void TSSheetCustomization::Clear() {
  for (TSList* list : ClearedLists())
    list->Clear();
}

// Closes the objects but leaves them in their lists, unlike Clear. Item options are not closed
// here.
void TSSheetCustomization::InternalClose() {
  for (TSList* list : ClearedLists())
    for (TSObject* object : *list)
      if (auto* playGround = dynamic_cast<TSPlayGroundObject*>(object)) playGround->Close();
}

bool TSSheetCustomization::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag == SheetStyleFileTag) {
    auto style = std::make_unique<TSSheetStyle>();
    ATagFile.NextStyle(*style);
    // An invalid style is left out of the list and the stream is marked invalid, but the tag still
    // counts as handled.
    if (style->States.Contains(TSObjectState::osInvalid)) {
      ATagFile.SetInvalid(this);
      return true;
    }
    // The repair comes before the style joins the list, so that SheetStyleAt compares repaired
    // styles when it looks for equal copies.
    if (ATagFile.FileFormatVersion() < 6000000) RepairLegacySheetStyleColor(*style);
    SheetStyles.AddOwned(std::move(style));
    return true;
  }
  if (AFileTag == ItemOptionFileTag) {
    // The constructor adds the option to ItemOptions, so the new object has its place before its
    // records are read.
    ATagFile.NextTagFileObject(*new TSItemOption(this));
    return true;
  }
  if (AFileTag == CustomValueFileTag) {
    ATagFile.NextTagFileObject(*new TSCustomValue(this));
    return true;
  }
  if (AFileTag == PivotLevelEntitiesFileTag) {
    // Cleared first, so that the stored levels replace the present ones; without a datamart the
    // list stays empty.
    PivotLevelEntities.Clear();
    if (TSDatamart* datamart = GetDatamart()) datamart->ReadDatamartObjectsFromFile(ATagFile, PivotLevelEntities, this);
    return true;
  }
  // Only the existence of a list matters here. The option is given this customization as its owner
  // and is not added to a list at this point.
  if (OptionList(AFileTag)) {
    // The sheets library's classes first, then the stored forms built here.
    const auto factory = OptionFactories().find(AFileTag);
    // A factory may be registered empty or return null; both cases fall through to
    // CreateSheetObjectOption.
    TSSheetObjectOption* option = factory != OptionFactories().end() && factory->second ? factory->second(this) : nullptr;
    if (!option) option = CreateSheetObjectOption(AFileTag, this);
    if (option) {
      ATagFile.NextTagFileObject(*option);
      return true;
    }
    TSScratchOption scratch;
    ATagFile.NextTagFileObject(scratch);
    return true;
  }
  return inherited::ReadTag(ATagFile, AFileTag);
}

bool TSSheetCustomization::ReadFromTagFile(TSTagFile& ATagFile) {
  // The map belongs to one file, so none may be left from an earlier read. If it is filled
  // afterwards, SheetStyleAt has met an older file.
  SheetStylesIndexArray.clear();
  const bool result = inherited::ReadFromTagFile(ATagFile);
  // Equal copies of older files now share the first one: the unused copies go.
  if (!SheetStylesIndexArray.empty()) {
    // By now the options have been read and have counted their styles, so a zero counter marks a
    // copy nobody took. The deletions make the positions in the map stale, which is why it is
    // cleared next.
    for (int i = SheetStyles.Count() - 1; i >= 0; --i)
      if (SheetStyles[i]->ClientCounter == 0) SheetStyles.Delete(i);
    SheetStylesIndexArray.clear();
  }
  return result;
}

// Writes the customization, choosing options by the kind of sheet and its state. Custom values and
// styles are written for a response sheet only, and ahead of the options, since a reader resolves
// an option's value and style against what it has already read.
void TSSheetCustomization::WriteTags(TSTagFile& ATagFile) const {
  const bool responseSheet = IsResponseSheet;
  const bool opened = States.Contains(TSObjectState::osOpened);
  // This bypasses the tests for shown and opened options: for a clipboard copy unless
  // StructuralOpen holds, and for a response sheet that is not open.
  const bool all = (ATagFile.IsClipboard() && !StructuralOpen()) || (responseSheet && !opened);
  // Without ValueReferences this is false for every option, so the exclusion of custom values
  // below applies only when they are set.
  auto isCustom = [this](const TSSheetObjectOption* AOption) {
    return ValueReferences && AOption->OptionValue() && ValueReferences->IsCustom(AOption->OptionValue());
  };
  auto write = [&ATagFile](int AFileTag, const TSList& AList, const std::function<bool(const TSSheetObjectOption*)>& AWrite) {
    for (const TSObject* object : AList) {
      const auto* option = static_cast<const TSSheetObjectOption*>(object);
      if (AWrite(option)) ATagFile.AppendTagFileObject(AFileTag, option);
    }
  };
  auto used = [](const TSSheetObjectOption* AOption) { return AOption->States.Contains(TSObjectState::osOpened); };
  if (responseSheet) {
    for (const TSCodeObject* value : CustomValues)
      ATagFile.AppendTagFileObject(CustomValueFileTag, dynamic_cast<const TSTagFileObject*>(value));
    // Styles no option uses any more are dropped before the customization is stored;
    // the styles are the customization's own, kept apart from its image.
    auto& styles = const_cast<TSListOf<TSSheetStyle>&>(SheetStyles);
    // The deletion has to come before both the styles and the options are written: the options
    // store positions, which must match the styles as they stand in the file.
    for (int i = styles.Count() - 1; i >= 0; --i)
      if (styles[i]->ClientCounter <= 0) styles.Delete(i);
    for (const TSSheetStyle* style : SheetStyles) ATagFile.AppendStyle(SheetStyleFileTag, *style);
  }
  write(BandOptionFileTag, BandOptions, [](const TSSheetObjectOption*) { return true; });
  auto shownOption = [&](const TSSheetObjectOption* AOption) {
    // Only a response sheet writes its custom values; elsewhere an option of such a value is left
    // out, as its record would name a value the file does not hold.
    if (!responseSheet && isCustom(AOption)) return false;
    // A shown column that is not opened is written for an ordinary sheet but not for an open
    // response sheet.
    return all || (AOption->IsShown() && (!responseSheet || used(AOption)));
  };
  write(ColumnOptionFileTag, ColumnOptions, shownOption);
  for (const TSItemOption* option : ItemOptions) ATagFile.AppendTagFileObject(ItemOptionFileTag, option);
  write(LevelOptionFileTag, LevelOptions, [](const TSSheetObjectOption*) { return true; });
  if (const TSDatamart* datamart = GetDatamart(); datamart && !PivotLevelEntities.IsEmpty())
    datamart->WriteDatamartObjectsToFile(ATagFile, PivotLevelEntitiesFileTag, PivotLevelEntities);
  // Being shown plays no part for section options; being opened is enough.
  write(SectionOptionFileTag, SectionOptions, [&](const TSSheetObjectOption* AOption) { return all || used(AOption); });
  // Unlike columns and slices, a series option must be both shown and opened on every kind of
  // sheet, unless all options are written.
  write(SeriesOptionFileTag, SeriesOptions, [&](const TSSheetObjectOption* AOption) {
    if (!responseSheet && isCustom(AOption)) return false;
    return all || (AOption->IsShown() && used(AOption));
  });
  write(SliceOptionFileTag, SliceOptions, shownOption);
  // Value options need only be opened, so a hidden one is still stored.
  write(ValueOptionFileTag, ValueOptions, [&](const TSSheetObjectOption* AOption) {
    if (!responseSheet && isCustom(AOption)) return false;
    return all || used(AOption);
  });
  inherited::WriteTags(ATagFile);
}
