// Converting the previous version's datamart definition. The created objects keep the
// legacy codes in upper case; every created object joins its owner's list through its
// constructor. Objects made from one legacy object are remembered by that object, so that
// two legacy objects of one code (two tables of one name in two databases) stay apart.
#include "legacy/legacyconversion.h"

#include <QHash>

#include "foundation/codeobject.h"
#include "foundation/datarecord.h"
#include "foundation/datatable.h"
#include "foundation/dialect.h"
#include "foundation/messages.h"
#include "foundation/periodcalendar.h"
#include "legacy/legacymart.h"
#include "query/query.h"
#include "query/request.h"
#include "repository/access.h"
#include "repository/catalog.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/dimensiontable.h"
#include "repository/entity.h"
#include "repository/filter.h"
#include "repository/fact.h"
#include "repository/family.h"
#include "repository/grant.h"
#include "repository/layout.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/measuretable.h"
#include "repository/period.h"
#include "repository/periodtable.h"
#include "repository/presentation.h"
#include "repository/repositoryhelpers.h"
#include "repository/sqlengine.h"
#include "repository/theme.h"
#include "repository/user.h"

namespace {

// The object of ACode in AList: the exact code first, then ignoring case. The list keeps
// its order (a look-up that sorted it would reorder the library).
template <class T = TSRepositoryObject>
T* FindCoded(const TSList& AList, const QString& ACode) {
  // Callers pass an empty code when a legacy object names nothing, as ConvertRestrictions does for
  // a filter without an entity; without this test it would match any object whose own code is
  // still empty.
  if (ACode.isEmpty()) return nullptr;
  for (TSObject* object : AList)
    if (auto* coded = dynamic_cast<T*>(object); coded && coded->GetCode() == ACode) return coded;
  // This pass runs only when the whole list holds no exact match, so an exact "Abc" late in the
  // list wins over an "ABC" before it.
  for (TSObject* object : AList)
    if (auto* coded = dynamic_cast<T*>(object); coded && coded->GetCode().compare(ACode, Qt::CaseInsensitive) == 0)
      return coded;
  return nullptr;
}

bool IsMeasureKind(int AKind) { return AKind == 1 || AKind == 3; }

// One run of the conversion. The early steps fill the library and the catalog, and later steps
// find the results by upper-case code, or through FTables and FThemeFolders where a code would not
// tell two legacy objects apart.
class TSLegacyMartConverter {
 public:
  TSLegacyMartConverter(TSDatamart& ADatamart, TQMart& AMart, const TSList* AUsers)
      : FDatamart(ADatamart),
        FMart(AMart),
        FUsers(AUsers),
        FLibrary(*ADatamart.Library),
        FCatalog(*ADatamart.Catalog),
        FPresentation(*ADatamart.Presentation),
        FAccess(*ADatamart.Access) {}

  // The order of the steps is binding, because each looks up what earlier ones made. Periods need
  // the calendars; dimensions need the periods and the tables; measures need the families and the
  // measurements; facts and fields need the entities; layouts need the facts and the theme
  // folders. A look-up made too early finds nothing and mostly leaves a null link without an
  // error.
  void Run() {
    FPackaged = FDatamart.GetIsPackaged();
    // Must be known before ConvertTables, which prefixes table names by it.
    FMultiDatabase = FMart.Databases.Count() > 1;
    ConvertYears();
    ConvertPeriods();
    ConvertThemes();
    ConvertFamilies();
    FCatalog.BeginOfWeek = 1;
    ConvertTables();
    ConvertMeasureTypes();
    ConvertEntities();
    ConvertExclusiveMeasures();
    ConvertFacts();
    ConvertFields();
    FLibrary.UpdateDimensionAttributes();
    FLibrary.UpdateDimensionParentAndHigherEntities(false);
    if (!FPackaged) ConvertRestrictions();
    ConvertLayouts();
    FPresentation.AddMeasurementDescription = true;
    FPresentation.ShowCodeSlice = true;
    if (!FPackaged) {
      // Profiles choose from FPresentation.Templates, which ConvertLayouts fills, so they come
      // after it. Sorting comes last, when the layout roots have all their items.
      ConvertProfiles();
      SortLayoutRoots();
    }
  }

 private:
  // The look-ups below give null for an unknown code. Callers pass the code in upper case, as the
  // converted objects carry it, so the exact pass of FindCoded normally finds it.
  TSDimension* Dimension(const QString& ACode) const { return FindCoded<TSDimension>(FLibrary.Dimensions, ACode); }
  TSMeasure* Measure(const QString& ACode) const { return FindCoded<TSMeasure>(FLibrary.Measures, ACode); }
  TSPeriod* Period(const TQPeriod* APeriod) const {
    return APeriod ? FindCoded<TSPeriod>(FLibrary.Periods, APeriod->Code.toUpper()) : nullptr;
  }
  TSFamily* Family(const TQFamily* AFamily) const {
    return AFamily ? FindCoded<TSFamily>(FLibrary.Families, AFamily->Code.toUpper()) : nullptr;
  }

  void ConvertYears() {
    for (const auto& year : FMart.Years) {
      auto* calendar = new TSCalendar(&FLibrary);
      calendar->SetCode(year->Code.toUpper());
      calendar->SetDescription(year->Caption);
      calendar->BeginMonth = quint8(year->BeginMonth);
    }
  }

  void ConvertPeriods() {
    for (const auto& legacy : FMart.Periods) {
      auto* period = new TSPeriod(&FLibrary);
      FPresentation.PeriodsLayoutRoot->AddLayoutObject(period);
      // A period of another scale, or one without a year, gets no calendar here. The calendar is
      // found by the upper-case code that ConvertYears gave it.
      if (IsCalendarPeriodScale(legacy->Scale) && legacy->Year)
        period->Calendar = FindCoded<TSCalendar>(FLibrary.Calendars, legacy->Year->Code.toUpper());
      period->SetCode(legacy->Code.toUpper());
      period->SetDescription(legacy->Caption);
      period->SetDisplayFormat(legacy->DisplayFormat);
      period->SetHeaderFormat(legacy->HeaderFormat);
      period->SetItemFormat(legacy->ItemFormat);
      period->PeriodScale = legacy->Scale;
    }
  }

  void ConvertThemes() {
    for (const auto& theme : FMart.Themes) {
      TSLayoutFolder* folder = FPresentation.TemplatesLayoutRoot->AddLayoutFolder();
      folder->Folder()->SetDescription(theme->Description);
      // One folder is pushed for each theme, in the order of FMart.Themes, so a theme's index
      // there is also the index of its folder; ConvertLayout relies on this.
      FThemeFolders.push_back(folder);
    }
  }

  void ConvertFamilies() {
    for (const auto& legacy : FMart.Families) {
      auto* family = new TSFamily(&FLibrary);
      family->SetCode(legacy->Code.toUpper());
      family->SetDescription(legacy->Description);
      family->DataUpdateKind = legacy->Online ? TSDataUpdateKind::dukLive : TSDataUpdateKind::dukBatch;
      if (!legacy->Online) family->DataUpdateDetectionKind = TSDataUpdateDetectionKind::dudkSystemTable;
    }
  }

  // The order of the tests decides. A table without fields is a dimension table even when it has a
  // family; any other table with a family is a measure table. What remains is a period table only
  // when every field has a period entity: one field without an entity, or with an entity that is
  // no period, makes it a dimension table.
  static TSTableKind DecideTableKind(const TQTable& ATable) {
    if (ATable.Fields.Count() == 0) return TSTableKind::tkDimension;
    if (ATable.Family) return TSTableKind::tkMeasure;
    for (const auto& field : ATable.Fields)
      if (!field->Entity || !field->Entity->IsPeriod()) return TSTableKind::tkDimension;
    return TSTableKind::tkPeriod;
  }

  void ConvertTables() {
    for (const auto& legacy : FMart.Tables) {
      legacy->Kind = DecideTableKind(*legacy);
      // The prefix is written back into the legacy table: SALES in database DB1 becomes DB1.SALES,
      // and both the code and DBMSTableName take it. A second conversion of the same mart would
      // prefix the name again.
      if (FMultiDatabase && legacy->Database) legacy->Name = legacy->Database->Code + u'.' + legacy->Name;
      // The code follows the prefixed name, so that one name in two databases gives two codes.
      legacy->Code = legacy->Name.toUpper();
      TSTable* table = nullptr;
      switch (legacy->Kind) {
        case TSTableKind::tkDimension: table = FCatalog.AddDimensionTable(); break;
        case TSTableKind::tkMeasure: table = FCatalog.AddMeasureTable(); break;
        case TSTableKind::tkPeriod: table = FCatalog.AddPeriodTable(); break;
      }
      table->SetCode(legacy->Code);
      table->SetDescription(legacy->Description);
      table->DBMSTableName = legacy->Name;
      table->SetHeaviness(legacy->Weight);
      // ConvertDimension and ConvertFields find the new table by the address of the legacy one,
      // not by its code.
      FTables.insert(legacy.get(), table);
    }
  }

  void ConvertMeasureTypes() {
    for (const auto& legacy : FMart.MeasureTypes) {
      auto* measurement = new TSMeasurement(&FLibrary);
      measurement->SetCode(legacy->Code.toUpper());
      measurement->SetDescription(legacy->Description);
      for (const auto& legacyUnit : legacy->UnitOfMeasures) {
        auto* unit = new TSUnitOfMeasurement(measurement);
        unit->SetCode(legacyUnit->Code.toUpper());
        unit->SetDescription(legacyUnit->LongCaption);
        unit->SetDisplayFormat(legacyUnit->Format);
        unit->SetSymbol(legacyUnit->ShortCaption);
        unit->ConversionFactor = legacyUnit->Scale;
        // The default unit is recognised by address, not by code. When UnitOfMeasureDB is none of
        // these units, no default is set here.
        if (legacyUnit.get() == legacy->UnitOfMeasureDB) measurement->SetDefaultUnitOfMeasurement(unit);
      }
    }
  }

  static bool HasSize(TSDataType AType) { return AType == TSDataType::dtChar || AType == TSDataType::dtVarChar; }

  // Returns the dimension still without code and description; ConvertEntities sets those for every
  // kind of entity after the call.
  TSEntity* ConvertDimension(const TQEntity& ALegacy) {
    auto* dimension = new TSDimension(&FLibrary);
    FPresentation.DimensionsLayoutRoot->AddLayoutObject(dimension);
    dimension->SetDataType(ALegacy.DataType);
    if (HasSize(ALegacy.DataType)) dimension->SetSize(quint16(ALegacy.Size));
    dimension->SetDisplayFormat(ALegacy.DisplayFormat);
    // FTables gives null for a missing or unknown look-up table, and the cast gives null for a
    // table that was decided to be of another kind; in both cases the dimension simply gets no
    // table here.
    if (auto* table = dynamic_cast<TSDimensionTable*>(FTables.value(ALegacy.LookupTable)))
      table->SetDimension(dimension);
    // Several dimensions may share one period, so what is written to the period below has to allow
    // for values left by an earlier dimension.
    if (TSPeriod* period = Period(ALegacy.Period)) {
      dimension->SetTemporal(true);
      dimension->SetPeriod(period);
      if (!ALegacy.DatabaseFormat.isEmpty()) period->DataMask = ALegacy.DatabaseFormat.toUpper();
      // The first dimension of a period gives it its data type, and the state records that; later
      // dimensions leave the type alone.
      if (!period->States.Contains(TSObjectState::osDataTyped)) {
        period->SetDataType(ALegacy.DataType);
        period->States.Include(TSObjectState::osDataTyped);
      }
      // The period keeps the largest size of its dimensions: at size 6, a dimension of 8 raises it
      // to 8 and a following one of 4 leaves it at 8. The clamp comes before the cast, so that -1
      // counts as 0 and 70000 as 65535 instead of wrapping round.
      period->SetSize(quint16(std::max<int>(std::clamp(ALegacy.Size, 0, 0xFFFF), period->GetSize())));
    }
    return dimension;
  }

  TSEntity* ConvertMeasure(const TQEntity& ALegacy) {
    auto* measure = new TSMeasure(&FLibrary);
    FPresentation.MeasuresLayoutRoot->AddLayoutObject(measure);
    // Kind 1 is summed from the data of its family. The only other kind that ConvertEntities sends
    // here is 3, which is calculated from its expression and gets no family.
    if (ALegacy.Kind == 1) {
      measure->FunctionKind = TSFunctionKind::fkSum;
      measure->SetKind(TSMeasureKind::mkFamily);
      measure->Family = Family(ALegacy.Family);
    } else {
      measure->SetKind(TSMeasureKind::mkCalculated);
      measure->AcquireCalcParams().Expression = ALegacy.Expression;
    }
    // This assignment replaces the whole set, so it has to stand before the options that are
    // included one by one.
    measure->Options = {TSMeasureOption::moNullAsZero};
    if (ALegacy.CompareAbs) measure->Options.Include(TSMeasureOption::moCompareAbs);
    if (ALegacy.CompareDelta) measure->Options.Include(TSMeasureOption::moCompareDelta);
    if (ALegacy.ComparePerc) measure->Options.Include(TSMeasureOption::moComparePerc);
    if (const TQUnitOfMeasure* unit = ALegacy.UnitOfMeasure) {
      measure->Measurement = FindCoded<TSMeasurement>(FLibrary.Measurements, unit->MeasureType->Code.toUpper());
      if (measure->Measurement) {
        // The unit is sought only among those of its own measurement, so a unit of the same code
        // in another measurement is not taken by mistake.
        measure->DataUnitOfMeasurement =
            FindCoded<TSUnitOfMeasurement>(measure->Measurement->UnitOfMeasurements, unit->Code.toUpper());
        // Values are shown in the measurement's default unit, which ConvertMeasureTypes set from
        // the legacy UnitOfMeasureDB, whatever unit the data itself is in.
        measure->DisplayUnitOfMeasurement = measure->Measurement->GetDefaultUnitOfMeasurement();
      }
    }
    return measure;
  }

  void ConvertEntities() {
    for (const auto& legacy : FMart.Entities) {
      TSEntity* entity = nullptr;
      switch (legacy->Kind) {
        case 0: entity = ConvertDimension(*legacy); break;
        case 1:
        case 3: entity = ConvertMeasure(*legacy); break;
        case 2: {
          auto* attribute = new TSAttribute(&FLibrary);
          attribute->SetDataType(legacy->DataType);
          // Only character types keep the legacy size, clamped to what quint16 holds; for other
          // types the size follows from the type itself.
          attribute->SetSize(quint16(HasSize(legacy->DataType) ? std::clamp(legacy->Size, 0, 0xFFFF)
                                                                : GetDataTypeSize(legacy->DataType)));
          entity = attribute;
          break;
        }
        default: continue;  // a kind the previous version did not have
      }
      // The constructor has already put the entity in its library list, but until this line it
      // cannot be found by its code. Links between entities therefore wait for a later pass.
      entity->SetCode(legacy->Code.toUpper());
      entity->SetDescription(legacy->LongCaption);
      entity->States.Include(TSObjectState::osDataTyped);
    }
  }

  // A separate pass over the entities, since a measure's parent may stand after the measure in the
  // legacy list. If the parent's code names no dimension, the measure still becomes exclusive and
  // its LevelEntity is null.
  void ConvertExclusiveMeasures() {
    for (const auto& legacy : FMart.Entities) {
      if (!IsMeasureKind(legacy->Kind) || !legacy->Parent) continue;
      if (TSMeasure* measure = Measure(legacy->Code.toUpper())) {
        measure->SetExclusive(true);
        measure->AcquireExclusiveParams().LevelEntity = Dimension(legacy->Parent->Code.toUpper());
      }
    }
  }

  QString UniqueFactCode(const QString& ACode) const { return FLibrary.Facts.GetUniqueCode(ACode, true); }

  // Each family gives one fact. A family with a period entity gives a historical one with both
  // codes in its own: family sales with entity month gives SALES_BY_MONTH. Facts without time for
  // such families are added later, when a layout needs them.
  void ConvertFacts() {
    for (const auto& legacy : FMart.Families) {
      TSFamily* family = Family(legacy.get());
      QString code = legacy->Code.toUpper();
      TSDimension* timeDimension = legacy->PeriodEntity ? Dimension(legacy->PeriodEntity->Code.toUpper()) : nullptr;
      if (legacy->PeriodEntity) code += QStringLiteral("_BY_") + legacy->PeriodEntity->Code.toUpper();
      // The code is made unique before the new fact is created, so the fact's own entry is not yet
      // in the list it is checked against.
      code = UniqueFactCode(code);
      auto* fact = new TSFact(&FLibrary);
      fact->SetCode(code);
      fact->Family = family;
      // The test is on the legacy entity, not on the dimension found for it: the fact stays
      // historical when the look-up gave null, and its description then uses the legacy caption.
      if (legacy->PeriodEntity) {
        fact->Historical = true;
        fact->TimeDimension = timeDimension;
        // This is the starting scale; ConvertLayout may raise it for a layout that uses the fact.
        if (legacy->PeriodEntity->Period) fact->PeriodScale = legacy->PeriodEntity->Period->Scale;
        fact->SetDescription(legacy->Description + QStringLiteral(" per ") +
                             (timeDimension ? timeDimension->GetDescription() : legacy->PeriodEntity->LongCaption));
        // A range table whose name is no plain identifier would change what the command
        // does: such a fact finds its data range by itself.
        if (!legacy->RangeTable.isEmpty() && IsLegacyRangeTableName(legacy->RangeTable)) {
          fact->DataRangeDetectionKind = TSDataRangeDetectionKind::drdkSQLCommand;
          // The family is compared by its code as the legacy mart spells it, not by the upper-case
          // code of the new family. The code goes in as a quoted literal, while the table name is
          // joined in as it stands, which is why its characters were checked above.
          fact->AcquireDataRangeSQLQuery()->SQLCommand =
              QStringLiteral("SELECT MIN(DAT_BEGIN), MAX(DAT_END) FROM ") + legacy->RangeTable +
              QStringLiteral(" WHERE COD_FAMILY = ") + FormatDBMSString(legacy->Code);
        } else {
          fact->DataRangeDetectionKind = TSDataRangeDetectionKind::drdkAutomatic;
        }
      } else {
        fact->Historical = false;
        fact->SetDescription(legacy->Description);
      }
    }
  }

  // The entity a field of a table of that kind stands for; none for a calculated measure.
  TSEntity* FieldEntity(const TQEntity* AEntity, TSTableKind ATableKind) const {
    if (!AEntity) return nullptr;
    const QString code = AEntity->Code.toUpper();
    switch (AEntity->Kind) {
      case 0: {
        TSDimension* dimension = Dimension(code);
        // In a period table, a field of a dimension stands for the dimension's period; in the
        // other tables it stands for the dimension itself. A dimension without a period gives
        // null.
        if (ATableKind == TSTableKind::tkPeriod) return dimension ? dimension->GetPeriod() : nullptr;
        return dimension;
      }
      case 1: return Measure(code);
      case 2: return FindCoded<TSAttribute>(FLibrary.Attributes, code);
      default: return nullptr;
    }
  }

  void ConvertFields() {
    for (const auto& legacy : FMart.Tables) {
      // The table is there for every legacy table, because ConvertTables went through the same
      // list and entered each one.
      TSTable* table = FTables.value(legacy.get());
      for (const auto& legacyField : legacy->Fields) {
        TSField* field = table->AddField();
        // The field code keeps its legacy spelling, unlike the table and entity codes, which are
        // put in upper case.
        field->SetCode(legacyField->Code);
        TSEntity* entity = FieldEntity(legacyField->Entity, legacy->Kind);
        field->SetEntity(entity);
        const bool isDimension = legacyField->Entity && legacyField->Entity->Kind == 0;
        if (auto* periodTable = dynamic_cast<TSPeriodTable*>(table)) {
          auto* period = dynamic_cast<TSPeriod*>(entity);
          // The first key field that has a period gives the table its period; later key fields are
          // passed over while it is set.
          if (legacyField->Kind == TSFieldKind::fkKey && isDimension && period && !periodTable->GetPeriod()) {
            periodTable->SetPeriod(period);
            // A period belongs to one period table, and the first one keeps it. If tables A and B
            // are both keyed by MONTH, A gets the period; B takes it for a moment, meets A in this
            // loop and is set back to null. A later key field of B with another period may then
            // still supply one.
            for (TSObject* other : FCatalog.PeriodTables)
              if (other != periodTable && static_cast<TSPeriodTable*>(other)->GetPeriod() == period) {
                periodTable->SetPeriod(nullptr);
                break;
              }
          }
        } else if (auto* dimensionField = dynamic_cast<TSDimensionTableField*>(field)) {
          if (isDimension && legacyField->Kind == TSFieldKind::fkKey) {
            dimensionField->KeyKind = TSKeyKind::kkPrimary;
            dimensionField->Options.Include(TSDimensionTableFieldOption::dtfoAsCode);
          } else if (isDimension && legacyField->Kind == TSFieldKind::fkForeignKey) {
            // A foreign key that is not physical in the legacy definition is kept as a virtual
            // one, so the link between the tables is not lost.
            dimensionField->KeyKind = legacyField->Physical ? TSKeyKind::kkForeign : TSKeyKind::kkVirtualForeign;
          }
          if (legacyField->Entity && legacyField->Entity->Kind == 2 && legacyField->IsDescription)
            dimensionField->Options.Include(TSDimensionTableFieldOption::dtfoAsDescription);
        }
      }
    }
  }

  // The grant of AUser on the datamart, when it has one.
  TSGrant* UserGrant(TSUser* AUser) const {
    // The grant is matched by the address of the datamart being converted. Callers skip a user for
    // whom this gives null; no grant is created here.
    for (TSObject* object : AUser->Grants)
      if (auto* grant = static_cast<TSGrant*>(object); grant->GetDatamart() == &FDatamart) return grant;
    return nullptr;
  }

  // The filter's value rows become the members of the restriction's filter, each value
  // converted to its key's type; a row with a value that does not convert is dropped.
  static void AddRestrictionMembers(TSRestriction& ARestriction, const TQFilter& AFilter) {
    TSDataTable& members = *ARestriction.Filter->ValueTable->DataTable;
    const std::vector<TSDataType>& types = members.DataTypes();
    // The call to front() needs at least one row, which ConvertRestrictions ensures by skipping
    // filters without values. When the first row does not have one value for each key column, no
    // row is taken.
    if (types.empty() || qsizetype(types.size()) != AFilter.FilterValueList.front().size()) return;
    for (const QStringList& row : AFilter.FilterValueList) {
      // Rows may differ in length, so each is checked again before its values are paired with the
      // types by position.
      if (qsizetype(types.size()) != row.size()) continue;
      TSDataRecord record;
      bool converts = true;
      // The loop stops at the first value that does not convert. For an integer and a text column,
      // the row "x", "A" ends at "x", and the half-filled record is never imported.
      for (size_t i = 0; converts && i < types.size(); ++i)
        converts = record.AddVariant(row[qsizetype(i)], types[i]);
      if (converts) members.ImportDataRecord(record);
    }
  }

  void ConvertRestrictions() {
    // Counts only the restrictions really created, so skipped filters leave no gaps: RESTRICTION1,
    // RESTRICTION2 and so on.
    int index = 0;
    for (const auto& legacy : FMart.Filters) {
      if (legacy->FilterValueList.empty()) continue;
      const QString entityCode = legacy->Entity ? legacy->Entity->Code.toUpper() : QString();
      TSDimension* dimension = Dimension(entityCode);
      if (!dimension) {
        // A filter of no dimension of the datamart cannot restrict anything.
        NotifyEvent(9402, {entityCode});
        continue;
      }
      auto* restriction = new TSRestriction(&FAccess);
      restriction->SetCode(QStringLiteral("RESTRICTION%1").arg(++index));
      QString description = legacy->StringValues();
      // A longer text is cut to 250 characters plus three dots, 253 in all: a list of 300
      // characters loses its last 50.
      if (description.size() > 250) description = description.left(250) + QStringLiteral("...");
      restriction->SetDescription(description);
      restriction->Dimension = dimension;
      restriction->RestrictionOperator =
          legacy->Omit ? TSRestrictionOperator::roExclude : TSRestrictionOperator::roInclude;
      // The dimension has to be set before this call, and the call has to come before
      // AddRestrictionMembers, which uses the restriction's filter and its value table without
      // testing them for null.
      restriction->UpdateFilter();
      AddRestrictionMembers(*restriction, *legacy);
      // Without a user list the restrictions are still created; they are just not assigned to any
      // grant.
      if (!FUsers) continue;
      for (TSObject* object : *FUsers) {
        auto* user = dynamic_cast<TSUser*>(object);
        const TQUser* legacyUser = user ? FMart.GetObjectByUser(user) : nullptr;
        if (!legacyUser) continue;
        const auto& filters = legacyUser->Filters;
        // The user's filters are compared by address, so two filters with equal contents stay
        // distinct. The grant then refers to the restriction by its code.
        if (std::find(filters.begin(), filters.end(), legacy.get()) == filters.end()) continue;
        if (TSGrant* grant = UserGrant(user)) grant->RestrictionCodes.Add(restriction->GetCode());
      }
    }
  }

  void ConvertLayouts() {
    for (const auto& layout : FMart.Layouts) ConvertLayout(*layout);
  }

  // Reuses the family's fact without a time dimension, or creates one and marks it with osLegacy.
  // Its code starts from the bare family code, so beside SALES_BY_MONTH the first choice is SALES.
  TSFact* AcquireFactWithoutTime(const TQFamily& ALegacyFamily, TSFamily* AFamily) {
    if (TSFact* fact = FindLegacyFact(FLibrary.Facts, AFamily, nullptr)) return fact;
    const QString code = UniqueFactCode(ALegacyFamily.Code.toUpper());
    auto* fact = new TSFact(&FLibrary);
    fact->SetCode(code);
    fact->Historical = false;
    fact->SetDescription(ALegacyFamily.Description);
    fact->Family = AFamily;
    fact->States.Include(TSObjectState::osLegacy);
    return fact;
  }

  // Makes a template from a legacy layout: its measures, the selected entities of its request, and
  // a theme covering the facts those measures need. May change the layout's DataRangeKind and
  // raise the period scale of shared facts.
  void ConvertLayout(TQLayout& ALayout) {
    // The index leads to the theme's folder in FThemeFolders. A layout without a known theme ends
    // the whole conversion by an exception that nothing here catches, and objects created before
    // it are not removed here.
    const int themeIndex = FMart.Themes.IndexOf(ALayout.Theme);
    if (themeIndex < 0 || size_t(themeIndex) >= FThemeFolders.size())
      throw TSLegacyConversionError("layout '" + ALayout.Code.toStdString() + "' has no theme");
    auto* model = new TSTemplate(&FPresentation);
    model->SetCode(ALayout.Code.toUpper());
    model->SetDescription(ALayout.Description);
    FThemeFolders[size_t(themeIndex)]->AddLayoutObject(model);
    // The template offers just the measures added below but all dimensions, which is why the loop
    // adds measures to the model and dimensions only to the request.
    model->Measures.States().Exclude(TSListState::lsAllAssigned);
    model->Dimensions.States().Include(TSListState::lsAllAssigned);
    TSRequest* request = AcquireQuery(*model)->Request.get();

    // True while the layout asks for a data range that no measure has made use of. The first
    // measure of a family with a period entity sets it to false; if it is still true after the
    // loop, the range is dropped.
    bool dataRange = ALayout.DataRangeKind != TSDataRangeKind::drkNone;
    // Stands in for the scale when the layout has no period, or one that is not found.
    TSPeriodScale scale = TSPeriodScale::ps12Months;
    if (TSPeriod* period = Period(ALayout.Period)) {
      request->SetScalePeriod(period);
      scale = period->PeriodScale;
    }
    // The facts belong to the library and must outlive this local list, which only collects them.
    TSList facts(false);
    for (const auto& setting : ALayout.Settings) {
      const TQEntity* legacy = setting->Entity;
      // A setting counts only when it is enabled, visible and has an entity; whether it is
      // selected decides just its place in the request.
      if (!setting->Enabled || !setting->Visible || !legacy) continue;
      const QString code = legacy->Code.toUpper();
      if (legacy->Kind == 0) {
        if (TSDimension* dimension = Dimension(code); dimension && setting->Selected)
          request->QuantityEntities.Add(dimension);
        continue;
      }
      if (!IsMeasureKind(legacy->Kind)) continue;
      TSMeasure* measure = Measure(code);
      if (!measure) continue;
      model->Measures.Add(measure);
      if (setting->Selected) request->QuantityEntities.Add(measure);
      // The measure is already in the model here. A calculated measure, or one without a family,
      // adds no fact to the theme.
      if (measure->GetKind() == TSMeasureKind::mkCalculated || !legacy->Family) continue;
      TSFamily* family = Family(legacy->Family);
      TSFact* fact = nullptr;
      // A family with a period entity is read through its historical fact when the layout has a
      // data range. In every other case the fact without time is used, and created if need be.
      if (legacy->Family->PeriodEntity && ALayout.DataRangeKind != TSDataRangeKind::drkNone) {
        fact = FindLegacyFact(FLibrary.Facts, family, Dimension(legacy->Family->PeriodEntity->Code.toUpper()));
        dataRange = false;
      } else {
        fact = AcquireFactWithoutTime(*legacy->Family, family);
      }
      // Each fact is taken once, at its first use. That order matters, since FindLegacyTheme
      // compares the facts by position.
      if (fact && facts.IndexOf(fact) < 0) facts.Add(fact);
    }
    // Must come before the theme is sought, so that a range no measure uses does not lead to a
    // theme of its own.
    if (dataRange) ALayout.DataRangeKind = TSDataRangeKind::drkNone;

    TSTheme* theme = FindLegacyTheme(FLibrary.Themes, facts, ALayout.DataRangeKind);
    if (!theme) {
      theme = new TSTheme(&FLibrary);
      // The constructor has already added the new theme to the list, so the count includes it: in
      // a library without themes the first code is THEME_1.
      theme->SetCode(QStringLiteral("THEME_%1").arg(FLibrary.Themes.Count()));
      theme->SetDescription(ALayout.Description);
      theme->SetDataRangeKind(ALayout.DataRangeKind);
      for (TSObject* fact : facts) theme->Facts.Add(fact);
      FPresentation.ThemesLayoutRoot->AddLayoutObject(theme);
    }
    model->Theme = theme;
    // The scale of a fact with a time dimension is only ever raised. For a fact of ordinal 1 used
    // by layouts of ordinals 2, 5 and 3 in turn, it goes to 2, then 5, and stays at 5.
    for (TSObject* object : facts) {
      auto* fact = static_cast<TSFact*>(object);
      if (fact->TimeDimension && Ord(fact->PeriodScale) < Ord(scale)) fact->PeriodScale = scale;
    }
  }

  // Adds to ADest the items of ASource the legacy list grants; a list that stays empty
  // grants everything.
  template <class T>
  static void FilterProfileObjects(const TSList& ASource, const TQProfileItemList<T>& ALegacy, TSRepositoryList& ADest) {
    for (TSObject* object : ASource) {
      auto* coded = static_cast<TSCodeObject*>(object);
      // Omit turns the meaning of the list round. With Omit false the listed codes are added; with
      // Omit true the unlisted ones are, so an empty list with Omit true adds every item.
      if (ALegacy.Contains(coded->GetCode(), Qt::CaseInsensitive) != ALegacy.Omit) ADest.Add(object);
    }
    if (ADest.Count() == 0) ADest.States().Include(TSListState::lsAllAssigned);
  }

  void ConvertProfiles() {
    for (const auto& legacy : FMart.Profiles) {
      auto* profile = new TSProfile(&FAccess);
      profile->SetCode(legacy->Code.toUpper());
      profile->SetDescription(legacy->Caption);
      // One legacy list holds the codes of attributes, dimensions and measures alike, so it is
      // applied to each of the three library lists in turn.
      FilterProfileObjects(FLibrary.Attributes, legacy->ProfileEntities, profile->Attributes);
      FilterProfileObjects(FLibrary.Dimensions, legacy->ProfileEntities, profile->Dimensions);
      FilterProfileObjects(FLibrary.Measures, legacy->ProfileEntities, profile->Measures);
      FilterProfileObjects(FPresentation.Templates, legacy->ProfileLayouts, profile->Templates);
      // The legacy profile names no themes here: they are gathered from the granted templates,
      // each theme once even when several templates share it.
      for (TSObject* object : profile->Templates) {
        TSTheme* theme = static_cast<TSTemplate*>(object)->Theme;
        if (theme && profile->Themes.IndexOf(theme) < 0) profile->Themes.Add(theme);
      }
      if (!FUsers) continue;
      for (TSObject* object : *FUsers) {
        auto* user = dynamic_cast<TSUser*>(object);
        const TQUser* legacyUser = user ? FMart.GetObjectByUser(user) : nullptr;
        // The profile is compared by address. A user gets it only through an existing grant on
        // this datamart, and the grant keeps the profile's code.
        if (!legacyUser || legacyUser->Profile != legacy.get()) continue;
        if (TSGrant* grant = UserGrant(user)) grant->ProfileCodes.Add(profile->GetCode());
      }
    }
  }

  // Sorts one level only, by caption; an item whose Children is null is left as it is.
  static void SortChildren(TSLayoutItem& AItem) {
    if (AItem.Children) AItem.Children->Sort(CompareObjectCaptions);
  }

  void SortLayoutRoots() {
    SortChildren(*FPresentation.DimensionsLayoutRoot);
    SortChildren(*FPresentation.MeasuresLayoutRoot);
    SortChildren(*FPresentation.PeriodsLayoutRoot);
    SortChildren(*FPresentation.TemplatesLayoutRoot);
    // The children of this root are the theme folders, so a second level is sorted here to put the
    // templates within each folder in order.
    for (int i = 0; i < FPresentation.TemplatesLayoutRoot->ChildCount(); ++i)
      SortChildren(*FPresentation.TemplatesLayoutRoot->Child(i));
    SortChildren(*FPresentation.ThemesLayoutRoot);
  }

  TSDatamart& FDatamart;
  // Not constant: the conversion writes table names, codes and kinds, and the layouts' data range
  // kinds, back into it.
  TQMart& FMart;
  // May be null; then no grants are changed.
  const TSList* FUsers;
  TSLibrary& FLibrary;
  TSCatalog& FCatalog;
  TSPresentation& FPresentation;
  TSAccess& FAccess;
  bool FPackaged = false;
  bool FMultiDatabase = false;
  // Parallel to FMart.Themes. Sorting the layout roots does not disturb it, since it holds its own
  // order of pointers.
  std::vector<TSLayoutFolder*> FThemeFolders;
  QHash<const TQTable*, TSTable*> FTables;
};

}  // namespace

// Accepts names such as MART.RANGES or T$1, and refuses an empty name, 1RANGES, or any name with a
// space, quote or semicolon.
bool IsLegacyRangeTableName(const QString& AName) {
  if (AName.isEmpty() || AName.front().isDigit()) return false;
  // The limit of 127 is needed besides the letter test, because isLetterOrNumber also accepts
  // letters and digits outside ASCII.
  for (const QChar c : AName)
    if (!(c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$') || c.unicode() > 127) return false;
  return true;
}

// Gives the first fact of exactly this family and time dimension. A null ATimeDimension is
// compared like any other value and so matches only facts without one. The list must hold nothing
// but facts, as the cast is unchecked.
TSFact* FindLegacyFact(const TSList& AFacts, const TSFamily* AFamily, const TSDimension* ATimeDimension) {
  for (TSObject* object : AFacts) {
    auto* fact = static_cast<TSFact*>(object);
    if (fact->Family == AFamily && fact->TimeDimension == ATimeDimension) return fact;
  }
  return nullptr;
}

// A theme fits only with the same range kind and the same facts in the same positions: facts A, B
// do not match a theme of B, A. An empty fact list matches a theme that has no facts.
TSTheme* FindLegacyTheme(const TSList& AThemes, const TSList& AFacts, TSDataRangeKind AKind) {
  for (TSObject* object : AThemes) {
    auto* theme = static_cast<TSTheme*>(object);
    if (theme->GetDataRangeKind() != AKind || theme->Facts.Count() != AFacts.Count()) continue;
    bool same = true;
    for (int i = 0; same && i < AFacts.Count(); ++i) same = theme->Facts.GetObject(i) == AFacts.GetObject(i);
    if (same) return theme;
  }
  return nullptr;
}

// Returns true whenever it returns; a layout without a theme is reported by
// TSLegacyConversionError instead. AUsers may be null. The mart is changed on the way, so each
// loaded mart is meant for one conversion.
bool ConvertLegacyMart(TSDatamart& ADatamart, TQMart& AMart, const TSList* AUsers) {
  TSLegacyMartConverter(ADatamart, AMart, AUsers).Run();
  return true;
}
