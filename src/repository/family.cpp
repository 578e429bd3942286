// Families: how the time of their last load is found, and their file records.
#include "repository/family.h"

#include "foundation/helpers.h"
#include "foundation/tagfile.h"
#include "repository/hookday.h"
#include "repository/library.h"
#include "repository/sqlengine.h"

// Keeps the settings that say how a family's load time is found, and moves them to and from its
// file records. A query of the family's own has a place in one combination only, batch data with
// SQL command detection. Reading tests each query record against that rule at once, so it depends
// on the order of the records, and writing puts both kinds ahead of the query to match.
TS_REGISTER_TAGFILE_CLASS(TSFamily);

TSFamily::TSFamily(TSObject* AOwner) : TSDatamartNameObject(AOwner) {
  if (auto* library = dynamic_cast<TSLibrary*>(AOwner)) library->Families.Add(this);
}

TSFamily::~TSFamily() = default;

bool TSFamily::NeedsDataUpdateSQLQuery() const {
  // A live family gives false even with dudkSQLCommand, so a query read for it is dropped.
  return DataUpdateKind == TSDataUpdateKind::dukBatch &&
         DataUpdateDetectionKind == TSDataUpdateDetectionKind::dudkSQLCommand;
}

TSSQLQuery* TSFamily::AcquireDataUpdateSQLQuery() {
  if (!DataUpdateSQLQuery) DataUpdateSQLQuery = std::make_unique<TSSQLQuery>(GetObjectSQLEngine(this));
  return DataUpdateSQLQuery.get();
}

void TSFamily::Clear() {
  inherited::Clear();
  DataUpdate.Clear();
  DataUpdateDetectionKind = TSDataUpdateDetectionKind::dudkSystemTable;
  DataUpdateKind = TSDataUpdateKind::dukBatch;
  DataUpdateSQLQuery.reset();
  // The list does not own its tables, so they are unlinked and not freed.
  Tables.Clear();
}

bool TSFamily::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  switch (AFileTag) {
    case FamilyLegacyDescriptionFileTag: {
      const qint32 localeId = ATagFile.NextInteger();
      const QString text = ATagFile.NextString();
      // Both fields are consumed before this test, so a text of another locale is skipped without
      // losing the place in the file.
      if (localeId == 1040) SetDescription(text);
      return true;
    }
    case FamilyDataUpdateDetectionKindFileTag:
      if (const auto kind = ATagFile.NextEnum<TSDataUpdateDetectionKind>()) DataUpdateDetectionKind = *kind;
      return true;
    case FamilyDataUpdateKindFileTag:
      if (const auto kind = ATagFile.NextEnum<TSDataUpdateKind>()) DataUpdateKind = *kind;
      return true;
    // The kinds must come first: a query that is not needed when it is met is dropped.
    case FamilyDataUpdateSQLQueryFileTag:
      ATagFile.NextTagFileObject(*AcquireDataUpdateSQLQuery());
      break;
    case FamilyLegacySQLTextFileTag:
      AcquireDataUpdateSQLQuery()->SQLCommand = RemoveLineBreaks(ATagFile.NextLongString());
      break;
    default:
      return false;
  }
  // Only the two query records get here, as the other cases return. Under the default
  // dudkSystemTable the query is dropped, but its record has been consumed and reading goes on.
  if (!NeedsDataUpdateSQLQuery()) DataUpdateSQLQuery.reset();
  return true;
}

void TSFamily::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  ATagFile.AppendEnum(FamilyDataUpdateDetectionKindFileTag, DataUpdateDetectionKind);
  ATagFile.AppendEnum(FamilyDataUpdateKindFileTag, DataUpdateKind);
  if (DataUpdateSQLQuery) ATagFile.AppendTagFileObject(FamilyDataUpdateSQLQueryFileTag, DataUpdateSQLQuery.get());
}
