// The dialect table and the SQL writing routines that read it.
#include "foundation/dialect.h"

#include <array>
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using G = TSGroupDerivedUnion;
using Q = TSQuoteStyle;
using T = TSTextYearShift;

// An empty text, not a null pointer. For fields that are tested for null, such as
// YearShiftDateTime, BinaryText, LongTextColumn or a ColumnTypesV200 entry, null means "fall back
// to the general form", while kNone there would count as a real form and yield an empty result.
constexpr const char16_t* kNone = u"";

// "every other kind" of the literal table.
constexpr const char16_t* kIsoDate = u"yyyy-mm-dd";
// Minutes are written nn because FormatDateTimeMask reads m as the month wherever it stands. Text
// in double quotes is copied without the quotes, so the result looks like 2024-03-05 07:08:09.
constexpr const char16_t* kIsoDateTime = u"yyyy-mm-dd hh\":\"nn\":\"ss";

// {F} marks the place of the field expression and is filled by FillTemplate. DATEADD turns 29
// February into 28 February of the next year.
constexpr const char16_t* kSQLServerFamilyShift = u"DATEADD(YEAR,1,{F})";
// The outer CONVERT to SQL_DATE cuts off the time of day. Rows that use this form leave
// YearShiftDateTime null, so their datetime periods are shifted to plain dates as well.
constexpr const char16_t* kOdbcTimestampShift = u"CONVERT(TIMESTAMPADD(SQL_TSI_YEAR,1,{F}),SQL_DATE)";

// Returns one column, so a row that uses it must also set CatalogTableNameOnly. It holds no {C},
// so a schema list passed to GetDBMSCatalogSelect has no effect on it. DISTINCT is needed because
// a relation can carry several grants for the same user.
constexpr const char16_t* kFirebirdCatalog =
    u"SELECT DISTINCT A.RDB$RELATION_NAME FROM RDB$USER_PRIVILEGES A, RDB$RELATIONS B WHERE "
    u"A.RDB$RELATION_NAME = B.RDB$RELATION_NAME AND B.RDB$SYSTEM_FLAG = 0 AND A.RDB$USER = USER AND "
    u"A.RDB$PRIVILEGE = 'S' ORDER BY 1";
// {C} stands directly before the type test, so the condition put there must be empty or end in
// "and ".
constexpr const char16_t* kSQLServerCatalog =
    u"select convert(sysname,user_name(o.uid)), convert(sysname,o.name) from sysobjects o where "
    u"{C}(o.type in ('U','V','SN')) order by 1,2";

// SQL Server family text-period shift, by mask length 4, 6, 8.
constexpr const char16_t* kSQLServerFamilyTextShift[3] = {
    u"CONVERT(CHAR(4),DATEADD(YEAR,1,CONVERT(DATETIME,{F}+'0101',112)),112)",
    u"CONVERT(CHAR(6),DATEADD(YEAR,1,CONVERT(DATETIME,{F}+'01',112)),112)",
    u"CONVERT(CHAR(8),DATEADD(YEAR,1,CONVERT(DATETIME,{F},112)),112)"};

// Unlike the other rows this one is spelled out in full instead of starting from PlainKind, so a
// new default in PlainKind does not reach it. Sybase and SQL Anywhere borrow just the year shift
// templates.
constexpr TSDBMSDialect SQLServerFamily(TSDBMSKind AKind) {
  // Designated initializers must keep the order in which the struct declares its fields. DateOf
  // relies on a DATETIME cast to FLOAT having the day number before the point and the time after
  // it: 45000.75 is floored to 45000, midnight of the same day. The date masks give the yyyymmdd
  // and "T" forms, which SQL Server reads the same way under every language and DATEFORMAT
  // setting.
  return {.Kind = AKind, .OpenQuote = u"[", .CloseQuote = u"]", .MaxVarCharLength = 8000,
          .BareAlias = false, .TrueLiteral = u"1", .FalseLiteral = u"0",
          .DateOf = u"CAST(FLOOR(CAST({F} AS FLOAT)) AS DATETIME)", .CountDistinct = true,
          .CountDistinctAsCount = false, .DerivedTables = true, .GroupDerivedUnion = G::Always,
          .QuoteStyle = Q::EachPart,
          .ColumnTypes = {u"BIT", u"CHAR", u"DATETIME", u"DATETIME", u"FLOAT", u"INT", u"VARCHAR",
                          u"SMALLINT", u"VARCHAR", u"NCHAR", u"NVARCHAR"},
          .ColumnTypesV200 = {nullptr, nullptr, u"DATE"}, .DefaultLongVarCharLength = 4096,
          .DatePrefix = u"'", .DateMask = u"yyyymmdd", .DateSuffix = u"'",
          .DateTimePrefix = u"'", .DateTimeMask = u"yyyy-mm-dd\"T\"hh\":\"nn\":\"ss", .DateTimeSuffix = u"'",
          .YearShiftDate = kSQLServerFamilyShift, .YearShiftDateTime = nullptr,
          .YearShiftTextKind = T::ByMaskLength,
          .YearShiftText = {kSQLServerFamilyTextShift[0], kSQLServerFamilyTextShift[1],
                            kSQLServerFamilyTextShift[2]},
          .CreateTempTable = {u"CREATE TABLE", u"CREATE TABLE"}, .TempTableSuffix = {kNone, kNone},
          .TempTableHashPrefix = true, .CatalogSelect = kSQLServerCatalog,
          .CatalogSchemaCondition = u"convert(sysname,user_name(o.uid)) in ({S}) and ",
          .CatalogNoSchemaCondition = kNone, .CatalogTableNameOnly = false, .MandatoryInitCommand = kNone,
          .OptionalInitCommand = {kNone, kNone}};
}

// A kind without quotes, with "AS " aliases, TRUE/FALSE, ISO literals, derived
// tables, COUNT(DISTINCT) and a plain CREATE TABLE: what most rows share.
constexpr TSDBMSDialect PlainKind(TSDBMSKind AKind) {
  // ColumnTypes starts out as null pointers, so a row that does not call SetTypes gets empty type
  // names from GetDBMSColumnType. Fields not named here, such as BinaryText and LongTextColumn,
  // keep the defaults of the struct.
  return {.Kind = AKind, .OpenQuote = kNone, .CloseQuote = kNone, .MaxVarCharLength = 0,
          .BareAlias = false, .TrueLiteral = u"TRUE", .FalseLiteral = u"FALSE",
          .DateOf = u"CAST({F} AS DATE)", .CountDistinct = true, .CountDistinctAsCount = false,
          .DerivedTables = true, .GroupDerivedUnion = G::Always, .QuoteStyle = Q::None,
          .ColumnTypes = {}, .ColumnTypesV200 = {}, .DefaultLongVarCharLength = 0,
          .DatePrefix = u"'", .DateMask = kIsoDate, .DateSuffix = u"'",
          .DateTimePrefix = u"'", .DateTimeMask = kIsoDateTime, .DateTimeSuffix = u"'",
          .YearShiftDate = kNone, .YearShiftDateTime = nullptr, .YearShiftTextKind = T::None,
          .YearShiftText = {kNone, kNone, kNone},
          .CreateTempTable = {u"CREATE TABLE", u"CREATE TABLE"}, .TempTableSuffix = {kNone, kNone},
          .TempTableHashPrefix = false, .CatalogSelect = kNone, .CatalogSchemaCondition = kNone,
          .CatalogNoSchemaCondition = kNone, .CatalogTableNameOnly = false, .MandatoryInitCommand = kNone,
          .OptionalInitCommand = {kNone, kNone}};
}

// The names must stand in the ordinal order of TSDataType, because GetDBMSColumnType uses the
// ordinal as the index. Too many names fail to compile, but too few leave null entries at the end
// without an error.
#define TYPES(...) std::array<const char16_t*, 11>{__VA_ARGS__}

// Takes the dialect by value, lets the function change that copy and returns it. This way a row
// can be written as one expression inside the array: the shared defaults first, then the
// differences.
template <typename F>
constexpr TSDBMSDialect With(TSDBMSDialect d, F f) {
  f(d);
  return d;
}

// Replaces all 11 entries at once. ColumnTypesV200 is not touched and is set separately where a
// newer server has a better type.
constexpr void SetTypes(TSDBMSDialect& d, std::array<const char16_t*, 11> t) {
  for (int i = 0; i < 11; ++i) d.ColumnTypes[i] = t[i];
}

// DBMSDialect picks a row by the ordinal of its kind, so the rows must follow the order of
// TSDBMSKind exactly; the Kind field is not checked against the position. A new kind needs its row
// at the matching place, a larger array size and a new entry in the captions of
// GetDBMSKindCaption. With fewer rows than the size, the last ones would be filled with default
// values.
const std::array<TSDBMSDialect, 19> kDialects = {
    With(PlainKind(TSDBMSKind::dbAccess), [](TSDBMSDialect& d) {
      d.OpenQuote = u"[";
      d.CloseQuote = u"]";
      d.MaxVarCharLength = 255;
      d.DateOf = u"DATEVALUE({F})";
      // The two settings work together: DBMSSupportsCountDistinct answers false, and
      // FormatDBMSFunction writes a plain COUNT(x) for a distinct count. That COUNT includes
      // repeated values, so a caller has to ask first.
      d.CountDistinct = false;
      d.CountDistinctAsCount = true;
      d.GroupDerivedUnion = G::WithoutTotals;
      // The whole name goes into one pair of brackets, dots included: a.b becomes [a.b], not
      // [a].[b].
      d.QuoteStyle = Q::Whole;
      SetTypes(d, TYPES(u"BIT", u"CHAR", u"DATETIME", u"DATETIME", u"DOUBLE", u"LONG", u"LONGTEXT",
                        u"SHORT", u"VARCHAR", u"CHAR", u"VARCHAR"));
      // Prefix, formatted mask and suffix are joined without separators, giving
      // CDATE('2024-03-05').
      d.DatePrefix = u"CDATE('";
      d.DateSuffix = u"')";
      d.DateTimePrefix = u"CDATE('";
      d.DateTimeSuffix = u"')";
      d.YearShiftDate = u"DATEADD('YYYY',1,{F})";
    }),
    With(PlainKind(TSDBMSKind::dbAdvantage), [](TSDBMSDialect& d) {
      d.MaxVarCharLength = 65530;
      d.DateOf = u"CONVERT({F},SQL_DATE)";
      SetTypes(d, TYPES(u"LOGICAL", u"CHAR", u"DATE", u"TIMESTAMP", u"DOUBLE", u"INTEGER", u"CHAR",
                        u"SHORT", u"CHAR", u"NCHAR", u"NVARCHAR"));
      d.YearShiftDate = kOdbcTimestampShift;
      d.YearShiftTextKind = T::Template;
      // T::Template reads slot 0 and no other. This form has no {M}, so the data mask of a text
      // period makes no difference here.
      d.YearShiftText[0] = kOdbcTimestampShift;
      // The flag is just stored in the row. GetDBMSCreateTempTable does not act on it and returns
      // the same CREATE TABLE as for a permanent table, so the code that names the table has to
      // read it.
      d.TempTableHashPrefix = true;
    }),
    With(PlainKind(TSDBMSKind::dbCtreeACE), [](TSDBMSDialect& d) {
      d.MaxVarCharLength = 8192;
      d.DateOf = u"CONVERT('DATE',{F})";
      d.CountDistinctAsCount = true;
      d.DerivedTables = false;
      // This style adds no quote characters; QuoteDBMSName just returns the name in lower case.
      d.QuoteStyle = Q::LowerCase;
      SetTypes(d, TYPES(u"BIT", u"CHAR", u"DATE", u"TIMESTAMP", u"DOUBLE PRECISION", u"INTEGER",
                        u"VARCHAR", u"SMALLINT", u"VARCHAR", u"NCHAR", u"NVARCHAR"));
      d.TempTableSuffix[0] = d.TempTableSuffix[1] = u"STORAGE_ATTRIBUTES 'PREIMG'";
    }),
    With(PlainKind(TSDBMSKind::dbDB2), [](TSDBMSDialect& d) {
      d.MaxVarCharLength = 32767;
      d.DateOf = u"DATE({F})";
      SetTypes(d, TYPES(u"INTEGER", u"CHAR", u"DATE", u"TIMESTAMP", u"DOUBLE", u"INTEGER", u"VARCHAR",
                        u"SMALLINT", u"VARCHAR", u"CHAR", u"VARCHAR"));
      d.DefaultLongVarCharLength = 4096;
      d.YearShiftDate = u"{F}+1 YEARS";
      d.TempTableSuffix[0] = d.TempTableSuffix[1] = u"NOT LOGGED INITIALLY";
      // {C} is followed directly by "AND (", so both conditions below must be complete tests that
      // end in a blank. A table is listed if the user holds a select right on it, or if the user
      // may create tables in the database.
      d.CatalogSelect =
          u"SELECT TABSCHEMA, TABNAME FROM SYSCAT.TABLES A WHERE {C}AND (EXISTS (SELECT * "
          u"FROM SYSIBM.SYSTABAUTH T0 WHERE T0.GRANTEE = USER AND T0.SELECTAUTH IN('Y','G') "
          u"AND T0.TCREATOR = A.TABSCHEMA AND T0.TTNAME = A.TABNAME) OR (EXISTS (SELECT * "
          u"FROM SYSIBM.SYSDBAUTH T0 WHERE T0.GRANTEE = USER AND T0.CREATETABAUTH = 'Y'))) "
          u"ORDER BY 1,2";
      d.CatalogSchemaCondition = u"TABSCHEMA IN ({S}) ";
      // Applies when no schemas are passed. A caller who names one of these system schemas gets
      // its tables listed.
      d.CatalogNoSchemaCondition =
          u"NOT TABSCHEMA IN ('SYSIBM','SYSCAT','SYSSTAT','SYSTOOLS','SYSIBMADM') ";
    }),
    With(PlainKind(TSDBMSKind::dbDB2400), [](TSDBMSDialect& d) {
      d.MaxVarCharLength = 8192;
      d.DateOf = u"DATE({F})";
      SetTypes(d, TYPES(u"INTEGER", u"CHAR", u"DATE", u"TIMESTAMP", u"DOUBLE", u"INTEGER", u"VARCHAR",
                        u"SMALLINT", u"VARCHAR", u"CHAR", u"VARCHAR"));
      // The final .000000 needs no quotes, since points and zeros are not mask letters and are
      // copied as they are. The result is of the form 2024-03-05-07.08.09.000000.
      d.DateTimeMask = u"yyyy-mm-dd-hh\".\"nn\".\"ss.000000";
      d.YearShiftDate = u"{F}+1 YEARS";
    }),
    With(PlainKind(TSDBMSKind::dbDBMaker), [](TSDBMSDialect& d) {
      d.MaxVarCharLength = 3992;
      d.DateOf = u"DATEPART({F})";
      d.GroupDerivedUnion = G::Never;
      SetTypes(d, TYPES(u"INTEGER", u"CHAR", u"DATE", u"TIMESTAMP", u"DOUBLE", u"INTEGER", u"VARCHAR",
                        u"SMALLINT", u"VARCHAR", u"NCHAR", u"NVARCHAR"));
      d.YearShiftDate = u"ADD_YEARS({F}, 1)";
      d.CreateTempTable[0] = d.CreateTempTable[1] = u"CREATE TEMPORARY TABLE";
      // There is no {C} in this statement, so it lists the same tables whatever schemas are
      // passed. The doubled backslash is one backslash in the SQL text.
      d.CatalogSelect =
          u"SELECT TABLE_OWNER, TABLE_NAME FROM SYSTEM.SYSTABLE WHERE ( TABLE_TYPE LIKE 'TABLE' "
          u"ESCAPE '\\' OR  TABLE_TYPE LIKE 'VIEW' ESCAPE '\\') ORDER BY 1,2";
    }),
    With(PlainKind(TSDBMSKind::dbFirebird), [](TSDBMSDialect& d) {
      d.MaxVarCharLength = 32765;
      // Firebird and InterBase know no NVARCHAR: their national varying type is NCHAR VARYING.
      SetTypes(d, TYPES(u"INTEGER", u"CHAR", u"DATE", u"TIMESTAMP", u"DOUBLE PRECISION", u"INTEGER",
                        u"VARCHAR", u"SMALLINT", u"VARCHAR", u"NCHAR", u"NCHAR VARYING"));
      // Firebird 3 has a Boolean type, and its TRUE and FALSE literals fit no INTEGER column.
      d.ColumnTypesV200[0] = u"BOOLEAN";
      d.DefaultLongVarCharLength = 4096;
      // Firebird has DATEADD since 2.1; without a shift "last year" columns would be empty.
      d.YearShiftDate = u"DATEADD(YEAR,1,{F})";
      // Year and month codes shift as numbers; day codes through a date, for 29 February.
      d.YearShiftTextKind = T::ByMaskLength;
      // Plain arithmetic is enough here: '2024' becomes 2025.
      d.YearShiftText[0] = u"CAST(CAST({F} AS INTEGER)+1 AS VARCHAR(4))";
      // Adding 100 raises the year and leaves the month alone: '202403' becomes 202503, and
      // '202412' becomes 202512.
      d.YearShiftText[1] = u"CAST(CAST({F} AS INTEGER)+100 AS VARCHAR(6))";
      // {F} is inserted three times to cut the code into year, month and day. '20240229' becomes
      // the date 2024-02-29, is shifted to 2025-02-28, and REPLACE removes the hyphens to give
      // 20250228.
      d.YearShiftText[2] =
          u"REPLACE(CAST(DATEADD(YEAR,1,CAST(SUBSTRING({F} FROM 1 FOR 4)||'-'||SUBSTRING({F} FROM 5 FOR 2)||'-'||"
          u"SUBSTRING({F} FROM 7 FOR 2) AS DATE)) AS VARCHAR(10)),'-','')";
      // Index 1 is the form for dbv200. For other versions index 0 keeps the plain CREATE TABLE of
      // PlainKind and an empty suffix.
      d.CreateTempTable[1] = u"CREATE GLOBAL TEMPORARY TABLE";
      // The SQL default for such tables is to delete the rows at commit, so without this suffix a
      // commit after filling the table would empty it.
      d.TempTableSuffix[1] = u"ON COMMIT PRESERVE ROWS";
      d.CatalogSelect = kFirebirdCatalog;
      d.CatalogTableNameOnly = true;
    }),
    With(PlainKind(TSDBMSKind::dbInformix), [](TSDBMSDialect& d) {
      d.MaxVarCharLength = 32739;
      SetTypes(d, TYPES(u"BOOLEAN", u"CHAR", u"DATE", u"DATETIME YEAR TO SECOND", u"FLOAT", u"INTEGER",
                        u"LVARCHAR", u"SMALLINT", u"VARCHAR", u"NCHAR", u"NVARCHAR"));
      // Informix takes the value between the parentheses without apostrophes: (DATETIME
      // (2024-03-05) YEAR TO DAY).
      d.DatePrefix = u"(DATETIME (";
      d.DateSuffix = u") YEAR TO DAY)";
      d.DateTimePrefix = u"(DATETIME (";
      d.DateTimeSuffix = u") YEAR TO SECOND)";
      d.YearShiftDate = u"{F} + INTERVAL(1) YEAR TO YEAR";
      d.YearShiftTextKind = T::ByMaskLength;
      d.YearShiftText[0] = u"TO_CHAR(TO_DATE({F},'%Y') + INTERVAL(1) YEAR TO YEAR,'%Y')";
      d.YearShiftText[1] = u"TO_CHAR(TO_DATE({F},'%Y%m') + INTERVAL(1) YEAR TO YEAR,'%Y%m')";
      d.YearShiftText[2] = u"TO_CHAR(TO_DATE({F},'%Y%m%d') + INTERVAL(1) YEAR TO YEAR,'%Y%m%d')";
      d.TempTableSuffix[0] = d.TempTableSuffix[1] = u"WITH NO LOG";
      d.OptionalInitCommand[0] = d.OptionalInitCommand[1] = u"SET OPTIMIZATION ALL_ROWS";
      // TABID values up to 99 belong to the system catalog, so the test leaves user tables. A
      // right granted to PUBLIC counts like one granted to the user, and a schema list has no
      // effect because there is no {C}.
      d.CatalogSelect =
          u"SELECT T1.OWNER,T1.TABNAME FROM INFORMIX.SYSTABLES T1 WHERE EXISTS (SELECT * FROM "
          u"INFORMIX.SYSTABAUTH T0 WHERE T0.TABID = T1.TABID AND T0.TABID > 99 AND T0.GRANTEE IN "
          u"('PUBLIC',USER) AND SUBSTR(T0.TABAUTH,1,1) = 'S') ORDER BY 1,2";
    }),
    With(PlainKind(TSDBMSKind::dbInterbase), [](TSDBMSDialect& d) {
      d.MaxVarCharLength = 32765;
      // Firebird and InterBase know no NVARCHAR: their national varying type is NCHAR VARYING.
      SetTypes(d, TYPES(u"INTEGER", u"CHAR", u"DATE", u"TIMESTAMP", u"DOUBLE PRECISION", u"INTEGER",
                        u"VARCHAR", u"SMALLINT", u"VARCHAR", u"NCHAR", u"NCHAR VARYING"));
      // Shares the Firebird statement but none of its year shifts: the shift fields stay at the
      // PlainKind defaults, so FormatDBMSYearShift returns an empty text for this kind.
      d.CatalogSelect = kFirebirdCatalog;
      d.CatalogTableNameOnly = true;
    }),
    With(PlainKind(TSDBMSKind::dbMySQL), [](TSDBMSDialect& d) {
      d.OpenQuote = d.CloseQuote = u"`";
      d.MaxVarCharLength = 65535;
      d.TrueLiteral = u"1";
      d.FalseLiteral = u"0";
      d.DateOf = u"DATE({F})";
      d.QuoteStyle = Q::Whole;
      SetTypes(d, TYPES(u"BOOLEAN", u"CHAR", u"DATE", u"DATETIME", u"DOUBLE PRECISION", u"INTEGER",
                        u"VARCHAR", u"SMALLINT", u"VARCHAR", u"NCHAR", u"NVARCHAR"));
      d.DefaultLongVarCharLength = 4096;
      d.YearShiftDate = u"DATE_ADD({F}, INTERVAL 1 YEAR)";
      // Texts go through a date so that 29 February lands on 28 February, as dates do.
      d.YearShiftTextKind = T::ByMaskLength;
      // A year alone is completed to 1 January before it is parsed: '2024' becomes '20240101',
      // then 2025-01-01, then '2025'. The month form below adds '01' in the same way.
      d.YearShiftText[0] =
          u"DATE_FORMAT(DATE_ADD(STR_TO_DATE(CONCAT({F},'0101'),'%Y%m%d'), INTERVAL 1 YEAR),'%Y')";
      d.YearShiftText[1] =
          u"DATE_FORMAT(DATE_ADD(STR_TO_DATE(CONCAT({F},'01'),'%Y%m%d'), INTERVAL 1 YEAR),'%Y%m')";
      d.YearShiftText[2] = u"DATE_FORMAT(DATE_ADD(STR_TO_DATE({F},'%Y%m%d'), INTERVAL 1 YEAR),'%Y%m%d')";
      // The server's own engine, not MEMORY: a memory table is capped at a few megabytes and
      // stores every text at its full declared width, so that a year of rows fills it.
      d.CreateTempTable[0] = d.CreateTempTable[1] = u"CREATE TEMPORARY TABLE";
      // Lists the tables of the current database in a single column. It has no {C}, so schemas
      // passed by the caller are ignored.
      d.CatalogSelect = u"SHOW TABLES";
      d.CatalogTableNameOnly = true;
      // Default collations ignore letter case; converting first makes the binary collation
      // valid whatever the column's character set.
      d.BinaryText = u"CONVERT({F} USING utf8mb4) COLLATE utf8mb4_bin";
      d.BinaryTextColumn = u" BINARY";  // the binary collation of the column's own character set
      // A text column's declared width counts in full towards the 65,535 bytes of a row (three
      // bytes a character in NVARCHAR, four in utf8mb4), so six unsized levels of 4,000
      // characters would not fit; a TEXT column counts a few bytes. Up to 255 characters a
      // text stays inline, with the same comparison either way.
      d.LongTextColumn = u"TEXT CHARACTER SET utf8mb4";
      d.LongTextLength = 255;
    }),
    With(PlainKind(TSDBMSKind::dbOracle), [](TSDBMSDialect& d) {
      d.OpenQuote = d.CloseQuote = u"\"";
      d.MaxVarCharLength = 4000;
      // Oracle rejects AS before a table alias. FormatDBMSColumnAlias follows the same setting, so
      // column aliases are written bare too, which Oracle accepts.
      d.BareAlias = true;
      d.TrueLiteral = u"1";
      d.FalseLiteral = u"0";
      // An Oracle DATE carries a time of day, which is why both the date and the datetime type map
      // to DATE in this row and why TRUNC is needed to get the day alone.
      d.DateOf = u"TRUNC({F})";
      d.QuoteStyle = Q::EachPart;
      SetTypes(d, TYPES(u"INTEGER", u"VARCHAR2", u"DATE", u"DATE", u"FLOAT", u"INTEGER", u"VARCHAR2",
                        u"SMALLINT", u"VARCHAR2", u"NCHAR", u"NVARCHAR2"));
      d.DefaultLongVarCharLength = 4000;
      // The six zeros are copied literally and fill the hour, minute and second places of the
      // session's NLS_DATE_FORMAT, so 5 March 2024 is written '20240305000000'. This mask, the
      // datetime mask and MandatoryInitCommand must be changed together.
      d.DateMask = u"yyyymmdd000000";
      d.DateTimeMask = u"yyyymmddhhnnss";
      // ADD_MONTHS maps the last day of a month to the last day of the target month: 29 February
      // 2024 gives 28 February 2025, but 28 February 2023 gives 29 February 2024.
      d.YearShiftDate = u"ADD_MONTHS({F},12)";
      d.YearShiftTextKind = T::Template;
      // The data mask goes into both format arguments as it was passed, so this form is not
      // limited to the three masks of T::ByMaskLength. The mask must be one that Oracle
      // understands.
      d.YearShiftText[0] = u"TO_CHAR(ADD_MONTHS(TO_DATE({F},'{M}'),12),'{M}')";
      d.CreateTempTable[1] = u"CREATE GLOBAL TEMPORARY TABLE";
      d.TempTableSuffix[0] = u"PCTFREE 0 PCTUSED 99";
      d.TempTableSuffix[1] = u"ON COMMIT PRESERVE ROWS";
      // {C} occurs twice, and FillTemplate fills both places. In the synonym half it stands inside
      // the subquery on ALL_OBJECTS, so there it restricts the owner of the object the synonym
      // points to, not the owner of the synonym.
      d.CatalogSelect =
          u"SELECT OWNER AS TABLEOWNER,  OBJECT_NAME AS TABLENAME FROM ALL_OBJECTS WHERE OBJECT_TYPE "
          u"IN ('TABLE','VIEW') AND {C}UNION ALL SELECT OWNER AS TABLEOWNER, SYNONYM_NAME AS TABLENAME "
          u"FROM ALL_SYNONYMS WHERE (TABLE_OWNER, TABLE_NAME) IN (SELECT OWNER, OBJECT_NAME FROM "
          u"ALL_OBJECTS WHERE OBJECT_TYPE IN ('TABLE', 'VIEW') AND {C}) ORDER BY 1,2";
      d.CatalogSchemaCondition = u"OWNER IN ({S}) ";
      d.CatalogNoSchemaCondition = u"OWNER NOT IN ('SYS', 'SYSTEM') ";
      // The date format of the Oracle literals above.
      d.MandatoryInitCommand = u"ALTER SESSION SET NLS_LANGUAGE = ENGLISH NLS_DATE_FORMAT = 'YYYYMMDDHH24MISS'";
      d.OptionalInitCommand[0] = u"ALTER SESSION SET OPTIMIZER_GOAL = RULE";
      d.OptionalInitCommand[1] = u"ALTER SESSION SET OPTIMIZER_MODE = CHOOSE";
    }),
    With(PlainKind(TSDBMSKind::dbParadox), [](TSDBMSDialect& d) {
      d.MaxVarCharLength = 8192;
      d.DerivedTables = false;
      d.GroupDerivedUnion = G::Never;
      SetTypes(d, TYPES(u"BOOLEAN", u"CHAR", u"DATE", u"TIMESTAMP", u"FLOAT", u"FLOAT", u"VARCHAR",
                        u"FLOAT", u"VARCHAR", u"CHAR", u"VARCHAR"));
      d.DefaultLongVarCharLength = 255;
      // Single letters give numbers without a leading zero, so 5 March 2024 is written '3/5/2024'.
      d.DateMask = u"m\"/\"d\"/\"yyyy";
      d.DateTimeMask = u"m\"/\"d\"/\"yyyy hh\":\"nn\":\"ss";
    }),
    With(PlainKind(TSDBMSKind::dbPervasive), [](TSDBMSDialect& d) {
      d.MaxVarCharLength = 15000;
      SetTypes(d, TYPES(u"BIT", u"CHAR", u"DATE", u"TIMESTAMP", u"DOUBLE", u"INTEGER", u"LONGVARCHAR",
                        u"SMALLINT", u"CHAR", u"CHAR", u"CHAR"));
      d.DateTimeMask = u"yyyy-mm-dd hh\":\"nn\":\"ss.000";
      d.YearShiftDate = kOdbcTimestampShift;
      d.YearShiftTextKind = T::Template;
      d.YearShiftText[0] = kOdbcTimestampShift;
    }),
    With(PlainKind(TSDBMSKind::dbPostgreSQL), [](TSDBMSDialect& d) {
      d.OpenQuote = d.CloseQuote = u"\"";
      d.MaxVarCharLength = 8192;
      // Aliases are left unquoted, so PostgreSQL folds them to lower case, while each part of a
      // table or column name keeps its letter case inside the quotes.
      d.QuoteStyle = Q::EachPartButAlias;
      SetTypes(d, TYPES(u"BOOLEAN", u"CHAR", u"DATE", u"TIMESTAMP", u"DOUBLE PRECISION", u"INTEGER",
                        u"VARCHAR", u"SMALLINT", u"VARCHAR", u"CHAR", u"VARCHAR"));
      d.YearShiftDate = u"{F} + INTERVAL '1 YEAR'";
      d.YearShiftTextKind = T::ByMaskLength;
      d.YearShiftText[0] = u"TO_CHAR(TO_DATE({F},'YYYY') + INTERVAL '1 YEAR','YYYY')";
      d.YearShiftText[1] = u"TO_CHAR(TO_DATE({F},'YYYYMM') + INTERVAL '1 YEAR','YYYYMM')";
      d.YearShiftText[2] = u"TO_CHAR(TO_DATE({F},'YYYYMMDD') + INTERVAL '1 YEAR','YYYYMMDD')";
      d.CreateTempTable[0] = d.CreateTempTable[1] = u"CREATE TEMPORARY TABLE";
      // The join with pg_attribute gives one row for each column, and the group by brings them
      // back to one row for each table or view. {C} stands between "and" and "group by", so the
      // conditions must not be empty and must end in a blank.
      d.CatalogSelect =
          u"select nspname as SCHEMA, relname as TABLENAME from pg_class bc, pg_attribute ta, "
          u"pg_namespace ns, pg_type ty where relkind in ('r','v') and (ta.attrelid = bc.oid) and "
          u"(ta.attnum > 0) and not ta.attisdropped  and bc.relnamespace = ns.oid  and bc.relname "
          u"not like 'pg_%' and ta.atttypid = ty.oid and {C}group by nspname, relname order by "
          u"nspname, relname";
      d.CatalogSchemaCondition = u"nspname in ({S}) ";
      d.CatalogNoSchemaCondition = u"nspname <> 'information_schema' and nspname not like 'pg_%' ";
    }),
    With(PlainKind(TSDBMSKind::dbSQLAnywhere), [](TSDBMSDialect& d) {
      d.MaxVarCharLength = 32767;
      d.DateOf = u"DATE({F})";
      SetTypes(d, TYPES(u"BIT", u"CHAR", u"DATE", u"DATETIME", u"FLOAT", u"INT", u"VARCHAR",
                        u"SMALLINT", u"VARCHAR", u"NCHAR", u"NVARCHAR"));
      // Makes the server read date texts in the year, month, day order in which the ISO masks of
      // this row write them. It is mandatory because the literals depend on it.
      d.MandatoryInitCommand = u"SET DATEFORMAT ymd";
      d.YearShiftDate = kSQLServerFamilyShift;
      d.YearShiftTextKind = T::ByMaskLength;
      for (int i = 0; i < 3; ++i) d.YearShiftText[i] = kSQLServerFamilyTextShift[i];
      d.TempTableHashPrefix = true;
    }),
    SQLServerFamily(TSDBMSKind::dbSQLServer),
    SQLServerFamily(TSDBMSKind::dbSQLServerExpress),
    With(PlainKind(TSDBMSKind::dbSybase), [](TSDBMSDialect& d) {
      d.MaxVarCharLength = 16384;
      d.DateOf = u"CONVERT(DATE,{F})";
      d.MandatoryInitCommand = u"SET DATEFORMAT ymd";
      SetTypes(d, TYPES(u"BIT", u"CHAR", u"DATETIME", u"DATETIME", u"FLOAT", u"INT", u"VARCHAR",
                        u"SMALLINT", u"VARCHAR", u"NCHAR", u"NVARCHAR"));
      d.YearShiftDate = kSQLServerFamilyShift;
      d.YearShiftTextKind = T::ByMaskLength;
      for (int i = 0; i < 3; ++i) d.YearShiftText[i] = kSQLServerFamilyTextShift[i];
      d.TempTableHashPrefix = true;
      d.CatalogSelect =
          u"select user_name(T0.uid),T0.name from dbo.sysobjects T0 where T0.type in ('U','V') and "
          u"(T0.uid = user_id() or exists(select * from sysprotects where uid = user_id() and T0.id = "
          u"id and action = 193)) order by 1,2";
    }),
    // The embedded engine. Dates travel as ISO texts; the one-year shift keeps 29 February
    // on 28 February of the next year, as the other servers do, instead of SQLite's
    // rollover into March.
    With(PlainKind(TSDBMSKind::dbSQLite), [](TSDBMSDialect& d) {
      d.OpenQuote = d.CloseQuote = u"\"";
      d.MaxVarCharLength = 65535;
      d.TrueLiteral = u"1";
      d.FalseLiteral = u"0";
      d.DateOf = u"DATE({F})";
      d.QuoteStyle = Q::EachPart;
      SetTypes(d, TYPES(u"BOOLEAN", u"CHAR", u"DATE", u"DATETIME", u"DOUBLE", u"INTEGER", u"VARCHAR",
                        u"SMALLINT", u"VARCHAR", u"NCHAR", u"NVARCHAR"));
      // For 2024-02-29 the first branch goes back to 2024-02-28 and then forward to 2025-02-28.
      // With '+1 year' alone SQLite would form 2025-02-29 and turn it into 2025-03-01.
      d.YearShiftDate =
          u"CASE WHEN STRFTIME('%m-%d',{F}) = '02-29' THEN DATE({F},'-1 day','+1 year') "
          u"ELSE DATE({F},'+1 year') END";
      // Needed as a separate form because DATE() in the template above would drop the time of day.
      // This is the one row that sets it; in the others datetimes use YearShiftDate.
      d.YearShiftDateTime =
          u"CASE WHEN STRFTIME('%m-%d',{F}) = '02-29' THEN DATETIME({F},'-1 day','+1 year') "
          u"ELSE DATETIME({F},'+1 year') END";
      d.YearShiftTextKind = T::ByMaskLength;
      d.YearShiftText[0] = u"STRFTIME('%Y',DATE({F}||'-01-01','+1 year'))";
      // SQLite's date functions need hyphens, so '202403' is rebuilt as '2024-03-01' before the
      // shift and comes back as '202503'. The first of a month exists in every year, so no leap
      // day case is needed.
      d.YearShiftText[1] = u"STRFTIME('%Y%m',DATE(SUBSTR({F},1,4)||'-'||SUBSTR({F},5,2)||'-01','+1 year'))";
      // Characters 5 to 8 hold month and day, so '0229' finds the leap day in the text itself:
      // '20240229' becomes '20250228', and '20240305' becomes '20250305'.
      d.YearShiftText[2] =
          u"STRFTIME('%Y%m%d',CASE WHEN SUBSTR({F},5,4) = '0229' THEN "
          u"DATE(SUBSTR({F},1,4)||'-'||SUBSTR({F},5,2)||'-'||SUBSTR({F},7,2),'-1 day','+1 year') ELSE "
          u"DATE(SUBSTR({F},1,4)||'-'||SUBSTR({F},5,2)||'-'||SUBSTR({F},7,2),'+1 year') END)";
      d.CreateTempTable[0] = d.CreateTempTable[1] = u"CREATE TEMP TABLE";
      d.CatalogSelect =
          u"SELECT schema, name FROM pragma_table_list WHERE type IN ('table','view') AND name NOT "
          u"LIKE 'sqlite_%' AND {C}ORDER BY 1,2";
      d.CatalogSchemaCondition = u"schema IN ({S}) ";
      // Leaves out the connection's own temporary tables, unless the caller asks for the schema
      // temp by name.
      d.CatalogNoSchemaCondition = u"schema <> 'temp' ";
    }),
};
#undef TYPES

// The row for a kind value outside the table. Its Kind field still says dbAccess, so it cannot be
// used to recognise this case. Literals, column types and CREATE TABLE texts come out empty, and
// names stay unquoted.
const TSDBMSDialect kEmptyDialect = With(PlainKind(TSDBMSKind::dbAccess), [](TSDBMSDialect& d) {
  d.TrueLiteral = d.FalseLiteral = d.DateOf = kNone;
  d.CountDistinct = d.DerivedTables = false;
  d.GroupDerivedUnion = G::Never;
  d.DatePrefix = d.DateSuffix = d.DateTimePrefix = d.DateTimeSuffix = kNone;
  d.DateMask = d.DateTimeMask = kNone;
  d.CreateTempTable[0] = d.CreateTempTable[1] = kNone;
});

// Null and kNone both give a text for which isEmpty() is true, so callers that just join texts
// need not tell them apart.
QString Text(const char16_t* AText) { return AText ? QString::fromUtf16(AText) : QString(); }

// Fills {F}, {M}, {C}, {S} in one pass, so that an inserted value is never scanned again.
QString FillTemplate(const char16_t* ATemplate, const QString& AF, const QString& AM = {},
                     const QString& AC = {}, const QString& AS = {}) {
  const QString t = Text(ATemplate);
  QString result;
  // An estimate that allows for two uses of {F} and {C}. Templates that repeat a marker more often
  // still work, since the string grows as needed.
  result.reserve(t.size() + AF.size() * 2 + AC.size() * 2);
  for (qsizetype i = 0; i < t.size(); ++i) {
    // A marker is exactly three characters, and the length test keeps t[i + 2] inside the text. An
    // unknown key such as {X} is no marker and is copied as it stands.
    if (t[i] == u'{' && i + 2 < t.size() && t[i + 2] == u'}') {
      const QChar key = t[i + 1];
      const QString* value = key == u'F' ? &AF : key == u'M' ? &AM : key == u'C' ? &AC : key == u'S' ? &AS : nullptr;
      if (value) {
        result += *value;
        // Together with the ++i of the loop this steps over all three characters of the marker.
        i += 2;
        continue;
      }
    }
    result += t[i];
  }
  return result;
}

// Decides two things: which column types may get a length in parentheses, and which period types
// FormatDBMSYearShift handles as texts.
bool IsCharType(TSDataType AType) {
  return AType == TSDataType::dtChar || AType == TSDataType::dtLongVarChar || AType == TSDataType::dtVarChar ||
         AType == TSDataType::dtWideChar || AType == TSDataType::dtWideVarChar;
}

// Pads but does not cut: 5 gives "05", and a value of 100 or more would keep all its digits.
QString TwoDigits(int AValue) { return QString::number(AValue).rightJustified(2, u'0'); }

}  // namespace

// Every routine below gets its settings through this lookup. It accepts any value, and the
// reference stays valid because both the table and the fallback row are static.
const TSDBMSDialect& DBMSDialect(TSDBMSKind AKind) {
  const int i = Ord(AKind);
  return i >= 0 && i < int(kDialects.size()) ? kDialects[i] : kEmptyDialect;
}

QString GetDBMSOpenQuote(TSDBMSKind AKind) { return Text(DBMSDialect(AKind).OpenQuote); }
QString GetDBMSCloseQuote(TSDBMSKind AKind) { return Text(DBMSDialect(AKind).CloseQuote); }
// Every row of the table sets its own limit, so 0 comes back just for a kind outside the table.
int GetDBMSMaxVarCharLength(TSDBMSKind AKind) { return DBMSDialect(AKind).MaxVarCharLength; }

QString GetDBMSKindCaption(TSDBMSKind AKind) {
  // In the order of the kinds.
  static const char* const Captions[] = {
      "Microsoft Access", "Advantage Database Server", "c-treeACE", "IBM DB2", "IBM DB2 for i", "DBMaker",
      "Firebird", "IBM Informix", "InterBase", "MySQL", "Oracle", "Paradox", "Pervasive PSQL", "PostgreSQL",
      "SQL Anywhere", "Microsoft SQL Server", "Microsoft SQL Server Express", "Sybase", "SQLite"};
  // Catches a missing or surplus caption when a kind is added, but not captions in the wrong
  // order.
  static_assert(std::size(Captions) == EnumCount<TSDBMSKind>());
  return IsEnumValue<TSDBMSKind>(Ord(AKind)) ? QString::fromLatin1(Captions[Ord(AKind)]) : QString();
}

// The alias is inserted as given. A caller who needs it quoted has to pass it through
// QuoteDBMSName with AIsAlias set beforehand.
QString FormatDBMSAlias(TSDBMSKind AKind, const QString& AAlias) {
  return DBMSDialect(AKind).BareAlias ? AAlias : u"AS "_s + AAlias;
}

QString FormatDBMSColumnAlias(TSDBMSKind AKind, const QString& AAlias) { return FormatDBMSAlias(AKind, AAlias); }

bool DBMSSupportsCountDistinct(TSDBMSKind AKind) { return DBMSDialect(AKind).CountDistinct; }
bool DBMSSupportsDerivedTables(TSDBMSKind AKind) { return DBMSDialect(AKind).DerivedTables; }

bool DBMSCanGroupDerivedUnion(TSDBMSKind AKind, bool AHasTotals) {
  switch (DBMSDialect(AKind).GroupDerivedUnion) {
    case G::Always: return true;
    case G::WithoutTotals: return !AHasTotals;
    case G::Never: return false;
  }
  return false;
}

// Looks up the base name, lets a dbv200 name replace it, then adds the length for character types.
// For example SQL Server writes DATETIME for dtDate, but DATE for dbv200.
QString GetDBMSColumnType(TSDBMSKind AKind, TSDBMSVersion AVersion, TSDataType ADataType, int ALength) {
  const TSDBMSDialect& d = DBMSDialect(AKind);
  const int type = Ord(ADataType);
  // The 11 is the size of the type arrays, so an ordinal outside them gives an empty name instead
  // of a read past the end.
  if (type < 0 || type >= 11) return {};
  QString name = Text(d.ColumnTypes[type]);
  if (AVersion == TSDBMSVersion::dbv200 && d.ColumnTypesV200[type]) name = Text(d.ColumnTypesV200[type]);
  // Must come before the length is added below. Where the row's default is 0, the type is written
  // without a length.
  if (ADataType == TSDataType::dtLongVarChar && ALength == 0) ALength = d.DefaultLongVarCharLength;
  if (IsCharType(ADataType) && ALength > 0) name += u'(' + QString::number(ALength) + u')';
  return name;
}

// Differs from GetDBMSColumnType just where the row has a LongTextColumn, as MySQL does: a
// dtLongVarChar without a length counts as 4096 and becomes TEXT, while a dtVarChar of 40 stays
// VARCHAR(40).
QString GetDBMSWorkColumnType(TSDBMSKind AKind, TSDBMSVersion AVersion, TSDataType ADataType, int ALength) {
  const TSDBMSDialect& d = DBMSDialect(AKind);
  const int length =
      ADataType == TSDataType::dtLongVarChar && ALength == 0 ? d.DefaultLongVarCharLength : ALength;
  // The long form is returned without a length. The default length is worked out before this test,
  // since an unsized column would otherwise count as 0 and miss it.
  if (d.LongTextColumn && IsCharType(ADataType) && length > d.LongTextLength) return Text(d.LongTextColumn);
  return GetDBMSColumnType(AKind, AVersion, ADataType, ALength);
}

QString FormatDBMSBinaryText(TSDBMSKind AKind, const QString& AExpression) {
  const char16_t* form = DBMSDialect(AKind).BinaryText;
  return form ? FillTemplate(form, AExpression) : AExpression;
}

// The returned text starts with its own blank, so it can be appended directly to a column type;
// for kinds without such a text it is empty.
QString GetDBMSBinaryTextColumn(TSDBMSKind AKind) {
  const char16_t* text = DBMSDialect(AKind).BinaryTextColumn;
  return text ? QString::fromUtf16(text) : QString();
}

// The kind matters for the distinct count and the date function; the other functions are written
// the same way for all servers.
QString FormatDBMSFunction(TSDBMSKind AKind, TSDBMSFunctionKind AFunctionKind, const QString& AExpression) {
  switch (AFunctionKind) {
    case TSDBMSFunctionKind::dbfkNone: return AExpression;
    case TSDBMSFunctionKind::dbfkAvg: return u"AVG("_s + AExpression + u')';
    case TSDBMSFunctionKind::dbfkCount: return u"COUNT("_s + AExpression + u')';
    case TSDBMSFunctionKind::dbfkCountDistinct:
      return DBMSDialect(AKind).CountDistinctAsCount ? u"COUNT("_s + AExpression + u')'
                                                      : u"COUNT(DISTINCT "_s + AExpression + u')';
    case TSDBMSFunctionKind::dbfkDateOf: return FillTemplate(DBMSDialect(AKind).DateOf, AExpression);
    case TSDBMSFunctionKind::dbfkMax: return u"MAX("_s + AExpression + u')';
    case TSDBMSFunctionKind::dbfkMin: return u"MIN("_s + AExpression + u')';
    case TSDBMSFunctionKind::dbfkSum: return u"SUM("_s + AExpression + u')';
  }
  return AExpression;
}

QString QuoteDBMSName(TSDBMSKind AKind, const QString& AName, bool AIsAlias) {
  // Without this test an empty name would come out as an empty pair of quotes.
  if (AName.isEmpty()) return AName;
  const TSDBMSDialect& d = DBMSDialect(AKind);
  const QString open = Text(d.OpenQuote), close = Text(d.CloseQuote);
  const auto quote = [&](const QString& APart) {
    QString part = APart;
    // Doubling the closing quote keeps it part of the name: a]b becomes [a]]b]. A row whose style
    // calls this lambda must have a closing quote, because QString::replace with an empty search
    // text matches between all characters.
    return open + part.replace(close, close + close) + close;
  };
  switch (d.QuoteStyle) {
    case Q::None: return AName;
    case Q::LowerCase: return AName.toLower();
    case Q::Whole: return quote(AName);
    case Q::EachPartButAlias:
      if (AIsAlias) return AName;
      [[fallthrough]];
    case Q::EachPart: {
      // Each part gets its own quotes: dbo.Orders becomes [dbo].[Orders]. Every dot counts as a
      // separator, so a name that itself contains a dot cannot be passed to these styles as one
      // part.
      QStringList parts = AName.split(u'.');
      for (QString& part : parts) part = quote(part);
      return parts.join(u'.');
    }
  }
  return AName;
}

// An empty result means that the kind, type or mask has no shift form, so callers must test for it
// before they put the text into a statement.
QString FormatDBMSYearShift(TSDBMSKind AKind, TSDataType APeriodDataType, const QString& AField,
                            const QString& ADataMask) {
  const TSDBMSDialect& d = DBMSDialect(AKind);
  if (APeriodDataType == TSDataType::dtDate || APeriodDataType == TSDataType::dtDateTime) {
    const char16_t* t =
        APeriodDataType == TSDataType::dtDateTime && d.YearShiftDateTime ? d.YearShiftDateTime : d.YearShiftDate;
    return FillTemplate(t, AField, ADataMask);
  }
  if (!IsCharType(APeriodDataType)) return {};
  switch (d.YearShiftTextKind) {
    case T::None: return {};
    case T::Template: return FillTemplate(d.YearShiftText[0], AField, ADataMask);
    case T::ByMaskLength: {
      // Only codes that begin with the year and keep its order: other masks have no form.
      const QString mask = ADataMask.toUpper();
      // The slot numbers match the order of YearShiftText. The mask was put in upper case, so
      // yyyymm finds slot 1, while MMYYYY finds none and gives an empty result.
      const int slot = mask == u"YYYY"_s ? 0 : mask == u"YYYYMM"_s ? 1 : mask == u"YYYYMMDD"_s ? 2 : -1;
      return slot < 0 ? QString() : FillTemplate(d.YearShiftText[slot], AField, ADataMask);
    }
  }
  return {};
}

QString GetDBMSCreateTempTable(TSDBMSKind AKind, TSDBMSVersion AVersion) {
  return Text(DBMSDialect(AKind).CreateTempTable[AVersion == TSDBMSVersion::dbv200 ? 1 : 0]);
}

// The suffix has no leading blank, so the caller must put one between it and the column list.
QString GetDBMSTempTableSuffix(TSDBMSKind AKind, TSDBMSVersion AVersion) {
  return Text(DBMSDialect(AKind).TempTableSuffix[AVersion == TSDBMSVersion::dbv200 ? 1 : 0]);
}

// Walks the mask from left to right and replaces each run of the same mask letter with its number.
// Letter case is ignored, and characters that are not mask letters are copied. Milliseconds are
// decoded but have no mask letter, so they are dropped.
QString FormatDateTimeMask(const QString& AMask, TDateTime AValue) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  DecodeDate(AValue, year, month, day);
  DecodeTime(AValue, hour, minute, second, msec);
  QString out;
  qsizetype i = 0;
  // Counts how many times the letter repeats from the current position; i is captured by
  // reference, so the count follows the main loop.
  const auto run = [&](QChar c) {
    qsizetype n = 0;
    while (i + n < AMask.size() && AMask[i + n].toLower() == c) ++n;
    return n;
  };
  while (i < AMask.size()) {
    const QChar c = AMask[i];
    const QChar lc = c.toLower();
    if (c == u'"' || c == u'\'') {
      const qsizetype end = AMask.indexOf(c, i + 1);
      // If the closing quote is missing, the rest of the mask is taken as literal text; i then
      // lies past the end and the loop stops.
      const qsizetype stop = end < 0 ? AMask.size() : end;
      out += AMask.mid(i + 1, stop - i - 1);
      i = stop + 1;
      continue;
    }
    const qsizetype n = (lc == u'y' || lc == u'm' || lc == u'd' || lc == u'h' || lc == u'n' || lc == u's') ? run(lc) : 0;
    if (n == 0) {
      out += c;
      ++i;
      continue;
    }
    i += n;
    const bool two = n >= 2;
    switch (lc.unicode()) {
      // One or two letters give the year's last two digits, three or more give four: 2024 is
      // written 24 for yy and 2024 for yyyy.
      case u'y': out += n >= 3 ? QString::number(year).rightJustified(4, u'0') : TwoDigits(year % 100); break;
      // More than two letters still give two digits, so a mask such as mmm does not produce a
      // month name.
      case u'm': out += two ? TwoDigits(month) : QString::number(month); break;
      case u'd': out += two ? TwoDigits(day) : QString::number(day); break;
      case u'h': out += two ? TwoDigits(hour) : QString::number(hour); break;
      case u'n': out += two ? TwoDigits(minute) : QString::number(minute); break;
      case u's': out += two ? TwoDigits(second) : QString::number(second); break;
    }
  }
  return out;
}

QString FormatDBMSBoolean(TSDBMSKind AKind, bool AValue) {
  const TSDBMSDialect& d = DBMSDialect(AKind);
  return Text(AValue ? d.TrueLiteral : d.FalseLiteral);
}

QString FormatDBMSDate(TSDBMSKind AKind, TDateTime ADate) {
  const TSDBMSDialect& d = DBMSDialect(AKind);
  // DateOf removes the time first, so the literal depends on the day alone.
  return Text(d.DatePrefix) + FormatDateTimeMask(Text(d.DateMask), DateOf(ADate)) + Text(d.DateSuffix);
}

QString FormatDBMSDateTime(TSDBMSKind AKind, TDateTime ADateTime) {
  const TSDBMSDialect& d = DBMSDialect(AKind);
  return Text(d.DateTimePrefix) + FormatDateTimeMask(Text(d.DateTimeMask), ADateTime) + Text(d.DateTimeSuffix);
}

QString FormatDBMSNumber(double AValue) {
  // NaN and infinity have no SQL number literal, so they are written as NULL.
  if (!std::isfinite(AValue)) return u"NULL"_s;
  char buffer[64];
  // Integral values keep every digit: codes read as doubles must come back exact.
  if (AValue == std::trunc(AValue) && std::fabs(AValue) < 1e21) {
    // Values below 1e21 have at most 21 digits and a sign, well within the buffer. std::to_chars
    // ignores the locale, so neither a decimal comma nor digit grouping can get into the SQL.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, AValue, std::chars_format::fixed, 0);
    return QString::fromLatin1(buffer, r.ptr - buffer);
  }
  // General format with 15 significant digits: exponent form for very large or small
  // values, as "1.5E-7" or "1.23456789012346E21".
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, AValue, std::chars_format::general, 15);
  QString text = QString::fromLatin1(buffer, r.ptr - buffer);
  const qsizetype e = text.indexOf(u'e');
  // Fifteen digits hide binary rounding: 0.1 + 0.2 is written 0.3. Without an exponent the text is
  // already complete.
  if (e < 0) return text;
  QString mantissa = text.left(e);
  // to_chars writes at least two exponent digits and a sign; reading them as an integer drops the
  // plus and the leading zeros, so e-07 becomes -7 and e+21 becomes 21.
  int exponent = text.mid(e + 1).toInt();
  return mantissa + u'E' + QString::number(exponent);
}

// Doubles each apostrophe so that it stays inside the literal: O'Brien becomes 'O''Brien'.
QString FormatDBMSString(const QString& AText) {
  QString text = AText;
  return u'\'' + text.replace(u'\'', u"''"_s) + u'\'';
}

// Appends to both lists without clearing them. Empty commands are skipped, so the caller does not
// send a blank statement to the server.
void AppendDBMSInitCommands(TSDBMSKind AKind, TSDBMSVersion AVersion, QStringList& AMandatory, QStringList& AOptional) {
  const TSDBMSDialect& d = DBMSDialect(AKind);
  if (d.MandatoryInitCommand && *d.MandatoryInitCommand) AMandatory << Text(d.MandatoryInitCommand);
  const char16_t* optional = d.OptionalInitCommand[AVersion == TSDBMSVersion::dbv200 ? 1 : 0];
  if (optional && *optional) AOptional << Text(optional);
}

// Returns an empty text for kinds without a catalog statement. Otherwise it builds the schema
// condition first and inserts it for {C}; with the schemas A and B, DB2 gets TABSCHEMA IN
// ('A','B').
QString GetDBMSCatalogSelect(TSDBMSKind AKind, const QStringList& ASchemas) {
  const TSDBMSDialect& d = DBMSDialect(AKind);
  if (!d.CatalogSelect || !*d.CatalogSelect) return {};
  QStringList quoted;
  for (const QString& schema : ASchemas) quoted << FormatDBMSString(schema);
  const QString condition = ASchemas.isEmpty()
                                ? Text(d.CatalogNoSchemaCondition)
                                : FillTemplate(d.CatalogSchemaCondition, {}, {}, {}, quoted.join(u','));
  // The condition already contains the schema names. As filling is a single pass, a name that
  // looks like a marker is not expanded here.
  return FillTemplate(d.CatalogSelect, {}, {}, condition);
}

// Rewrites quoted identifiers from one server's quotes to another's in a single pass. From SQL
// Server to Oracle, [dbo].[Orders] becomes "dbo"."Orders"; each quoted part is converted by itself
// and the dot between them is copied.
QString ConvertDBMSQuotes(const QString& ASQL, TSDBMSKind AOldKind, TSDBMSKind ANewKind) {
  const QString oldOpen = GetDBMSOpenQuote(AOldKind), oldClose = GetDBMSCloseQuote(AOldKind);
  const QString newOpen = GetDBMSOpenQuote(ANewKind), newClose = GetDBMSCloseQuote(ANewKind);
  // Without old quotes there is nothing to find. The test also protects the reads of oldOpen[0]
  // and oldClose[0] below, as every row with an opening quote has a closing one too.
  if (oldOpen.isEmpty() || AOldKind == ANewKind) return ASQL;
  const QChar open = oldOpen[0], close = oldClose[0];
  QString out;
  out.reserve(ASQL.size());
  const qsizetype n = ASQL.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = ASQL[i];
    // String literals and comments are copied as they stand.
    if (c == u'\'') {
      qsizetype j = i + 1;
      while (j < n) {
        if (ASQL[j] == u'\'') {
          // Two apostrophes in a row are an escaped one, so the literal goes on; stopping here
          // would treat the rest of it as SQL and convert brackets inside it.
          if (j + 1 < n && ASQL[j + 1] == u'\'') { j += 2; continue; }
          break;
        }
        ++j;
      }
      // For a literal that is not closed, j equals n, and qMin keeps the end inside the text.
      const qsizetype end = qMin(j + 1, n);
      out += ASQL.mid(i, end - i);
      i = end;
      continue;
    }
    if (c == u'-' && i + 1 < n && ASQL[i + 1] == u'-') {
      // The line break is not part of the copied piece; the next round copies it as an ordinary
      // character.
      qsizetype j = ASQL.indexOf(u'\n', i);
      if (j < 0) j = n;
      out += ASQL.mid(i, j - i);
      i = j;
      continue;
    }
    if (c == u'/' && i + 1 < n && ASQL[i + 1] == u'*') {
      qsizetype j = ASQL.indexOf(u"*/"_s, i + 2);
      j = j < 0 ? n : j + 2;
      out += ASQL.mid(i, j - i);
      i = j;
      continue;
    }
    if (c != open) {
      out += c;
      ++i;
      continue;
    }
    // A quoted identifier: up to the closing quote; a doubled closing quote inside
    // stands for the character itself.
    QString name;
    qsizetype j = i + 1;
    while (j < n) {
      if (ASQL[j] == close) {
        // The doubled quote is tested before the end of the name is accepted: [a]]b] gives the
        // name a]b.
        if (j + 1 < n && ASQL[j + 1] == close) { name += close; j += 2; continue; }
        break;
      }
      name += ASQL[j];
      ++j;
    }
    // The new kind has no quotes, so the bare name is written, without the lower-casing that
    // QuoteDBMSName does for some of these kinds.
    if (newOpen.isEmpty()) {
      out += name;
    } else {
      // The name was unescaped above and is escaped again for the new closing quote: [a"b] becomes
      // "a""b" for Oracle.
      out += newOpen + QString(name).replace(newClose, newClose + newClose) + newClose;
    }
    // Steps over the closing quote. If it was missing, the name ran to the end of the text and
    // qMin stops the loop there.
    i = qMin(j + 1, n);
  }
  return out;
}
