// Entities: data types and lengths, display formats, null labels, levels' parents and highers.
#include "repository/entity.h"

#include "foundation/dataformatter.h"
#include "foundation/dialect.h"
#include "foundation/systemstrings.h"
#include "foundation/tagfile.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/library.h"
#include "repository/repositoryhelpers.h"
#include "repository/value.h"

// Supplies what queries and screens need to know about an entity: column length, display format,
// null label, and the value objects that represent it. Texts are looked up in steps, from the
// entity's own string to a default for the locale or language. Value objects are made on first
// request and then follow the entity's open and closed state. Reading and writing go through the
// class chain, where the inherited class handles its records first and a derived class takes the
// tags left over.
TSDBMSKind GetDatamartDBMSKind(const TSDatamart* ADatamart) {
  return ADatamart ? ADatamart->GetDBMSKind() : TSDBMSKind::dbSQLite;
}

// Types without a case of their own, the character types among them, fall through to the string
// format.
static TSDataFormatType DataTypeToFormatType(TSDataType ADataType) {
  switch (ADataType) {
    case TSDataType::dtBoolean: return TSDataFormatType::dftBoolean;
    case TSDataType::dtDate: return TSDataFormatType::dftDate;
    case TSDataType::dtDateTime: return TSDataFormatType::dftDateTime;
    case TSDataType::dtDouble:
    case TSDataType::dtInteger:
    case TSDataType::dtSmallint: return TSDataFormatType::dftInteger;
    default: return TSDataFormatType::dftString;
  }
}

// ---- TSEntity --------------------------------------------------------------------------

TSEntity::~TSEntity() = default;

// Asks the virtual getters, so a class that answers another type or size gets the matching length.
// A dtVarChar of size 0 gives 255 and one of size 40 gives 40. A dtWideVarChar of size 6000 gives
// 4000, and with size 0 it takes the database's maximum, again capped at 4000.
int TSEntity::GetDataLength() const {
  // FDataType starts as dtBoolean, so without this test an entity whose type was never set would
  // report the length of a boolean.
  if (!States.Contains(TSObjectState::osDataTyped)) return 0;
  const quint16 size = GetSize();
  switch (GetDataType()) {
    case TSDataType::dtChar:
    case TSDataType::dtVarChar:
    case TSDataType::dtWideChar:
      return size == 0 ? 255 : size;
    case TSDataType::dtLongVarChar:
    case TSDataType::dtWideVarChar:
      return std::min(4000, size == 0 ? GetDBMSMaxVarCharLength(GetDatamartDBMSKind(GetDatamart())) : int(size));
    default:
      return GetDataTypeSize(GetDataType());
  }
}

QString TSEntity::GetDisplayFormat() const { return GetPlayGroundStringText(DisplayFormatPlayGroundString.get()); }

void TSEntity::SetDisplayFormat(const QString& ADisplayFormat) {
  SetPlayGroundText(DisplayFormatPlayGroundString, ADisplayFormat);
}

// Climbs the chain of owners, starting at the direct owner, and returns the nearest library. An
// owner that is not a TSPlayGroundObject has no further owner to follow, which ends the climb with
// nullptr.
TSLibrary* TSEntity::GetLibrary() const {
  for (TSObject* owner = Owner; owner;) {
    if (auto* library = dynamic_cast<TSLibrary*>(owner)) return library;
    auto* object = dynamic_cast<TSPlayGroundObject*>(owner);
    owner = object ? object->Owner : nullptr;
  }
  return nullptr;
}

int TSEntity::GetActiveLocalizationLocaleId() const {
  if (const TSDatamart* datamart = GetDatamart())
    if (const TSLocalization* localization = datamart->GetActiveLocalization())
      return static_cast<int>(localization->GetLocaleId());
  return static_cast<int>(GetActiveLocaleId());
}

QString TSEntity::GetDefaultItemDisplayFormat() const {
  return GetDefaultDisplayFormat(DataTypeToFormatType(GetDataType()), GetActiveLocalizationLocaleId(), 0, false,
                                 TSPeriodScale::psDay, false);
}

// The default system string is used both when there is no data warehouse and when the warehouse
// has no active language.
QString TSEntity::GetSystemNullLabel() const {
  if (const TSDatawarehouse* datawarehouse = GetDatawarehouse())
    if (const TSLanguage* language = datawarehouse->GetActiveLanguage())
      return SystemString(language->SystemStrings, TSSystemStringKind::sskLabelNull);
  return GetDefaultSystemString(static_cast<int>(GetActiveLocaleId()), TSSystemStringKind::sskLabelNull);
}

void TSEntity::Clear() {
  inherited::Clear();
  ReleasePlayGroundString(DisplayFormatPlayGroundString, false);
}

// True means that the tag was recognised and its record read. False leaves the record to the
// derived class that made the call, so a case must not return false after taking data from the
// file.
bool TSEntity::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  switch (AFileTag) {
    case EntityDataTypeFileTag:
      // When NextEnum yields no value the earlier type stays, and the entity still counts as
      // typed.
      if (const auto dataType = ATagFile.NextEnum<TSDataType>()) FDataType = *dataType;
      States.Include(TSObjectState::osDataTyped);
      return true;
    case EntityDisplayFormatFileTag:
      AcquirePlayGroundString(DisplayFormatPlayGroundString)->ReadFromTagFile(ATagFile);
      ReleasePlayGroundString(DisplayFormatPlayGroundString, true);
      return true;
    // The older record goes into the same string as the current one. Writing uses only the current
    // tag, so a file saved again changes over to it.
    case LegacyEntityDisplayFormatFileTag:
      ReadLegacyLocaleString(ATagFile, *AcquirePlayGroundString(DisplayFormatPlayGroundString));
      ReleasePlayGroundString(DisplayFormatPlayGroundString, true);
      return true;
    case EntitySizeFileTag:
      FSize = static_cast<quint16>(ATagFile.NextInteger());
      return true;
    // Read but not written by this class: the record only sets the osHidden state.
    case LegacyEntityHiddenFileTag:
      States.Set(TSObjectState::osHidden, ATagFile.NextBoolean());
      return true;
    default:
      return false;
  }
}

void TSEntity::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  // Measures are doubles unless the file says otherwise.
  const bool defaultMeasureType = EntityKind() == TSEntityKind::ekMeasure && FDataType == TSDataType::dtDouble;
  if (States.Contains(TSObjectState::osDataTyped) && !defaultMeasureType) {
    ATagFile.AppendEnum(EntityDataTypeFileTag, FDataType);
    // The size accompanies the type, so an entity whose type is not written has no size record
    // either.
    if (DataTypeHasSize(FDataType)) ATagFile.AppendInteger(EntitySizeFileTag, FSize);
  }
  ATagFile.AppendLocaleString(EntityDisplayFormatFileTag, DisplayFormatPlayGroundString.get());
}

// ---- TSAttribute -----------------------------------------------------------------------

TSAttribute::TSAttribute(TSObject* AOwner) : TSEntity(AOwner) {
  SetDataType(TSDataType::dtVarChar);
  // Marks the type as known; otherwise GetDataLength would answer 0. A new attribute of size 0
  // therefore has length 255.
  States.Include(TSObjectState::osDataTyped);
  if (auto* library = dynamic_cast<TSLibrary*>(AOwner)) library->Attributes.Add(this);
}

TSAttribute::~TSAttribute() = default;

// The default is worked out at each call and not stored. The file receives only the attribute's
// own string, so a default never turns into a saved format and keeps following the locale.
QString TSAttribute::GetDisplayFormat() const {
  const QString format = inherited::GetDisplayFormat();
  return format.isEmpty() ? GetDefaultItemDisplayFormat() : format;
}

QString TSAttribute::GetNullLabel() const {
  const QString label = GetPlayGroundStringText(NullLabelPlayGroundString.get());
  return label.isEmpty() ? GetSystemNullLabel() : label;
}

void TSAttribute::SetNullLabel(const QString& ANullLabel) { SetPlayGroundText(NullLabelPlayGroundString, ANullLabel); }

void TSAttribute::Clear() {
  inherited::Clear();
  ReleasePlayGroundString(NullLabelPlayGroundString, false);
}

// The null label's records, shared by attributes and level entities.
static bool ReadNullLabel(TSPlayGroundObject& AObject, std::unique_ptr<TSPlayGroundString>& AString,
                          TSTagFile& ATagFile, int AFileTag) {
  // The string is acquired only after a tag has matched, so an unrelated record leaves AString
  // untouched.
  if (AFileTag == NullLabelFileTag)
    AObject.AcquirePlayGroundString(AString)->ReadFromTagFile(ATagFile);
  else if (AFileTag == LegacyNullLabelFileTag)
    ReadLegacyLocaleString(ATagFile, *AObject.AcquirePlayGroundString(AString));
  else
    return false;
  AObject.ReleasePlayGroundString(AString, true);
  return true;
}

bool TSAttribute::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  return inherited::ReadPropertyFromFile(ATagFile, AFileTag) ||
         ReadNullLabel(*this, NullLabelPlayGroundString, ATagFile, AFileTag);
}

void TSAttribute::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  ATagFile.AppendLocaleString(NullLabelFileTag, NullLabelPlayGroundString.get());
}

// ---- TSValueEntity ---------------------------------------------------------------------

TSValueEntity::TSValueEntity(TSObject* AOwner) : TSEntity(AOwner) {}

TSValueEntity::~TSValueEntity() = default;

// The entity is set before the value is opened, so that opening can rely on it. A value first
// requested while the entity is open has missed InternalOpen and is opened here; one made earlier
// is opened by InternalOpen.
TSValue* TSValueEntity::GetValue() {
  if (FValue) return FValue.get();
  FValue = NewValue();
  FValue->SetEntity(this);
  if (States.Contains(TSObjectState::osOpened)) FValue->Open();
  return FValue.get();
}

bool TSValueEntity::InternalOpen() {
  if (!inherited::InternalOpen()) return false;
  // A value nobody has requested is no failure: the entity opens without it. An existing value
  // that fails to open makes the entity's opening fail too.
  return !FValue || FValue->Open();
}

// Closes in the reverse order of InternalOpen, so the value is closed while the entity's inherited
// part is still open.
void TSValueEntity::InternalClose() {
  if (FValue) FValue->Close();
  inherited::InternalClose();
}

// ---- TSItemEntity ----------------------------------------------------------------------

std::unique_ptr<TSValue> TSItemEntity::NewValue() { return std::make_unique<TSItemValue>(GetDatamart()); }

QString TSItemEntity::GetDisplayFormat() const {
  const QString format = inherited::GetDisplayFormat();
  return format.isEmpty() ? GetDefaultItemDisplayFormat() : format;
}

// ---- TSLevelEntity ---------------------------------------------------------------------

TSLevelEntity::TSLevelEntity(TSObject* AOwner) : TSItemEntity(AOwner) {}

TSLevelEntity::~TSLevelEntity() = default;

// Follows the pattern of GetValue for a second, independent object, so an entity can have either
// one, both or neither.
TSCountDistinctValue* TSLevelEntity::GetCountDistinctValue() {
  if (FCountDistinctValue) return FCountDistinctValue.get();
  FCountDistinctValue = std::make_unique<TSCountDistinctValue>(GetDatamart());
  FCountDistinctValue->SetEntity(this);
  if (States.Contains(TSObjectState::osOpened)) FCountDistinctValue->Open();
  return FCountDistinctValue.get();
}

bool TSLevelEntity::InternalOpen() {
  if (!inherited::InternalOpen()) return false;
  return !FCountDistinctValue || FCountDistinctValue->Open();
}

void TSLevelEntity::InternalClose() {
  if (FCountDistinctValue) FCountDistinctValue->Close();
  inherited::InternalClose();
}

// The returned reference is valid until ReleaseHigherEntities destroys the list, so don't keep it
// across that call.
TSLevelEntityList& TSLevelEntity::AcquireHigherEntities() {
  if (!HigherEntities) HigherEntities = std::make_unique<TSLevelEntityList>(false);
  return *HigherEntities;
}

TSLevelEntityList& TSLevelEntity::AcquireParentEntities() {
  if (!ParentEntities) ParentEntities = std::make_unique<TSLevelEntityList>(false);
  return *ParentEntities;
}

void TSLevelEntity::SetNullLabel(const QString& ANullLabel) {
  SetPlayGroundText(NullLabelPlayGroundString, ANullLabel);
}

// Looks for a lowercase h or n in the format. "dd/mm/yyyy hh:nn" has a time part, while
// "dd/mm/yyyy" has none, as m is not tested. GetDisplayFormat falls back to the default format, so
// an entity without its own format is judged by that default.
bool TSLevelEntity::GetHasTimePart() const {
  // The qualified call bypasses overrides: what counts is the stored type, not the one a derived
  // class may answer.
  if (inherited::GetDataType() != TSDataType::dtDateTime) return false;
  const QString format = GetDisplayFormat();
  return format.contains(u'h') || format.contains(u'n');
}

// A list that was never made means no parents, so the answer is false.
bool TSLevelEntity::HasAsParent(const TSEntity* AEntity) const {
  return ParentEntities && ParentEntities->Contains(AEntity);
}

bool TSLevelEntity::HasAsHigher(const TSEntity* AEntity, bool AIncludeSelf) const {
  // Tested first because the list need not contain the entity itself. A null AEntity can't match
  // here and yields false below.
  if (AIncludeSelf && AEntity == this) return true;
  // A dimension never has a period as higher entity, and the other way round.
  return AEntity && AEntity->EntityKind() == EntityKind() && HigherEntities && HigherEntities->Contains(AEntity);
}

void TSLevelEntity::Clear() {
  inherited::Clear();
  ReleasePlayGroundString(NullLabelPlayGroundString, false);
}

bool TSLevelEntity::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  return inherited::ReadPropertyFromFile(ATagFile, AFileTag) ||
         ReadNullLabel(*this, NullLabelPlayGroundString, ATagFile, AFileTag);
}

void TSLevelEntity::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  ATagFile.AppendLocaleString(NullLabelFileTag, NullLabelPlayGroundString.get());
}
