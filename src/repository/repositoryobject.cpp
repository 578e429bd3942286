// The repository object's file protocol (code, name, states, children, properties, end
// tag), the legacy records of older files, and the locale chains of the placement bases.
#include "repository/repositoryobject.h"

#include "foundation/exceptiontext.h"
#include "foundation/messages.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/localization.h"
#include "repository/repositorykind.h"
#include "repository/repositorylist.h"

namespace {

constexpr int LegacyChildFileTag = 1;
constexpr int LegacyObjectFileTag = 2;
constexpr int LegacyStatesFileTag = 20;
constexpr int LegacyCodeFileTag = 40;
constexpr int LegacyDescriptionFileTag = 41;
constexpr int LegacySkippedFileTag = 42;
constexpr int SkippedFileTag = 769;
// Files up to this version may hold the legacy records.
constexpr int LastLegacyVersion = 7001000;

// The kind field of a legacy child record: a file tag from version 7000000, a value name before.
std::optional<TSRepositoryObjectKind> NextLegacyKind(TSTagFile& ATagFile) {
  if (ATagFile.FileFormatVersion() > 6999999) {
    const int fileTag = ATagFile.NextInteger();
    // A number that stands for no kind is no kind at all: its block is skipped, never
    // read into another object.
    if (!IsRepositoryObjectFileTag(fileTag)) return std::nullopt;
    return FileTagToRepositoryObjectKind(fileTag);
  }
  return ATagFile.NextEnum<TSRepositoryObjectKind>();
}

// Skips the nested block of a legacy child that yields no object, the current record
// being the child's own record.
void SkipLegacyBlock(TSTagFile& ATagFile) {
  int depth = 1;
  while (depth > 0) {
    ATagFile.Next();
    if (ATagFile.IsEOF()) return;
    const int fileTag = ATagFile.GetFileTag(0);
    if (fileTag == LegacyChildFileTag || fileTag == LegacyObjectFileTag) ++depth;
    else if (fileTag == EndFileTag) --depth;
  }
}

}  // namespace

QString TSRepositoryObject::GetTreeCaption() const {
  const QString code = GetCode();
  return code.isEmpty() ? ClassCaption() : code;
}

int TSRepositoryObject::GetImageIndex() const { return GetRepositoryObjectKindImageIndex(RepositoryObjectKind()); }

QString TSRepositoryObject::ClassCaption() const { return GetRepositoryObjectKindCaption(RepositoryObjectKind()); }

void TSRepositoryObject::Clear() {
  inherited::Clear();
  // A prepared object keeps the states of the configuration when its dictionary is read.
  if (!States.Contains(TSObjectState::osPrepared)) States -= PersistentObjectStates;
}

bool TSRepositoryObject::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  const bool old = ATagFile.FileFormatVersion() < 6000000;
  const bool twoFieldsFollow = ATagFile.FieldCount() - ATagFile.NextIndex() >= 2;
  switch (AFileTag) {
    case CodeFileTag:
    case LegacyCodeFileTag:
      SetCode(ATagFile.NextString());
      return true;
    case NameFileTag:
      SetName(ATagFile.NextString());
      return true;
    case LegacyDescriptionFileTag:
      if (!old || twoFieldsFollow) SetDescription(ATagFile.NextString());
      return true;
    case LegacySkippedFileTag:
      if (!old || twoFieldsFollow) ATagFile.IncNextIndex();
      return true;
    case SkippedFileTag:
      ATagFile.IncNextIndex();
      return true;
    case StatesFileTag:
      while (ATagFile.NextIndex() < ATagFile.FieldCount())
        if (const auto state = ATagFile.NextEnum<TSObjectState>(); state && Ord(*state) < 32) States.Include(*state);
      return true;
    default:
      return false;
  }
}

bool TSRepositoryObject::ReadLegacyRecord(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case LegacyChildFileTag: {
      const auto kind = NextLegacyKind(ATagFile);
      TSRepositoryObject* child = kind ? CreateRepositoryObject(*kind, this) : nullptr;
      if (child) ATagFile.NextTagFileObject(*child);
      else SkipLegacyBlock(ATagFile);
      return true;
    }
    case LegacyObjectFileTag:
      // An object named by kind and code: no reference is resolved at this level.
      NextLegacyKind(ATagFile);
      ATagFile.NextString();
      SkipLegacyBlock(ATagFile);
      return true;
    case LegacyStatesFileTag:
      while (ATagFile.NextIndex() < ATagFile.FieldCount()) {
        const QString name = ATagFile.NextAnsiString();
        for (const TSObjectState state : {TSObjectState::osDataTyped, TSObjectState::osDisabled,
                                          TSObjectState::osExpanded, TSObjectState::osInvalid, TSObjectState::osPublic})
          if (name == EnumName(state)) States.Include(state);
      }
      return true;
    default:
      return false;
  }
}

bool TSRepositoryObject::ReadFromTagFile(TSTagFile& ATagFile) {
  const bool legacy = ATagFile.FileFormatVersion() <= LastLegacyVersion;
  while (!ATagFile.IsEOF()) {
    int fileTag = -1;
    bool known = true;
    try {
      fileTag = ATagFile.NextFileTag();
      if (fileTag == EndFileTag) return true;
      known = (legacy && ReadLegacyRecord(ATagFile, fileTag)) || ReadPropertyFromFile(ATagFile, fileTag);
      if (known) ATagFile.Next();
    } catch (const TSTagFileAbort&) {
      ATagFile.AddException({}, fileTag);
    } catch (const EAbort&) {
      // The user chose to stop reading: the tags tell where, no error text.
      ATagFile.AddException({}, fileTag);
    } catch (const std::exception& e) {
      ATagFile.AddException(ExceptionText(e), fileTag);
    }
    // A tag the class does not know is an error, not a record to skip.
    if (!known) ATagFile.AddException(QStringLiteral("Tag %1 sconosciuto").arg(fileTag), fileTag);
  }
  return true;
}

void TSRepositoryObject::WriteToTagFile(TSTagFile& ATagFile) const {
  if (const QString code = GetCode(); !code.isEmpty()) ATagFile.AppendString(CodeFileTag, code);
  if (const QString name = GetName(); !name.isEmpty()) ATagFile.AppendString(NameFileTag, name);
  if (const TSObjectStates states = States & PersistentObjectStates; !states.IsEmpty())
    ATagFile.AppendSet(StatesFileTag, states);
  WriteChildrenToFile(ATagFile);
  WritePropertiesToFile(ATagFile);
  ATagFile.AppendFileTag(EndFileTag);
}

QString TSRepositoryObject::GetUniqueDescription(const TSRepositoryList* ARepositoryObjectList) const {
  const QString caption = GetCaption();
  if (!ARepositoryObjectList) return caption;
  for (TSObject* item : *ARepositoryObjectList) {
    const auto* other = dynamic_cast<const TSRepositoryObject*>(item);
    if (other && other != this && other->GetCaption() == caption) return caption + QStringLiteral(" (") + GetCode() + u')';
  }
  return caption;
}

// ---- placement bases -------------------------------------------------------------------

quint32 TSDatawarehouseObject::GetActiveLocaleId() const {
  const TSDatawarehouse* datawarehouse = GetDatawarehouse();
  const TSLanguage* language = datawarehouse ? datawarehouse->GetActiveLanguage() : nullptr;
  return language ? language->GetLocaleId() : TSLocaleString::ProductLocaleId();
}

quint32 TSDatawarehouseObject::GetDefaultLocaleId() const {
  const TSDatawarehouse* datawarehouse = GetDatawarehouse();
  return datawarehouse ? datawarehouse->GetDefaultLanguageLocaleId() : TSLocaleString::ProductLocaleId();
}

quint32 TSDatamartObject::GetActiveLocaleId() const {
  const TSDatamart* datamart = GetDatamart();
  const TSLocalization* localization = datamart ? datamart->GetActiveLocalization() : nullptr;
  return localization ? localization->GetLocaleId() : GetDefaultLocaleId();
}

quint32 TSDatamartObject::GetDefaultLocaleId() const {
  const TSDatamart* datamart = GetDatamart();
  const TSLocalization* localization = datamart ? datamart->GetDefaultLocalization() : nullptr;
  return localization ? localization->GetLocaleId() : TSLocaleString::ProductLocaleId();
}
