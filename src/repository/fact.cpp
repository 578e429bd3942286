// Facts: their stored form (read in any order of records, written whole) and the answers
// about their data updates.
#include "repository/fact.h"

#include "foundation/dialect.h"
#include "foundation/helpers.h"
#include "foundation/tagfile.h"
#include "repository/dimension.h"
#include "repository/hookday.h"
#include "repository/library.h"
#include "repository/period.h"
#include "repository/sqlengine.h"
#include "repository/table.h"
#include "repository/tabletree.h"

// Loads and saves a fact record by record, builds its range query and its join-tree holder on
// first request, and tells when its data was last updated, from its package or its family. Reading
// links the fact to objects of the library, so the time dimensions must be in their list before a
// fact is read. The join trees belong to opening and closing instead and never reach the file. A
// range query met while reading is held until the whole object is in, and the detection kind then
// decides whether it stays.
TS_REGISTER_TAGFILE_CLASS(TSFact);

TSTableTreeParams::TSTableTreeParams() = default;
TSTableTreeParams::~TSTableTreeParams() = default;

TSFact::TSFact(TSObject* AOwner) : TSKernelObject(AOwner) {
  if (auto* library = dynamic_cast<TSLibrary*>(AOwner)) library->Facts.Add(this);
}

TSFact::~TSFact() = default;

TSSQLQuery* TSFact::AcquireDataRangeSQLQuery() {
  if (!DataRangeSQLQuery) DataRangeSQLQuery = std::make_unique<TSSQLQuery>(GetObjectSQLEngine(this));
  return DataRangeSQLQuery.get();
}

TSTableTreeParams& TSFact::AcquireTableTreeParams() {
  if (!TableTreeParams) TableTreeParams = std::make_unique<TSTableTreeParams>();
  return *TableTreeParams;
}

QString TSFact::GetAutomaticDataRangeSelectCommand() const {
  // The parameters are looked at and not acquired, so asking for the command never creates them. A
  // missing field or table gives an empty text, which callers must test for before running it.
  const TSField* field = TableTreeParams ? TableTreeParams->TimeDimensionField : nullptr;
  const TSTable* table = field ? field->GetTable() : nullptr;
  if (!table) return {};
  const QString origin = field->Origin();
  // For a field origin F and a table origin T the text is SELECT MIN(F), MAX(F) FROM T, followed
  // by the alias in the form the DBMS wants.
  return QStringLiteral("SELECT MIN(") + origin + QStringLiteral("), MAX(") + origin + QStringLiteral(") FROM ") +
         table->Origin() + u' ' + FormatDBMSAlias(GetObjectDBMSKind(this), table->GetAlias());
}

TSPeriodTable* TSFact::GetPeriodTable() const {
  const TSPeriod* period = TimeDimension ? TimeDimension->GetPeriod() : nullptr;
  return period ? period->PeriodTable : nullptr;
}

TDateTime TSFact::GetDataUpdateDateTime() const {
  // The order decides: a package's time wins over the family's, and a live family answers with the
  // present moment, so two calls can differ. A batch family flagged undefined gives NullDateTime,
  // whatever its DateTime holds.
  if (const TSPackageData* package = GetPackageData(this)) return package->GetPackageDataUpdateDateTime();
  if (!Family) return NullDateTime;
  if (Family->DataUpdateKind == TSDataUpdateKind::dukLive) return FromQDateTime(QDateTime::currentDateTime());
  if (Family->DataUpdate.Flags.Contains(TSDataRangeFlag::drfUndefined)) return NullDateTime;
  return Family->DataUpdate.DateTime;
}

TSDataUpdateKind TSFact::GetDataUpdateKind() const {
  return Family ? Family->DataUpdateKind : TSDataUpdateKind::dukBatch;
}

void TSFact::Clear() {
  inherited::Clear();
  DataRangeDetectionKind = TSDataRangeDetectionKind::drdkAutomatic;
  DataRangeSQLQuery.reset();
  // Only the links go here and in TimeDimension, since the library owns both objects.
  Family = nullptr;
  Historical = true;
  PeriodScale = TSPeriodScale::psMonth;
  TimeDimension = nullptr;
}

bool TSFact::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  TSLibrary* library = GetLibrary();
  switch (AFileTag) {
    case FactDataRangeDetectionKindFileTag:
      // A record that yields no valid enum leaves the field as it was, and the tag still counts as
      // handled.
      if (const auto kind = ATagFile.NextEnum<TSDataRangeDetectionKind>()) DataRangeDetectionKind = *kind;
      return true;
    case FactDataRangeSQLQueryFileTag:
      ATagFile.NextTagFileObject(*AcquireDataRangeSQLQuery());
      return true;
    case FactLegacySQLTextFileTag:
      // The legacy record holds bare command text and fills the same query object as the newer
      // one, so later code sees no difference.
      AcquireDataRangeSQLQuery()->SQLCommand = RemoveLineBreaks(ATagFile.NextLongString());
      return true;
    case FactFamilyFileTag:
      // Without a library the reference is still consumed, or the next tag would be read from the
      // middle of this record.
      if (library) Family = static_cast<TSFamily*>(library->Families.ReadObjectRef(ATagFile, this, false));
      else ATagFile.NextString();
      return true;
    case FactHistoricalFileTag:
      Historical = ATagFile.NextBoolean();
      return true;
    case FactPeriodScaleFileTag:
      if (const auto scale = ATagFile.NextEnum<TSPeriodScale>()) PeriodScale = *scale;
      return true;
    case FactTimeDimensionFileTag: {
      const QString code = ATagFile.NextString();
      // The old link is dropped before the search, so a code that matches nothing cannot leave the
      // previous dimension in place.
      TimeDimension = nullptr;
      if (library)
        for (TSObject* item : library->TimeDimensions)
          if (auto* dimension = static_cast<TSDimension*>(item); dimension->GetCode().compare(code, Qt::CaseInsensitive) == 0) {
            TimeDimension = dimension;
            break;
          }
      // An empty code is accepted as no dimension. Any other code left unresolved marks the file
      // invalid, also when there is no library to search.
      if (!TimeDimension && !code.isEmpty()) ATagFile.SetInvalid(this);
      return true;
    }
    default:
      return false;
  }
}

bool TSFact::ReadFromTagFile(TSTagFile& ATagFile) {
  const bool result = inherited::ReadFromTagFile(ATagFile);
  // This runs even after a failed read. A query record followed by drdkSQLCommand survives, while
  // the same record followed by drdkAutomatic is dropped here.
  if (!NeedsDataRangeSQLQuery()) DataRangeSQLQuery.reset();
  return result;
}

void TSFact::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  // The detection kind comes before its query, for readers that decide when they meet it.
  ATagFile.AppendEnum(FactDataRangeDetectionKindFileTag, DataRangeDetectionKind);
  // Both tests count: a query acquired under the automatic kind is not saved, and an SQL kind
  // whose query was never acquired writes the kind alone.
  if (NeedsDataRangeSQLQuery() && DataRangeSQLQuery)
    ATagFile.AppendTagFileObject(FactDataRangeSQLQueryFileTag, DataRangeSQLQuery.get());
  if (Family) ATagFile.AppendObject(FactFamilyFileTag, Family);
  ATagFile.AppendBoolean(FactHistoricalFileTag, Historical);
  ATagFile.AppendEnum(FactPeriodScaleFileTag, PeriodScale);
  if (TimeDimension) ATagFile.AppendObject(FactTimeDimensionFileTag, TimeDimension);
}

void TSFact::InternalClose() {
  inherited::InternalClose();
  // With the field gone, GetAutomaticDataRangeSelectCommand returns an empty text again until the
  // next opening.
  ReleaseTableTreeParams();
}
