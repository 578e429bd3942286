// TSFamily, a group of measure tables loaded together, with the time of its last load and
// where that time is read from.
#pragma once

#include <memory>

#include "repository/datarange.h"
#include "repository/repositoryobject.h"

class TSSQLQuery;

TS_ENUM(TSDataUpdateDetectionKind,
        dudkSQLCommand, dudkSystemTable)
TS_ENUM(TSDataUpdateKind,
        dukBatch, dukLive)

inline constexpr int FamilyLegacyDescriptionFileTag = 61;
inline constexpr int FamilyDataUpdateDetectionKindFileTag = 464;
inline constexpr int FamilyDataUpdateKindFileTag = 465;
inline constexpr int FamilyDataUpdateSQLQueryFileTag = 466;
inline constexpr int FamilyLegacySQLTextFileTag = 2200300;

class TSFamily : public TSDatamartNameObject {
  TS_TAGFILE_CLASS(TSFamily, TSDatamartNameObject)

 public:
  // With the library as owner the family joins (and belongs to) its Families.
  explicit TSFamily(TSObject* AOwner = nullptr);
  ~TSFamily() override;

  TSDataUpdate DataUpdate;
  TSDataUpdateDetectionKind DataUpdateDetectionKind = TSDataUpdateDetectionKind::dudkSystemTable;
  TSDataUpdateKind DataUpdateKind = TSDataUpdateKind::dukBatch;
  // Owned; kept only while NeedsDataUpdateSQLQuery.
  std::unique_ptr<TSSQLQuery> DataUpdateSQLQuery;
  // The family's position in the library, given when the playground opens.
  qint16 FamilyId = 0;
  // Not owning: the tables of the family.
  TSList Tables{false};

  // Batch data whose load time comes from the family's own SELECT.
  bool NeedsDataUpdateSQLQuery() const;
  TSSQLQuery* AcquireDataUpdateSQLQuery();

  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokFamily; }
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;
};
