// A data warehouse written by the program's own writers into a temporary home folder: a
// configuration with one datamart "SALES", its access rules (a profile and a restriction
// besides full rights) and four users, the datamart's dictionary, the
// user store, and the database the datamart runs on (SQLite, or the PostgreSQL test server)
// with its tables, system tables and a spanning copy.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "foundation/dialect.h"
#include "repository/access.h"
#include "repository/catalog.h"
#include "repository/connection.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/dimension.h"
#include "repository/dimensiontable.h"
#include "repository/fact.h"
#include "repository/family.h"
#include "repository/filter.h"
#include "repository/grant.h"
#include "repository/hookday.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/measuretable.h"
#include "repository/period.h"
#include "repository/periodtable.h"
#include "repository/sqlengine.h"
#include "repository/systemtable.h"
#include "repository/user.h"
#include "repository/userstore.h"
#include "repositoryfixture.h"
#include "support/serversettings.h"

namespace ulmaro::test {

using namespace Qt::StringLiterals;

// Where the fixture's datamart keeps its tables.
struct TSWarehouseTarget {
  // Label of the target, which PrintTo streams as it stands.
  const char* Name;
  // Empty when the target can run.
  QString (*Missing)();
  // The database settings; AHome: the data warehouse's home folder.
  void (*Configure)(TSDatabase& ADatabase, const QString& AHome);
};

// Takes the form GoogleTest looks up by argument, so a failing parameterised test shows "SQLite"
// or "PostgreSQL" instead of the bytes of the struct.
inline void PrintTo(const TSWarehouseTarget& ATarget, std::ostream* AStream) { *AStream << ATarget.Name; }

// The lambdas capture nothing, which is what lets them convert to plain function pointers. The
// array lives as long as the program, so a fixture may keep a reference to an entry.
inline const TSWarehouseTarget WarehouseTargets[] = {
    {"SQLite", [] { return QString(); },
     [](TSDatabase& ADatabase, const QString& AHome) {
       ADatabase.DBMSKind = TSDBMSKind::dbSQLite;
       ADatabase.DBMSDriver = TSDBMSDriver::ddNative;
       // The same path under the home folder at which the fixture's constructor creates the empty
       // file; the two must change together.
       ADatabase.DatabaseName = AHome + QStringLiteral("/Data/sales.db");
     }},
    {"PostgreSQL", [] { return servers::MissingServer("ULMARO_PG"); },
     [](TSDatabase& ADatabase, const QString&) { servers::PostgreSQLSettings(ADatabase); }},
};

// Write stores these in the user store, and tests can log in with the same constants. Guest has no
// constant of its own and shares Mario's.
inline const QString AdminPassword = QStringLiteral("Adm1n-Passw0rd!");
inline const QString MarioPassword = QStringLiteral("Mari0-Passw0rd!");
inline const QString LucaPassword = QStringLiteral("Luc4-Passw0rd!");

// The writer. Table names carry the process id, so that runs sharing a server never meet.
class TSWarehouseFixture {
 public:
  // The target is held by reference and must outlive the fixture. For process 4711 the suffix is
  // "_4711". Folder is a member, so it already exists when the body asks for its path.
  explicit TSWarehouseFixture(const TSWarehouseTarget& ATarget)
      : Target(ATarget), Suffix(u'_' + QString::number(QCoreApplication::applicationPid())) {
    Home = Folder.path() + QStringLiteral("/home");
    for (const char* sub : {"/System/Datamarts", "/Data", "/Public"}) QDir().mkpath(Home + QString::fromLatin1(sub));
    // An empty file is an empty SQLite database.
    if (QFile file(Home + QStringLiteral("/Data/sales.db")); !file.exists()) file.open(QIODevice::WriteOnly);
  }
  // The body of a destructor runs before the members are destroyed, so Folder and a SQLite file in
  // it are still there while the tables are dropped. On a server the tables would otherwise
  // outlive the temporary folder.
  ~TSWarehouseFixture() { DropTables(); }

  // Gives the bare name, so "SALES" becomes "SALES_4711" in process 4711. Callers quote it when it
  // goes into SQL as an identifier, and pass it through the string formatter when it is stored as
  // a value.
  QString Table(const QString& AName) const { return AName + Suffix; }

  // Writes everything; false (with the reason in Error) when a step failed.
  bool Write() {
    // Lives only for this call: what the tests get is the files and tables written from it, not
    // these objects.
    TSDatawarehouse writer;
    writer.SetCode(QStringLiteral("DW"));
    writer.SetName(QStringLiteral("Magazzino dati"));
    writer.Connection->HomePath = Home;
    writer.SetDefaultLanguage(writer.AcquireLanguage(1040));
    auto* datamart = new TSDatamart(&writer);
    datamart->SetCode(QStringLiteral("SALES"));
    datamart->SetDescription(QStringLiteral("Vendite"));
    datamart->State = TSDatamartState::dsProduction;
    datamart->SetDefaultLocalization(datamart->AcquireLocalization(1040));
    // Must come before CreateTables, which reads the DBMS kind from this object and keeps it for
    // all later quoting.
    Target.Configure(*datamart->Database, Home);
    // CreateTables has already filled Error through Fail or Exec, so the reason is not set again
    // here.
    if (!CreateTables(*datamart)) return false;
    // Needs the kind set by CreateTables for its SQL text, and must precede BuildUsers, which
    // finds the measure AMOUNT and the dimension CUSTOMER by code.
    BuildModel(*datamart);
    BuildUsers(writer, *datamart);
    // The configuration holds what the administration tool writes: the datamart's identity,
    // database, SQL settings and access rules, and the users.
    if (!writer.SaveToProductFile(TSProductFileKind::pfkConfiguration)) return Fail("configuration not saved");
    if (!datamart->SaveToProductFile(TSProductFileKind::pfkDictionary)) return Fail("dictionary not saved");
    TSFileUserStore store(GetUserStorePath(writer.Connection->SystemPath()));
    // Set before the first AddUser, so that hashing four passwords costs each test as little time
    // as possible.
    store.HashCost = MinimumPasswordHashCost();
    // Zero means success, and the chain stops at the first user refused. The codes must match
    // those given in BuildUsers, since the configuration and the store describe the same four
    // people.
    if (store.AddUser(QStringLiteral("Admin"), AdminPassword, QString()) != 0 ||
        store.AddUser(QStringLiteral("Mario"), MarioPassword, QString()) != 0 ||
        store.AddUser(QStringLiteral("Guest"), MarioPassword, QString()) != 0 ||
        store.AddUser(QStringLiteral("Luca"), LucaPassword, QString()) != 0)
      return Fail("user store not written");
    return true;
  }

  // A connection file for the home folder, in AFolder.
  bool WriteConnectionFile(const QString& AFolder, const QString& AFileName) {
    // Depends on Home alone, not on what Write has done. Code, name and home path repeat those
    // Write gives to the data warehouse.
    TSConnection connection;
    connection.SetCode(QStringLiteral("DW"));
    connection.SetName(QStringLiteral("Magazzino dati"));
    connection.HomePath = Home;
    return connection.SaveToProductFile(TSProductFileKind::pfkConnection, AFolder + u'/' + AFileName);
  }

  const TSWarehouseTarget& Target;
  QString Suffix;
  QTemporaryDir Folder;
  QString Home;
  // Set by Fail and Exec and not cleared by Write, so it is meaningful only after a false result.
  QString Error;

 private:
  // Returns false in every case, so that a caller can record the reason and leave in one
  // statement.
  bool Fail(const char* AWhat) {
    Error = QString::fromLatin1(AWhat);
    return false;
  }

  // Follows FKind, so it quotes in SQLite's way until CreateTables has taken over the target's
  // kind.
  QString Quote(const QString& AName) const { return QuoteDBMSName(FKind, AName); }

  // Error receives the whole command followed by the engine's message, which shows which of the
  // many similar inserts failed.
  bool Exec(TSDatabaseEngine& AEngine, const QString& ACommand) {
    if (AEngine.ExecCommand(ACommand)) return true;
    Error = ACommand + QStringLiteral(": ") + AEngine.ErrorMessage;
    return false;
  }

  // The result is a finished SQL literal for the target's DBMS and goes into a value list without
  // further quoting.
  QString Date(int AYear, int AMonth, int ADay) const { return FormatDBMSDate(FKind, EncodeDate(AYear, AMonth, ADay)); }

  bool CreateTables(TSDatamart& ADatamart) {
    // First of all, because Quote, Date and the column types below depend on it.
    FKind = ADatamart.Database->DBMSKind;
    // The writer's own database object: the datamart's opens again in the tests.
    TSDatabase database;
    Target.Configure(database, Home);
    if (!database.Open()) return Fail("database not opened");
    TSDatabaseEngine& engine = *database.DatabaseEngine();
    // Types are asked for by kind and version, so one description of the tables serves both
    // targets. Text columns hold 40 characters.
    const QString text = GetDBMSColumnType(FKind, database.DBMSVersion, TSDataType::dtWideVarChar, 40);
    const QString date = GetDBMSColumnType(FKind, database.DBMSVersion, TSDataType::dtDateTime, 0);
    const QString number = GetDBMSColumnType(FKind, database.DBMSVersion, TSDataType::dtDouble, 0);
    const QString integer = GetDBMSColumnType(FKind, database.DBMSVersion, TSDataType::dtInteger, 0);
    // The name is noted before the command runs, so the destructor also tries tables whose
    // creation failed. Dropping first clears what an earlier run may have left on the server under
    // a process id that has come round again.
    const auto create = [&](const QString& AName, const QString& AColumns) {
      FCreated << Table(AName);
      return Exec(engine, QStringLiteral("DROP TABLE IF EXISTS ") + Quote(Table(AName))) &&
             Exec(engine, QStringLiteral("CREATE TABLE ") + Quote(Table(AName)) + QStringLiteral(" (") + AColumns + u')');
    };
    // Values are ready SQL text in the order of the table's columns, as no column list is given:
    // numbers as they are, strings through s, dates through Date.
    const auto insert = [&](const QString& AName, const QStringList& AValues) {
      return Exec(engine, QStringLiteral("INSERT INTO ") + Quote(Table(AName)) + QStringLiteral(" VALUES (") +
                              AValues.join(QStringLiteral(", ")) + u')');
    };
    const auto s = [](const QString& AText) { return FormatDBMSString(AText); };
    // Every column name is quoted, so that each DBMS keeps it as the catalogue spells it.
    const auto columns = [&](std::initializer_list<std::pair<const char*, QString>> AColumns) {
      // Joins name and type pairs into the body of CREATE TABLE, such as a quoted DAY_ID, a blank
      // and the date type, with commas between the pairs.
      QStringList definitions;
      for (const auto& [column, type] : AColumns) definitions << Quote(QString::fromLatin1(column)) + u' ' + type;
      return definitions.join(u", "_s);
    };
    // The chain stops at the first failure. SALES_2011 has the same three columns as SALES but
    // gets no rows, so a query sent to the spanning copy can be told from one that reads the full
    // table.
    bool ok = create(u"CUSTOMERS"_s, columns({{"CUSTOMER_ID", integer}, {"NAME", text}, {"ORDER_DAY", date},
                                              {"SHIP_DAY", date}, {"CREDIT", number}})) &&
              insert(u"CUSTOMERS"_s, {u"1"_s, s(u"Rossi"_s), Date(2011, 3, 1), Date(2011, 3, 4), u"100"_s}) &&
              create(u"DAYS"_s, columns({{"DAY_ID", date}})) &&
              create(u"SALES"_s, columns({{"CUSTOMER_ID", integer}, {"DAY_ID", date}, {"AMOUNT", number}})) &&
              create(u"SALES_2011"_s, columns({{"CUSTOMER_ID", integer}, {"DAY_ID", date}, {"AMOUNT", number}})) &&
              create(u"ENV_UPDATES"_s, columns({{"DAT_UPDATE", date}, {"COD_FAMILY", text}})) &&
              create(u"ENV_HOOKDAYS"_s, columns({{"COD_HOOKDAY", text}, {"DAT_HOOKDAY", date}})) &&
              create(u"ENV_TABLESETS"_s, columns({{"COD_DIMENSION", text}, {"COD_FULL_TABLE", text},
                                                 {"COD_SPAN_TABLE", text}, {"DAT_BEGIN", date}, {"DAT_END", date}}));
    // Together the two loops write 40 days: all 31 of December 2011 and the 15th of January to
    // September 2010. The latest is 31 December 2011, which the MAX queries in BuildModel return.
    // Testing ok in the condition ends a loop at the first failed insert.
    for (int day = 1; ok && day <= 31; ++day) ok = insert(QStringLiteral("DAYS"), {Date(2011, 12, day)});
    for (int month = 1; ok && month <= 9; ++month) ok = insert(QStringLiteral("DAYS"), {Date(2010, month, 15)});
    // The only sale: customer 1, 1 December 2011, amount 10.5.
    ok = ok && insert(QStringLiteral("SALES"), {u"1"_s, Date(2011, 12, 1), u"10.5"_s});
    // Load times: a code with trailing blanks still names its family.
    ok = ok && insert(QStringLiteral("ENV_UPDATES"), {Date(2011, 12, 31), s(u"SALES   "_s)});
    // Hook days: a code in another letter case names none.
    ok = ok && insert(QStringLiteral("ENV_HOOKDAYS"), {s(u"LOADED"_s), Date(2011, 12, 30)}) &&
         insert(QStringLiteral("ENV_HOOKDAYS"), {s(u"loaded"_s), Date(2001, 1, 1)}) &&
         insert(QStringLiteral("ENV_HOOKDAYS"), {s(u"CLOSED"_s), Date(2011, 6, 30)});
    // Spannings: one good row; an empty name, an end before the begin, a table the database
    // does not have and a name that tries to leave its quotes are passed over.
    const QString full = s(Table(QStringLiteral("SALES")));
    // Columns are dimension, full table, spanning table, begin and end. Table names are stored as
    // string values with the process suffix, so they match the real tables, not the catalogue
    // codes.
    ok = ok &&
         insert(QStringLiteral("ENV_TABLESETS"),
                {s(u"DAYDIM"_s), full, s(Table(u"SALES_2011"_s)), Date(2011, 1, 1), Date(2011, 12, 31)}) &&
         insert(QStringLiteral("ENV_TABLESETS"), {s(u"DAYDIM"_s), full, s(QString()), Date(2011, 1, 1), Date(2011, 12, 31)}) &&
         insert(QStringLiteral("ENV_TABLESETS"),
                {s(u"DAYDIM"_s), full, s(Table(u"SALES_2011"_s)), Date(2011, 12, 31), Date(2011, 1, 1)}) &&
         insert(QStringLiteral("ENV_TABLESETS"),
                {s(u"DAYDIM"_s), full, s(Table(u"MISSING"_s)), Date(2011, 1, 1), Date(2011, 3, 31)}) &&
         insert(QStringLiteral("ENV_TABLESETS"),
                {s(u"DAYDIM"_s), full, s(Table(u"SALES_2011"_s) + u"\"; DROP TABLE x; --"_s), Date(2011, 1, 1),
                 Date(2011, 1, 31)});
    // Reached after a failed insert too, since the steps above only clear ok instead of returning.
    database.Close();
    return ok;
  }

  // Opens a connection of its own, as CreateTables closed the one it used. With nothing created it
  // returns without touching the database. Results of single drops are ignored, because a noted
  // table may not exist. The names in FCreated already carry the suffix and must not pass through
  // Table again.
  void DropTables() {
    if (FCreated.isEmpty()) return;
    TSDatabase database;
    Target.Configure(database, Home);
    if (!database.Open()) return;
    for (const QString& name : FCreated) database.DatabaseEngine()->ExecCommand(QStringLiteral("DROP TABLE ") + Quote(name));
    database.Close();
  }

  template <class T>
  static T* Make(TSLibrary& ALibrary, const QString& ACode) {
    // Nothing adds the object to the library afterwards, yet BuildUsers finds such objects in the
    // library's lists: handing the library to the constructor is what enters them. Callers only
    // borrow the pointer.
    auto* object = new T(&ALibrary);
    object->SetCode(ACode);
    return object;
  }

  static TSField* AddField(TSTable* ATable, const QString& AColumn, TSEntity* AEntity) {
    // The table creates the field, so its real type depends on the table; a caller needing members
    // of a derived field has to cast the result.
    TSField* field = ATable->AddField();
    field->SetCode(AColumn);
    field->SetEntity(AEntity);
    return field;
  }

  void BuildModel(TSDatamart& ADatamart) {
    TSLibrary& library = *ADatamart.Library;
    TSCatalog& catalog = *ADatamart.Catalog;
    // Both day dimensions below share this period; only DAYDIM is marked temporal, and it is also
    // the fact's time dimension.
    auto* day = Make<TSPeriod>(library, QStringLiteral("DAY"));
    day->PeriodScale = TSPeriodScale::psDay;
    day->SetDataType(TSDataType::dtDate);
    auto* name = Make<TSAttribute>(library, QStringLiteral("NAME"));
    name->SetDataType(TSDataType::dtWideVarChar);
    auto* customer = Make<TSDimension>(library, QStringLiteral("CUSTOMER"));
    customer->SetDataType(TSDataType::dtInteger);
    customer->States.Include(TSObjectState::osDataTyped);
    auto* orderDay = Make<TSDimension>(library, QStringLiteral("DAYDIM"));
    orderDay->SetPeriod(day);
    orderDay->SetTemporal(true);
    auto* shipDay = Make<TSDimension>(library, QStringLiteral("SHIPDAY"));
    shipDay->SetPeriod(day);
    auto* credit = Make<TSMeasure>(library, QStringLiteral("CREDIT"));
    // This kind belongs to a measure held in a dimension table: CREDIT is a column of CUSTOMERS,
    // unlike AMOUNT, which sits in the measure table SALES.
    credit->SetKind(TSMeasureKind::mkDimension);
    auto* sales = Make<TSFamily>(library, QStringLiteral("SALES"));
    sales->DataUpdateKind = TSDataUpdateKind::dukBatch;
    // SALES gets its load time from ENV_UPDATES, while BUDGET below gets it from a query, so both
    // ways of detection are covered.
    sales->DataUpdateDetectionKind = TSDataUpdateDetectionKind::dudkSystemTable;
    auto* budget = Make<TSFamily>(library, QStringLiteral("BUDGET"));
    budget->DataUpdateKind = TSDataUpdateKind::dukBatch;
    budget->DataUpdateDetectionKind = TSDataUpdateDetectionKind::dudkSQLCommand;
    // Built with the same quoting and suffix as the CREATE TABLE commands. With the days inserted
    // above it yields 31 December 2011.
    budget->AcquireDataUpdateSQLQuery()->SQLCommand =
        u"SELECT MAX("_s + Quote(u"DAY_ID"_s) + u") FROM "_s + Quote(Table(QStringLiteral("DAYS")));
    auto* amount = Make<TSMeasure>(library, QStringLiteral("AMOUNT"));
    amount->Family = sales;
    // LOADED reads 30 December 2011 from the system table and LASTDAY computes 31 December from
    // DAYS. The one-day difference tells which way a date was found.
    auto* loaded = Make<TSHookDay>(library, QStringLiteral("LOADED"));
    loaded->DateDetectionKind = TSDateDetectionKind::dtkSystemTable;
    auto* lastDay = Make<TSHookDay>(library, QStringLiteral("LASTDAY"));
    lastDay->DateDetectionKind = TSDateDetectionKind::dtkSQLCommand;
    lastDay->AcquireDateSQLQuery()->SQLCommand =
        u"SELECT MAX("_s + Quote(u"DAY_ID"_s) + u") FROM "_s + Quote(Table(QStringLiteral("DAYS")));
    auto* fact = Make<TSFact>(library, QStringLiteral("SALES_BY_DAY"));
    fact->Family = sales;
    fact->TimeDimension = orderDay;

    TSDimensionTable* customers = catalog.AddDimensionTable();
    // The code stays the same in every run, while DBMSTableName carries the process suffix; tests
    // can look tables up by code.
    customers->SetCode(QStringLiteral("CUSTOMERS"));
    customers->DBMSTableName = Table(QStringLiteral("CUSTOMERS"));
    customers->SetDimension(customer);
    // The cast holds because the field comes from a dimension table. The key exists in the
    // catalogue only: the SQL table is created without one.
    static_cast<TSDimensionTableField*>(AddField(customers, QStringLiteral("CUSTOMER_ID"), customer))->KeyKind =
        TSKeyKind::kkPrimary;
    AddField(customers, QStringLiteral("NAME"), name);
    AddField(customers, QStringLiteral("ORDER_DAY"), orderDay);
    AddField(customers, QStringLiteral("SHIP_DAY"), shipDay);
    AddField(customers, QStringLiteral("CREDIT"), credit);

    TSPeriodTable* days = catalog.AddPeriodTable();
    days->SetCode(QStringLiteral("DAYS"));
    days->DBMSTableName = Table(QStringLiteral("DAYS"));
    days->SetPeriod(day);
    AddField(days, QStringLiteral("DAY_ID"), day);

    // Its key columns refer to the same dimension objects as the fields of CUSTOMERS, which links
    // the two tables. SALES_2011 is deliberately not in the catalogue and is known only through
    // ENV_TABLESETS.
    TSMeasureTable* salesTable = catalog.AddMeasureTable();
    salesTable->SetCode(QStringLiteral("SALES"));
    salesTable->DBMSTableName = Table(QStringLiteral("SALES"));
    AddField(salesTable, QStringLiteral("CUSTOMER_ID"), customer);
    AddField(salesTable, QStringLiteral("DAY_ID"), orderDay);
    AddField(salesTable, QStringLiteral("AMOUNT"), amount);

    using S = TSSystemObjectKind;
    // Has to come before the loop, which indexes SystemObjects by the ordinal of the kind and uses
    // the entries without a null check.
    ADatamart.AcquireSystemObjects();
    for (const auto& [kind, table] : {std::pair{S::sokDataUpdatesSystemTable, u"ENV_UPDATES"_s},
                                      std::pair{S::sokHookDaysSystemTable, u"ENV_HOOKDAYS"_s},
                                      std::pair{S::sokTableSetsSystemTable, u"ENV_TABLESETS"_s}})
      static_cast<TSSystemTable*>(ADatamart.SystemObjects[std::size_t(Ord(kind))])->DBMSTableName = Table(table);
  }

  void BuildUsers(TSDatawarehouse& AWriter, TSDatamart& ADatamart) {
    // The store's users are at their first access: no forced change, no expiry.
    AWriter.UserManager->Options = {};
    const QString fullRights = GetSystemObjectCode(TSSystemObjectKind::sokFullRightsProfile);
    // The grant names its profile by code, not by pointer. Without AGrant the user starts with no
    // rights, and the caller adds a grant itself.
    const auto user = [&](const QString& ACode, TSUserKind AKind, bool AGrant) {
      auto* result = new TSUser(AWriter.UserManager.get());
      result->SetCode(ACode);
      result->Kind = AKind;
      result->Language = AWriter.GetDefaultLanguage();
      if (AGrant) {
        auto* grant = new TSGrant(result);
        grant->SetDatamart(&ADatamart);
        grant->ProfileCodes.Add(fullRights);
      }
      return result;
    };
    user(QStringLiteral("Admin"), TSUserKind::ukAdministrator, true);
    user(QStringLiteral("Mario"), TSUserKind::ukUser, true);
    user(QStringLiteral("Guest"), TSUserKind::ukReader, true);
    // Luca sees the amounts of customer 1 only: a profile of one measure and one dimension,
    // and a restriction to one member.
    TSLibrary& library = *ADatamart.Library;
    auto* profile = new TSProfile(ADatamart.Access.get());
    profile->SetCode(QStringLiteral("SELLERS"));
    // Relies on BuildModel having run: the objects are looked up by code and the result is not
    // checked.
    profile->Measures.Add(library.Measures.FindByCode(QStringLiteral("AMOUNT")));
    profile->Dimensions.Add(library.Dimensions.FindByCode(QStringLiteral("CUSTOMER")));
    profile->Attributes.States().Include(TSListState::lsAllAssigned);
    auto* restriction = new TSRestriction(ADatamart.Access.get());
    restriction->SetCode(QStringLiteral("ROSSI"));
    // The lookup returns a more general type; the cast holds because BuildModel made CUSTOMER as a
    // TSDimension.
    restriction->Dimension = static_cast<TSDimension*>(library.Dimensions.FindByCode(QStringLiteral("CUSTOMER")));
    // Keep it after the dimension is set and before Filter is used below.
    restriction->UpdateFilter();
    TSDataRecord member;
    // One integer, as CUSTOMER is of integer type. The value 1 is the CUSTOMER_ID of Rossi and of
    // the single sale.
    member.AddInteger(1);
    restriction->Filter->ValueTable->DataTable->ImportDataRecord(member);
    // Passing false leaves out the full rights, so the grant built below, with its profile and
    // restriction, is the only one Luca has.
    TSUser* luca = user(QStringLiteral("Luca"), TSUserKind::ukUser, false);
    auto* grant = new TSGrant(luca);
    grant->SetDatamart(&ADatamart);
    grant->ProfileCodes.Add(QStringLiteral("SELLERS"));
    grant->RestrictionCodes.Add(QStringLiteral("ROSSI"));
  }

  // Provisional until CreateTables copies the target's kind; DropTables still quotes with it at
  // the end.
  TSDBMSKind FKind = TSDBMSKind::dbSQLite;
  // Suffixed names in order of creation, each noted before its table is made.
  QStringList FCreated;
};

}  // namespace ulmaro::test
