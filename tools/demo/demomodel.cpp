// The demo's model: a sales datamart over the tables of demodata.cpp, its users and rights.
#include "demomodel.h"

#include <QDir>
#include <QFileInfo>

#include "demonames.h"
#include "query/query.h"
#include "query/request.h"
#include "repository/access.h"
#include "repository/catalog.h"
#include "repository/connection.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/dimension.h"
#include "repository/dimensiontable.h"
#include "repository/entity.h"
#include "repository/fact.h"
#include "repository/family.h"
#include "repository/grant.h"
#include "repository/hookday.h"
#include "repository/layout.h"
#include "repository/library.h"
#include "repository/localization.h"
#include "repository/measure.h"
#include "repository/measuretable.h"
#include "repository/period.h"
#include "repository/periodtable.h"
#include "repository/presentation.h"
#include "repository/systemtable.h"
#include "repository/theme.h"
#include "repository/user.h"
#include "repository/userstore.h"

using namespace Qt::StringLiterals;

namespace {

// Builds the demo's repository in memory and saves it to the demo folder. WriteDemoModel sets up a
// warehouse with one datamart, lets TSDemoModelBuilder fill its library, catalog and presentation,
// adds the two users with their grants, and then writes the configuration, the dictionary and the
// user store. The builder's steps share maps keyed by object code, so each step can use only what
// an earlier one has put there. While building, it also collects the confidential objects, which
// BuildUsers then leaves out of the restricted profile.
QString Name(const char16_t* AName) { return QString::fromUtf16(AName); }

// Builds the library, catalog and presentation of the demo datamart.
class TSDemoModelBuilder {
 public:
  // The library and the catalog are dereferenced here, so the datamart must already have both, and
  // it must outlive the builder.
  explicit TSDemoModelBuilder(TSDatamart& ADatamart)
      : FDatamart(ADatamart), FLibrary(*ADatamart.Library), FCatalog(*ADatamart.Catalog) {}

  // The order matters because QMap answers an unknown code with a null pointer, not with an error.
  // Time dimensions need the periods, PREZZO_LISTINO needs the dimension ARTICOLO, the facts need
  // the families, and the theme collects the measures made before it. The tables need the entities
  // of their columns, and the presentation needs the theme.
  void Build() {
    BuildPeriods();
    BuildDimensions();
    BuildMeasures();
    BuildFactsAndHookDays();
    BuildDimensionTables();
    BuildPeriodTables();
    BuildMeasureTables();
    BuildSystemTables();
    BuildPresentation();
  }

  // What the restricted user's profile leaves out.
  QList<TSRepositoryObject*> Confidential;

 private:
  // Passes the library to the constructor of every object it makes. The pointer returned is for
  // wiring objects together; the builder deletes none of them.
  template <class T>
  T* Make(const QString& ACode, const QString& ADescription) {
    auto* object = new T(&FLibrary);
    object->SetCode(ACode);
    object->SetDescription(ADescription);
    return object;
  }

  void BuildPeriods() {
    // The description says April to March, so it has to agree with FiscalBeginMonth, which sets
    // the real start.
    auto* fiscal = Make<TSCalendar>(u"ESERCIZIO"_s, u"Esercizio aprile-marzo"_s);
    fiscal->BeginMonth = demo::FiscalBeginMonth;
    const struct {
      const char16_t* Code;
      const char16_t* Description;
      TSPeriodScale Scale;
      bool Fiscal;
    } periods[] = {
        {u"GIORNO", u"Giorno", TSPeriodScale::psDay, false},
        {u"SETTIMANA", u"Settimana", TSPeriodScale::psWeek, false},
        {u"MESE", u"Mese", TSPeriodScale::psMonth, false},
        {u"TRIMESTRE", u"Trimestre", TSPeriodScale::ps3Months, false},
        {u"SEMESTRE", u"Semestre", TSPeriodScale::ps6Months, false},
        {u"ANNO", u"Anno", TSPeriodScale::ps12Months, false},
        {u"ANNO_FISCALE", u"Esercizio", TSPeriodScale::ps12Months, true},
    };
    for (const auto& definition : periods) {
      auto* period = Make<TSPeriod>(Name(definition.Code), Name(definition.Description));
      period->PeriodScale = definition.Scale;
      period->SetDataType(TSDataType::dtDate);
      // ANNO and ANNO_FISCALE have the same twelve-month scale; the calendar alone tells them
      // apart.
      if (definition.Fiscal) period->Calendar = fiscal;
      // The code is more than a key here: BuildPeriodTables uses the same text as the column name,
      // so renaming a period also renames the column expected in the database.
      FPeriods[Name(definition.Code)] = period;
    }
  }

  // Makes a text dimension and registers it under its code. Callers that need another type change
  // it afterwards, as the time dimensions do.
  TSDimension* Dimension(const QString& ACode, const QString& ADescription) {
    auto* dimension = Make<TSDimension>(ACode, ADescription);
    dimension->SetDataType(TSDataType::dtWideVarChar);
    // Written into the dictionary only when marked typed; otherwise it reads back as Boolean.
    dimension->States.Include(TSObjectState::osDataTyped);
    FDimensions[ACode] = dimension;
    return dimension;
  }

  // Attributes are registered like dimensions, so that BuildDimensionTables can attach them to
  // columns by code.
  TSAttribute* Attribute(const QString& ACode, const QString& ADescription) {
    auto* attribute = Make<TSAttribute>(ACode, ADescription);
    attribute->SetDataType(TSDataType::dtWideVarChar);
    FAttributes[ACode] = attribute;
    return attribute;
  }

  void BuildDimensions() {
    for (const auto& [code, description] :
         {std::pair{u"CATEGORIA"_s, u"Categoria"_s}, {u"SOTTOCATEGORIA"_s, u"Sottocategoria"_s},
          {u"ARTICOLO"_s, u"Articolo"_s}, {u"REGIONE"_s, u"Regione"_s}, {u"PROVINCIA"_s, u"Provincia"_s},
          {u"CLIENTE"_s, u"Cliente"_s}, {u"AGENTE"_s, u"Agente"_s}, {u"CANALE"_s, u"Canale"_s}})
      Dimension(code, description);
    // The time dimensions of the two facts: the day of a sale and the month of a plan.
    for (const auto& [code, description, period] :
         {std::tuple{Name(demo::SalesTimeDimension), u"Data vendita"_s, u"GIORNO"_s},
          std::tuple{u"MESE_BUDGET"_s, u"Mese budget"_s, u"MESE"_s}}) {
      auto* dimension = Dimension(code, description);
      // Dimension has made it a text dimension, so the type is replaced; the typed mark set there
      // stays. The period gives the grain, GIORNO for sales and MESE for the budget, and has to
      // match the PeriodScale of the fact that uses the dimension.
      dimension->SetDataType(TSDataType::dtDate);
      dimension->SetPeriod(FPeriods[period]);
      dimension->SetTemporal(true);
    }
    Attribute(u"DESCRIZIONE"_s, u"Descrizione"_s);
    Attribute(u"AREA"_s, u"Area geografica"_s);
    auto* phone = Attribute(u"TELEFONO"_s, u"Telefono"_s);
    phone->SetNullLabel(u"(senza telefono)"_s);
  }

  // Makes a measure that aggregates a column of its family's fact table. A sum of doubles is the
  // default, so plain amounts need no more than code, description and family. The column itself is
  // bound later, in BuildMeasureTables.
  TSMeasure* Measure(const QString& ACode, const QString& ADescription, TSFamily* AFamily,
                     TSFunctionKind AFunction = TSFunctionKind::fkSum, TSDataType AType = TSDataType::dtDouble) {
    auto* measure = Make<TSMeasure>(ACode, ADescription);
    measure->SetKind(TSMeasureKind::mkFamily);
    measure->Family = AFamily;
    measure->FunctionKind = AFunction;
    measure->SetDataType(AType);
    FMeasures[ACode] = measure;
    return measure;
  }

  // Makes a measure from a formula that names other measures by code in square brackets; it has no
  // column and no family of its own. ASummable says whether results may be added up. Margins may:
  // 40 on sales of 100 and 60 on sales of 300 make 100 on 400. Percentages may not: 40% and 20% do
  // not make 60%, since the whole is 25%.
  TSMeasure* Calculated(const QString& ACode, const QString& ADescription, const QString& AExpression,
                        bool ASummable) {
    auto* measure = Make<TSMeasure>(ACode, ADescription);
    measure->SetKind(TSMeasureKind::mkCalculated);
    measure->CalcParams->Expression = AExpression;
    measure->CalcParams->Summable = ASummable;
    measure->SetDataType(TSDataType::dtDouble);
    FMeasures[ACode] = measure;
    return measure;
  }

  void BuildMeasures() {
    // The families link measures to facts: both must point to the same family object, so the two
    // are kept in fields for BuildFactsAndHookDays.
    FSalesFamily = Make<TSFamily>(Name(demo::SalesFamily), u"Vendite"_s);
    FBudgetFamily = Make<TSFamily>(Name(demo::BudgetFamily), u"Budget"_s);
    for (TSFamily* family : {FSalesFamily, FBudgetFamily}) {
      family->DataUpdateKind = TSDataUpdateKind::dukBatch;
      // The system table used for this detection gets its database name in BuildSystemTables.
      family->DataUpdateDetectionKind = TSDataUpdateDetectionKind::dudkSystemTable;
    }
    // Money is counted in euros.
    auto* currency = Make<TSMeasurement>(u"VALUTA"_s, u"Valuta"_s);
    // The unit is created under its measurement, not through Make, because it belongs to VALUTA
    // and not directly to the library.
    auto* euro = new TSUnitOfMeasurement(currency);
    euro->SetCode(u"EUR"_s);
    euro->SetDescription(u"Euro"_s);
    euro->SetSymbol(u"€"_s);
    euro->Options.Include(TSUnitOfMeasurementOption::umoShowSymbolAsPrefix);

    // Amounts are shown in the unit they are stored in; a measure without a display unit
    // shows its numbers in the general format of its data type.
    const auto money = [&](TSMeasure* AMeasure) {
      AMeasure->Measurement = currency;
      AMeasure->DataUnitOfMeasurement = euro;
      AMeasure->DisplayUnitOfMeasurement = euro;
      return AMeasure;
    };
    money(Measure(u"IMPORTO"_s, u"Importo venduto"_s, FSalesFamily));
    Measure(u"QUANTITA"_s, u"Quantità venduta"_s, FSalesFamily, TSFunctionKind::fkSum, TSDataType::dtInteger);
    Confidential << money(Measure(u"COSTO"_s, u"Costo del venduto"_s, FSalesFamily));
    money(Measure(u"SCONTO"_s, u"Sconto concesso"_s, FSalesFamily));
    // This averages the unit prices line by line, without weighing quantities: one piece at 10 and
    // nine pieces at 20, on two lines, give 15, while amount divided by quantity would give 19.
    money(Measure(u"PREZZO_MEDIO"_s, u"Prezzo unitario medio"_s, FSalesFamily, TSFunctionKind::fkAvg));
    Measure(u"NUM_RIGHE"_s, u"Righe vendute"_s, FSalesFamily, TSFunctionKind::fkCount, TSDataType::dtInteger);
    // Distinct document numbers are counted, where NUM_RIGHE counts lines: four lines numbered 7,
    // 7, 7 and 8 give 2 documents and 4 lines.
    Measure(u"NUM_DOCUMENTI"_s, u"Documenti emessi"_s, FSalesFamily, TSFunctionKind::fkCountDistinct,
            TSDataType::dtInteger);
    Confidential << money(Calculated(u"MARGINE"_s, u"Margine"_s, u"[IMPORTO]-[COSTO]"_s, true));
    // A percentage has no currency, so it does not go through money. With IMPORTO 200 and COSTO
    // 150 it gives 25.
    Confidential << Calculated(u"MARGINE_PERC"_s, u"Margine %"_s, u"([IMPORTO]-[COSTO])/[IMPORTO]*100"_s, false);
    money(Measure(u"IMPORTO_BUDGET"_s, u"Importo a budget"_s, FBudgetFamily));
    Measure(u"QUANTITA_BUDGET"_s, u"Quantità a budget"_s, FBudgetFamily, TSFunctionKind::fkSum,
            TSDataType::dtInteger);
    // The formula takes one measure from each family, so it needs both facts, which the theme
    // brings together. Sales of 90 against a budget of 100 give -10.
    Calculated(u"SCOSTAMENTO"_s, u"Scostamento dal budget"_s, u"[IMPORTO]-[IMPORTO_BUDGET]"_s, true);
    // The list price belongs to the article, not to a sale.
    auto* listPrice = money(Make<TSMeasure>(u"PREZZO_LISTINO"_s, u"Prezzo di listino"_s));
    // It is bound to the dimension ARTICOLO instead of a family, which is why it is put together
    // here and not by Measure.
    listPrice->SetKind(TSMeasureKind::mkDimension);
    listPrice->Dimension = FDimensions[u"ARTICOLO"_s];
    listPrice->FunctionKind = TSFunctionKind::fkAvg;
    listPrice->SetDataType(TSDataType::dtDouble);
    // Measure would have registered it; here it is done by hand, because the articles table looks
    // it up for its price column and the theme takes its measures from this map.
    FMeasures[u"PREZZO_LISTINO"_s] = listPrice;
    // A dimension can sit in the same list as the measures, since BuildUsers compares object
    // pointers whatever their kind.
    Confidential << FDimensions[u"AGENTE"_s];
  }

  void BuildFactsAndHookDays() {
    // Ties a fact to its family, its time dimension and the grain of its rows. The scale and the
    // dimension's period must agree: psDay goes with GIORNO, psMonth with MESE.
    const auto fact = [&](const char16_t* ACode, const QString& ADescription, TSFamily* AFamily,
                          TSDimension* ATimeDimension, TSPeriodScale AScale) {
      auto* result = Make<TSFact>(Name(ACode), ADescription);
      result->Family = AFamily;
      result->TimeDimension = ATimeDimension;
      result->PeriodScale = AScale;
      result->DataRangeDetectionKind = TSDataRangeDetectionKind::drdkSystemTable;
      return result;
    };
    auto* sales = fact(demo::SalesFact, u"Vendite"_s, FSalesFamily, FDimensions[Name(demo::SalesTimeDimension)],
                       TSPeriodScale::psDay);
    auto* budget =
        fact(demo::BudgetFact, u"Budget"_s, FBudgetFamily, FDimensions[u"MESE_BUDGET"_s], TSPeriodScale::psMonth);
    for (const auto& [code, description] : {std::pair{Name(demo::ClosingHookDay), u"Ultima chiusura mensile"_s},
                                            {Name(demo::LastLoadHookDay), u"Ultimo caricamento"_s}}) {
      // Both days take their date from the hook days system table, whose database name is set in
      // BuildSystemTables, and both follow the sales family.
      auto* hookDay = Make<TSHookDay>(code, description);
      hookDay->DateDetectionKind = TSDateDetectionKind::dtkSystemTable;
      hookDay->Family = FSalesFamily;
    }
    // The theme puts sales and budget side by side.
    FTheme = Make<TSTheme>(u"VENDITE_BUDGET"_s, u"Vendite e budget"_s);
    FTheme->Facts.Add(sales);
    FTheme->Facts.Add(budget);
    // This takes in every measure made so far, calculated ones and the list price included. A
    // measure created after this step would be missing from the theme.
    for (TSMeasure* measure : FMeasures) FTheme->Measures.Add(measure);
  }

  // Adds one column and binds it to an entity. The cast is unchecked and relies on a dimension
  // table making fields of its own kind. The default key kind serves parent keys and plain
  // attributes alike; the member's own key has to ask for kkPrimary.
  TSDimensionTableField* Field(TSDimensionTable* ATable, const QString& AColumn, TSEntity* AEntity,
                               TSKeyKind AKeyKind = TSKeyKind::kkForeign, TSDimensionTableFieldOptions AOptions = {}) {
    auto* field = static_cast<TSDimensionTableField*>(ATable->AddField());
    field->SetCode(AColumn);
    field->SetEntity(AEntity);
    field->KeyKind = AKeyKind;
    field->Options = AOptions;
    return field;
  }

  void BuildDimensionTables() {
    const TSDimensionTableFieldOptions asDescription{TSDimensionTableFieldOption::dtfoAsDescription};
    TSAttribute* description = FAttributes[u"DESCRIZIONE"_s];
    // Each member table: its key, its description, the key of its parent member, and more.
    const struct {
      const char16_t* Table;
      const char16_t* Dimension;
      const char16_t* KeyColumn;
      const char16_t* DescriptionColumn;
      // Each pair holds a column and the code of the dimension it refers to. Followed from table
      // to table they form the hierarchies: ARTICOLO leads to SOTTOCATEGORIA and on to CATEGORIA,
      // while CLIENTE leads to PROVINCIA and REGIONE, and also to AGENTE and CANALE.
      QList<QPair<const char16_t*, const char16_t*>> Foreign;
    } tables[] = {
        {demo::Categories, u"CATEGORIA", u"COD_CATEGORIA", u"DES_CATEGORIA", {}},
        {demo::Subcategories, u"SOTTOCATEGORIA", u"COD_SOTTOCATEGORIA", u"DES_SOTTOCATEGORIA",
         {{u"COD_CATEGORIA", u"CATEGORIA"}}},
        {demo::Articles, u"ARTICOLO", u"COD_ARTICOLO", u"DES_ARTICOLO", {{u"COD_SOTTOCATEGORIA", u"SOTTOCATEGORIA"}}},
        {demo::Regions, u"REGIONE", u"COD_REGIONE", u"DES_REGIONE", {}},
        {demo::Provinces, u"PROVINCIA", u"COD_PROVINCIA", u"DES_PROVINCIA", {{u"COD_REGIONE", u"REGIONE"}}},
        {demo::Customers, u"CLIENTE", u"COD_CLIENTE", u"RAGIONE_SOCIALE",
         {{u"COD_PROVINCIA", u"PROVINCIA"}, {u"COD_AGENTE", u"AGENTE"}, {u"COD_CANALE", u"CANALE"}}},
        {demo::Agents, u"AGENTE", u"COD_AGENTE", u"DES_AGENTE", {}},
        {demo::Channels, u"CANALE", u"COD_CANALE", u"DES_CANALE", {}},
    };
    for (const auto& definition : tables) {
      TSDimensionTable* table = FCatalog.AddDimensionTable();
      // Code and database name are the same text, so the table constants must match the names the
      // data was written under.
      table->SetCode(Name(definition.Table));
      table->DBMSTableName = Name(definition.Table);
      table->SetDimension(FDimensions[Name(definition.Dimension)]);
      Field(table, Name(definition.KeyColumn), FDimensions[Name(definition.Dimension)], TSKeyKind::kkPrimary);
      // All member tables share the one DESCRIZIONE attribute under different column names; the
      // option marks the column as the member's description.
      Field(table, Name(definition.DescriptionColumn), description, TSKeyKind::kkForeign, asDescription);
      for (const auto& [column, dimension] : definition.Foreign)
        Field(table, Name(column), FDimensions[Name(dimension)]);
      FDimensionTables[Name(definition.Table)] = table;
    }
    // These columns occur in one table each, so they are added after the loop. They also show that
    // a field may carry an attribute or a measure, not just a dimension.
    Field(FDimensionTables[Name(demo::Regions)], u"AREA"_s, FAttributes[u"AREA"_s]);
    Field(FDimensionTables[Name(demo::Customers)], u"TELEFONO"_s, FAttributes[u"TELEFONO"_s]);
    Field(FDimensionTables[Name(demo::Articles)], u"PREZZO_LISTINO"_s, FMeasures[u"PREZZO_LISTINO"_s]);
  }

  void BuildPeriodTables() {
    // Periods that can be told from the month alone, so both tables have them. The week is not
    // among them because it can cross a month's end: the one starting on Monday 31 January 2011
    // runs to 6 February.
    const QStringList coarser = {u"MESE"_s, u"TRIMESTRE"_s, u"SEMESTRE"_s, u"ANNO"_s, u"ANNO_FISCALE"_s};
    for (const auto& [name, period, columns] :
         {std::tuple{Name(demo::Days), u"GIORNO"_s, QStringList{u"GIORNO"_s, u"SETTIMANA"_s} + coarser},
          std::tuple{Name(demo::Months), u"MESE"_s, coarser}}) {
      TSPeriodTable* table = FCatalog.AddPeriodTable();
      table->SetCode(name);
      table->DBMSTableName = name;
      table->SetPeriod(FPeriods[period]);
      for (const QString& column : columns) {
        TSField* field = table->AddField();
        field->SetCode(column);
        // The column name doubles as the period's code, so a name that is not in FPeriods would
        // leave the field without an entity.
        field->SetEntity(FPeriods[column]);
      }
    }
  }

  void BuildMeasureTables() {
    // Makes a measure table from pairs of column and entity. The entity decides what a column is
    // for: a dimension makes it a key, a measure makes it a value to aggregate.
    const auto table = [&](const QString& AName, const QList<QPair<QString, TSEntity*>>& AFields) {
      TSMeasureTable* result = FCatalog.AddMeasureTable();
      result->SetCode(AName);
      result->DBMSTableName = AName;
      for (const auto& [column, entity] : AFields) {
        TSField* field = result->AddField();
        field->SetCode(column);
        field->SetEntity(entity);
      }
      return result;
    };
    // The first name is the database column, the second the entity's code, and they may differ:
    // PREZZO_UNITARIO feeds PREZZO_MEDIO, NUM_DOCUMENTO feeds NUM_DOCUMENTI and RIGA feeds
    // NUM_RIGHE. Calculated measures have no column and do not appear.
    const QList<QPair<QString, TSEntity*>> sales = {
        {u"GIORNO"_s, FDimensions[Name(demo::SalesTimeDimension)]},
        {u"COD_ARTICOLO"_s, FDimensions[u"ARTICOLO"_s]},
        {u"COD_CLIENTE"_s, FDimensions[u"CLIENTE"_s]},
        {u"COD_AGENTE"_s, FDimensions[u"AGENTE"_s]},
        {u"COD_CANALE"_s, FDimensions[u"CANALE"_s]},
        {u"NUM_DOCUMENTO"_s, FMeasures[u"NUM_DOCUMENTI"_s]},
        {u"RIGA"_s, FMeasures[u"NUM_RIGHE"_s]},
        {u"QUANTITA"_s, FMeasures[u"QUANTITA"_s]},
        {u"PREZZO_UNITARIO"_s, FMeasures[u"PREZZO_MEDIO"_s]},
        {u"IMPORTO"_s, FMeasures[u"IMPORTO"_s]},
        {u"COSTO"_s, FMeasures[u"COSTO"_s]},
        {u"SCONTO"_s, FMeasures[u"SCONTO"_s]},
    };
    // The last year's copy is no measure table of its own: it holds 2011 only, and the
    // spanning of the system table points queries on 2011 at it.
    table(Name(demo::Sales), sales);
    // The plan is coarser than the sales: it has no article, customer, agent or channel, so its
    // amounts break down no further than month, subcategory and region.
    table(Name(demo::Budget), {{u"MESE"_s, FDimensions[u"MESE_BUDGET"_s]},
                               {u"COD_SOTTOCATEGORIA"_s, FDimensions[u"SOTTOCATEGORIA"_s]},
                               {u"COD_REGIONE"_s, FDimensions[u"REGIONE"_s]},
                               {u"IMPORTO_BUDGET"_s, FMeasures[u"IMPORTO_BUDGET"_s]},
                               {u"QUANTITA_BUDGET"_s, FMeasures[u"QUANTITA_BUDGET"_s]}});
  }

  void BuildSystemTables() {
    using S = TSSystemObjectKind;
    // The system objects have to exist before the loops below give them captions and table names.
    FDatamart.AcquireSystemObjects();
    // Objects made here, not read, have no captions yet (the count's "Contatore", its unit's
    // "Quantità" and "#,##0"): each language gives its own, as it does to those a read creates.
    for (const TSSystemObjectKind kind : EnumValues<TSSystemObjectKind>())
      for (TSObject* item : FDatamart.Presentation->Localizations)
        static_cast<TSLocalization*>(item)->UpdateSystemObject(kind);
    // SystemObjects is indexed by the ordinal of the kind. The cast is unchecked, so only kinds
    // that stand for a system table may be listed here. The facts, families and hook days set to
    // system table detection depend on these names.
    for (const auto& [kind, table] : {std::pair{S::sokDataRangesSystemTable, demo::DataRanges},
                                      std::pair{S::sokDataUpdatesSystemTable, demo::DataUpdates},
                                      std::pair{S::sokHookDaysSystemTable, demo::HookDays},
                                      std::pair{S::sokTableSetsSystemTable, demo::TableSets}})
      static_cast<TSSystemTable*>(FDatamart.SystemObjects[std::size_t(Ord(kind))])->DBMSTableName = Name(table);
  }

  // The explorer's trees: products, customers and the sales organisation in folders, and a
  // template that opens on the amounts sold by region and category.
  void BuildPresentation() {
    TSPresentation& presentation = *FDatamart.Presentation;
    presentation.AddMeasurementDescription = true;
    // The template is created under the presentation, where BuildUsers later finds it among the
    // Templates to put in the restricted profile.
    auto* byRegion = new TSTemplate(&presentation);
    byRegion->SetCode(u"VENDITE_REGIONE"_s);
    byRegion->SetDescription(u"Vendite per regione e categoria"_s);
    byRegion->Theme = FTheme;
    // The query the template stores is what a new query on it starts from: what its name says.
    TSRequest& request = *AcquireQuery(*byRegion)->Request;
    for (const QString& level : {u"REGIONE"_s, u"CATEGORIA"_s}) request.LevelEntities.Add(FDimensions[level]);
    request.QuantityEntities.Add(FMeasures[u"IMPORTO"_s]);
    // Adds one captioned folder to a layout tree, with its objects in the order of the codes. The
    // generic last parameter lets it serve both the dimension and the measure map. As the map is
    // const, a mistyped code inserts nothing and passes a null pointer on to the folder.
    const auto folder = [&](TSLayoutRoot& ARoot, const QString& ACaption, const QStringList& ACodes,
                            const auto& AObjects) {
      TSLayoutFolder* result = ARoot.AddLayoutFolder();
      result->SetDescription(ACaption);
      for (const QString& code : ACodes) result->AddLayoutObject(AObjects[code]);
    };
    const auto& dimensions = FDimensions;
    folder(*presentation.DimensionsLayoutRoot, u"Prodotti"_s, {u"CATEGORIA"_s, u"SOTTOCATEGORIA"_s, u"ARTICOLO"_s},
           dimensions);
    folder(*presentation.DimensionsLayoutRoot, u"Clienti"_s, {u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s},
           dimensions);
    folder(*presentation.DimensionsLayoutRoot, u"Rete di vendita"_s, {u"AGENTE"_s, u"CANALE"_s}, dimensions);
    const auto& measures = FMeasures;
    folder(*presentation.MeasuresLayoutRoot, u"Vendite"_s,
           {u"IMPORTO"_s, u"QUANTITA"_s, u"SCONTO"_s, u"PREZZO_MEDIO"_s, u"NUM_RIGHE"_s, u"NUM_DOCUMENTI"_s},
           measures);
    folder(*presentation.MeasuresLayoutRoot, u"Redditività"_s, {u"COSTO"_s, u"MARGINE"_s, u"MARGINE_PERC"_s},
           measures);
    folder(*presentation.MeasuresLayoutRoot, u"Budget"_s,
           {u"IMPORTO_BUDGET"_s, u"QUANTITA_BUDGET"_s, u"SCOSTAMENTO"_s}, measures);
    // The check waits until the folders of both trees are in place.
    presentation.CheckLayoutTrees();
  }

  TSDatamart& FDatamart;
  TSLibrary& FLibrary;
  TSCatalog& FCatalog;
  // The maps hold plain pointers by code and own nothing. Setting a code twice would replace the
  // earlier entry, so codes must be unique within each map.
  QMap<QString, TSPeriod*> FPeriods;
  QMap<QString, TSDimension*> FDimensions;
  QMap<QString, TSAttribute*> FAttributes;
  QMap<QString, TSMeasure*> FMeasures;
  QMap<QString, TSDimensionTable*> FDimensionTables;
  // The families are null until BuildMeasures has run, and the theme until BuildFactsAndHookDays
  // has.
  TSFamily* FSalesFamily = nullptr;
  TSFamily* FBudgetFamily = nullptr;
  TSTheme* FTheme = nullptr;
};

// The administrator has every right; the salesman's profile leaves out costs, margins and
// agents.
void BuildUsers(TSDatawarehouse& AWarehouse, TSDatamart& ADatamart,
                const QList<TSRepositoryObject*>& AConfidential) {
  // The demo's passwords never expire and need no change at the first login.
  AWarehouse.UserManager->Options = {};
  // Creates a user with a grant on this datamart and returns the grant, not the user, so that the
  // caller can add the profile code straight away.
  const auto user = [&](const QString& ACode, const QString& ADescription, TSUserKind AKind) {
    auto* result = new TSUser(AWarehouse.UserManager.get());
    result->SetCode(ACode);
    result->SetDescription(ADescription);
    result->Kind = AKind;
    result->Language = AWarehouse.GetDefaultLanguage();
    // Documents may be opened, saved, designed, printed and exported; what each user sees
    // of the data is the grant's matter.
    for (TSPermission permission : EnumValues<TSPermission>()) result->Permissions.Include(permission);
    auto* grant = new TSGrant(result);
    grant->SetDatamart(&ADatamart);
    return grant;
  };
  user(Name(DemoAdminUser), u"Amministratore"_s, TSUserKind::ukAdministrator)
      ->ProfileCodes.Add(GetSystemObjectCode(TSSystemObjectKind::sokFullRightsProfile));

  auto* salesProfile = new TSProfile(ADatamart.Access.get());
  salesProfile->SetCode(u"COMMERCIALE"_s);
  salesProfile->SetName(u"Rete commerciale"_s);
  TSLibrary& library = *ADatamart.Library;
  // Copies a library list into the profile, except for the objects in AConfidential, which are
  // compared by pointer. The rule works by exclusion: a new measure or dimension becomes visible
  // to the restricted user unless the builder also adds it to Confidential.
  const auto allBut = [&](TSRepositoryList& AProfileList, TSRepositoryList& ALibraryList) {
    for (int i = 0; i < ALibraryList.Count(); ++i)
      if (!AConfidential.contains(ALibraryList.Item(i))) AProfileList.Add(ALibraryList.Item(i));
  };
  allBut(salesProfile->Attributes, library.Attributes);
  allBut(salesProfile->Dimensions, library.Dimensions);
  allBut(salesProfile->Measures, library.Measures);
  allBut(salesProfile->Themes, library.Themes);
  allBut(salesProfile->Templates, ADatamart.Presentation->Templates);
  // The grant names its profile by code, so this text must stay equal to the one given to
  // salesProfile above.
  user(Name(DemoRestrictedUser), u"Rete commerciale"_s, TSUserKind::ukUser)->ProfileCodes.Add(u"COMMERCIALE"_s);
}

}  // namespace

// The name has no folder, so this setting does not tie the demo to one place on disk; the file
// itself is written as Data/Demo.db.
void ConfigureDemoSQLite(TSDatabase& ADatabase) {
  ADatabase.DBMSKind = TSDBMSKind::dbSQLite;
  ADatabase.DBMSDriver = TSDBMSDriver::ddNative;
  ADatabase.DatabaseName = u"Demo.db"_s;
}

// Stops at the first failure with the reason in AError, leaving in place what was already written.
// The caller chooses the database through AConfigureDatabase, which must hold a function, since
// calling an empty std::function throws.
bool WriteDemoModel(const QString& ADemoFolder, const std::function<void(TSDatabase&)>& AConfigureDatabase,
                    const QString& AAdminPassword, const QString& ARestrictedPassword, QString& AError) {
  // Existing folders are no error for mkpath, so the model can be written again over an earlier
  // one.
  for (const char* folder : {"/System/Datamarts", "/Data", "/Public"})
    if (!QDir().mkpath(ADemoFolder + QString::fromLatin1(folder))) {
      AError = u"cannot create "_s + ADemoFolder + QString::fromLatin1(folder);
      return false;
    }
  TSDatawarehouse warehouse;
  warehouse.SetCode(u"DEMO"_s);
  warehouse.SetName(u"Demo"_s);
  warehouse.IsDemo = true;
  // The home path is set before anything is saved, and the user store's path further down is taken
  // from the same connection.
  warehouse.Connection->HomePath = QFileInfo(ADemoFolder).absoluteFilePath();
  // BuildUsers gives each user the default language, so it has to be set by then.
  warehouse.SetDefaultLanguage(warehouse.AcquireLanguage(1040));
  auto* datamart = new TSDatamart(&warehouse);
  datamart->SetCode(Name(DemoDatamart));
  datamart->SetDescription(u"Vendite"_s);
  datamart->IsDemo = true;
  datamart->State = TSDatamartState::dsProduction;
  // The localization must exist before the builder runs: BuildSystemTables asks each one for the
  // captions of the system objects, and with none in the list they would get no captions.
  datamart->SetDefaultLocalization(datamart->AcquireLocalization(1040));
  AConfigureDatabase(*datamart->Database);
  TSDemoModelBuilder builder(*datamart);
  builder.Build();
  // This comes after Build because the profile is filled from the finished library and templates,
  // and Confidential is empty until then.
  BuildUsers(warehouse, *datamart, builder.Confidential);
  if (!warehouse.SaveToProductFile(TSProductFileKind::pfkConfiguration)) {
    AError = u"configuration not saved"_s;
    return false;
  }
  if (!datamart->SaveToProductFile(TSProductFileKind::pfkDictionary)) {
    AError = u"dictionary not saved"_s;
    return false;
  }
  const QString storePath = GetUserStorePath(warehouse.Connection->SystemPath());
  // A store from an earlier run would still hold its users and their old passwords, so writing
  // starts without one.
  QFile::remove(storePath);
  TSFileUserStore store(storePath);
  // A fixed change stamp, so that the demo's age never depends on when it was built.
  const QString stamp = u"20111231000000"_s;
  // The chain stops at the first step that fails, so a user's first access is completed only after
  // the user was added. The names are the same constants BuildUsers uses, which keeps the logins
  // in step with the users of the configuration.
  if (store.AddUser(Name(DemoAdminUser), AAdminPassword, stamp) != UserStoreSuccess ||
      store.CompleteFirstAccess(Name(DemoAdminUser)) != UserStoreSuccess ||
      store.AddUser(Name(DemoRestrictedUser), ARestrictedPassword, stamp) != UserStoreSuccess ||
      store.CompleteFirstAccess(Name(DemoRestrictedUser)) != UserStoreSuccess) {
    AError = u"user store not written"_s;
    return false;
  }
  return true;
}
