// TSLibrary, the datamart's dictionary of its dimensional model: the lists of attributes,
// calendars, dimensions, facts, families, hook days, measurements, measures, periods and
// themes, the resolution of formula tags, and the parent and higher entities of levels.
#pragma once

#include <QStringList>

#include "foundation/list.h"
#include "foundation/stringlist.h"
#include "repository/repositorylist.h"
#include "repository/repositoryobject.h"

class TSLevelEntity;

// The flags a formula's tags give a calculated measure or a custom value.
TS_ENUM(TSExpressionFlag, efExclusive, efHistorical, efLevelDependent, efNotSummable)
using TSExpressionFlags = TSSet<TSExpressionFlag>;

// The level part of a bracketed formula tag: none, one level up ("#"), the total ("##"), or a
// named level entity ("#dCITY#").
TS_ENUM(TSVariableLevelKind, vlkCurrent, vlkUp, vlkTotal, vlkLevelEntity)

class TSLibrary : public TSDatamartObject {
  TS_TAGFILE_CLASS(TSLibrary, TSDatamartObject)

 public:
  explicit TSLibrary(TSObject* AOwner = nullptr);
  ~TSLibrary() override;

  TSRepositoryList Attributes{true, TSRepositoryObjectKind::rokAttribute};
  TSRepositoryList Calendars{true, TSRepositoryObjectKind::rokCalendar};
  TSRepositoryList Dimensions{true, TSRepositoryObjectKind::rokDimension};
  TSRepositoryList Facts{true, TSRepositoryObjectKind::rokFact};
  TSRepositoryList Families{true, TSRepositoryObjectKind::rokFamily};
  TSRepositoryList HookDays{true, TSRepositoryObjectKind::rokHookDay};
  TSRepositoryList Measurements{true, TSRepositoryObjectKind::rokMeasurement};
  TSRepositoryList Measures{true, TSRepositoryObjectKind::rokMeasure};
  TSRepositoryList Periods{true, TSRepositoryObjectKind::rokPeriod};
  // Not owning; ordered by the query model.
  TSList SortedMeasures{false};
  // Not owning: the temporal dimensions, kept by TSDimension::SetTemporal and its destructor.
  TSList TimeDimensions{false};
  TSRepositoryList Themes{true, TSRepositoryObjectKind::rokTheme};

  TSRepositoryObject* GetSingletonChild(TSRepositoryObjectKind ARepositoryObjectKind) override;
  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokLibrary; }
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WriteChildrenToFile(TSTagFile& ATagFile) const override;
  bool ReadFromTagFile(TSTagFile& ATagFile) override;

  // The list that holds objects of a kind; nullptr for a kind the library does not keep.
  TSRepositoryList* ListOfKind(TSRepositoryObjectKind AKind);

  // Rebuilds every dimension's attributes from its table, once the catalog is read.
  void UpdateDimensionAttributes();
  void UpdateDimensionParentAndHigherEntities(bool DoAddChecks);

  // Splits the text between the brackets of a formula tag; false for an unknown display kind
  // or level-entity prefix, or a level entity that does not exist (the codes stay filled).
  bool ParseExpressionMeasureTag(const QString& AExpressionMeasureTag, TSDisplayKind& ADisplayKind,
                                 TSLevelEntity*& ALevelEntity, TSVariableLevelKind& AVariableLevelKind,
                                 QString& ALevelEntityCode, QString& AMeasureCode) const;
  // Resolves a formula's tags into the level entities and measures they name (each tag text
  // with its object, nullptr when none) and the flags they give.
  void UpdateExpressionEntities(const QString& AExpression, TSList& AExpressionLevelEntities,
                                TSStringList& AExpressionLevelEntitiesTags, TSList& AExpressionMeasures,
                                TSStringList& AExpressionMeasureTags, TSExpressionFlags& AExpressionFlags) const;

 private:
  // The parents and higher entities each dimension table's key and foreign fields give.
  void CollectDimensionKeys();
};


// The factory's creation of a library (the datamart's single one) and of its children.
void RegisterLibraryKinds();
