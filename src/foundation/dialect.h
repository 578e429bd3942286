// The SQL dialects: one record of facts per DBMS kind (quotes, literals, column
// types, functions, capabilities, catalogue select, temporary tables), and the
// routines that write SQL text by asking that table.
#pragma once

#include <QString>
#include <QStringList>

#include "foundation/datetime.h"
#include "foundation/types.h"

// The DBMS kinds SQL is written for, stored by name. dbSQLite comes last so that
// the ordinals of the older kinds stay as they were.
TS_ENUM(TSDBMSKind,
        dbAccess, dbAdvantage, dbCtreeACE, dbDB2, dbDB2400, dbDBMaker, dbFirebird, dbInformix,
        dbInterbase, dbMySQL, dbOracle, dbParadox, dbPervasive, dbPostgreSQL, dbSQLAnywhere,
        dbSQLServer, dbSQLServerExpress, dbSybase, dbSQLite)

// Generation of a DBMS: changes the Oracle optimizer command, the SQL Server date type
// and the kind of work table.
TS_ENUM(TSDBMSVersion,
        dbv100, dbv200)

TS_ENUM(TSDBMSFunctionKind,
        dbfkNone, dbfkAvg, dbfkCount, dbfkCountDistinct, dbfkDateOf, dbfkMax, dbfkMin, dbfkSum)

// Whether several unions may be grouped from one derived table.
enum class TSGroupDerivedUnion { Always, WithoutTotals, Never };

// How a kind quotes a (possibly dotted) identifier.
enum class TSQuoteStyle {
  None,            // the name as it stands
  Whole,           // one pair of quotes around the whole name, dots included
  EachPart,        // each dot-separated part quoted
  EachPartButAlias,// as EachPart, but a table alias stays bare
  LowerCase        // the name in lower case, unquoted
};

// How a text-typed period column is shifted by one year; the templates below hold
// the text, this says which placeholders they need.
enum class TSTextYearShift { None, Template, ByMaskLength };

// The facts of one DBMS kind. Templates use {F} for the wrapped expression,
// {M} for a period's data mask, {C} for a catalogue condition and {S} for a list of
// schema literals.
struct TSDBMSDialect {
  TSDBMSKind Kind;
  const char16_t* OpenQuote;
  const char16_t* CloseQuote;
  int MaxVarCharLength;
  bool BareAlias;
  const char16_t* TrueLiteral;
  const char16_t* FalseLiteral;
  const char16_t* DateOf;  // template with {F}
  bool CountDistinct;       // accepts COUNT(DISTINCT ...)
  bool CountDistinctAsCount;// writes COUNT(DISTINCT e) as COUNT(e)
  bool DerivedTables;
  TSGroupDerivedUnion GroupDerivedUnion;
  TSQuoteStyle QuoteStyle;
  // Column types by TSDataType ordinal; with dbv200 a set entry of ColumnTypesV200
  // replaces its type.
  const char16_t* ColumnTypes[11];
  const char16_t* ColumnTypesV200[11];
  int DefaultLongVarCharLength;  // length of a dtLongVarChar column given with length 0
  // Literal forms: text before, Delphi-style mask, text after.
  const char16_t* DatePrefix;
  const char16_t* DateMask;
  const char16_t* DateSuffix;
  const char16_t* DateTimePrefix;
  const char16_t* DateTimeMask;
  const char16_t* DateTimeSuffix;
  // One-year shift of a date column ({F}); empty for none. YearShiftDateTime, when
  // set, serves dtDateTime columns instead.
  const char16_t* YearShiftDate;
  const char16_t* YearShiftDateTime;
  TSTextYearShift YearShiftTextKind;
  // Template (Template kind), or three templates for masks of 4, 6 and 8 characters.
  const char16_t* YearShiftText[3];
  // Work tables: create words and suffix line by version (dbv100, dbv200).
  const char16_t* CreateTempTable[2];
  const char16_t* TempTableSuffix[2];
  bool TempTableHashPrefix;  // "#" before the work table's name
  // Catalogue select ({C}), its condition with schemas ({S}) and without; empty for none.
  const char16_t* CatalogSelect;
  const char16_t* CatalogSchemaCondition;
  const char16_t* CatalogNoSchemaCondition;
  bool CatalogTableNameOnly;  // a row holds the table name alone
  // Statements run right after connecting in LAN mode: one whose failure fails the
  // open, and one by version whose failure is ignored.
  const char16_t* MandatoryInitCommand;
  const char16_t* OptionalInitCommand[2];
  // A text expression ({F}) that groups, orders and compares by code points, as the data
  // stacks compare keys; nullptr where texts already compare so (a case-blind default
  // collation would fold keys that differ only in letter case into one group).
  const char16_t* BinaryText = nullptr;
  // What a work table's text column adds to its type for the same comparison.
  const char16_t* BinaryTextColumn = nullptr;
  // The type of a work table's text column longer than LongTextLength characters, one kept
  // outside the row, where the row's limit (MariaDB's 65,535 bytes) counts the full declared
  // width of inline texts: a few unsized levels would pass it. nullptr: every text inline.
  const char16_t* LongTextColumn = nullptr;
  int LongTextLength = 0;
};

// The record of a kind; a value outside the table gets an empty record.
const TSDBMSDialect& DBMSDialect(TSDBMSKind AKind);

QString GetDBMSOpenQuote(TSDBMSKind AKind);
QString GetDBMSCloseQuote(TSDBMSKind AKind);
int GetDBMSMaxVarCharLength(TSDBMSKind AKind);
// The name a DBMS kind is shown by (the description of the kind).
QString GetDBMSKindCaption(TSDBMSKind AKind);
QString FormatDBMSAlias(TSDBMSKind AKind, const QString& AAlias);
QString FormatDBMSColumnAlias(TSDBMSKind AKind, const QString& AAlias);
bool DBMSSupportsCountDistinct(TSDBMSKind AKind);
bool DBMSSupportsDerivedTables(TSDBMSKind AKind);
bool DBMSCanGroupDerivedUnion(TSDBMSKind AKind, bool AHasTotals);
QString GetDBMSColumnType(TSDBMSKind AKind, TSDBMSVersion AVersion, TSDataType ADataType, int ALength);
// The type of a work table's column: the column type, or the kind's long text type for a
// text longer than the kind keeps inline.
QString GetDBMSWorkColumnType(TSDBMSKind AKind, TSDBMSVersion AVersion, TSDataType ADataType, int ALength);
QString FormatDBMSFunction(TSDBMSKind AKind, TSDBMSFunctionKind AFunctionKind, const QString& AExpression);
// A text expression compared by code points (the expression itself where the kind needs nothing).
QString FormatDBMSBinaryText(TSDBMSKind AKind, const QString& AExpression);
// The addition to a work table's text column type for the same comparison; empty for none.
QString GetDBMSBinaryTextColumn(TSDBMSKind AKind);
// The identifier quoted for the kind; an embedded closing quote is doubled so that a
// name can never end the quoted identifier early.
QString QuoteDBMSName(TSDBMSKind AKind, const QString& AName, bool AIsAlias = false);

// One-year shift of a period column; empty when the kind has none for that type.
QString FormatDBMSYearShift(TSDBMSKind AKind, TSDataType APeriodDataType, const QString& AField,
                            const QString& ADataMask);
// The statement that creates a work table, and its suffix line (empty for none).
QString GetDBMSCreateTempTable(TSDBMSKind AKind, TSDBMSVersion AVersion);
QString GetDBMSTempTableSuffix(TSDBMSKind AKind, TSDBMSVersion AVersion);

// SQL literals, always written with the fixed English (UK) settings.
QString FormatDBMSBoolean(TSDBMSKind AKind, bool AValue);
QString FormatDBMSDate(TSDBMSKind AKind, TDateTime ADate);
QString FormatDBMSDateTime(TSDBMSKind AKind, TDateTime ADateTime);
// General format with 15 significant digits; an integral value keeps all its digits
// (codes up to 2^53 stay exact); a value that is not finite becomes NULL.
QString FormatDBMSNumber(double AValue);
// The text between single quotes with embedded quotes doubled. Servers that treat a
// backslash as an escape are connected with that turned off (NO_BACKSLASH_ESCAPES).
QString FormatDBMSString(const QString& AText);

// Appends the kind's initialisation statements to the two lists.
void AppendDBMSInitCommands(TSDBMSKind AKind, TSDBMSVersion AVersion, QStringList& AMandatory, QStringList& AOptional);

// The catalogue select of a kind for a schema list; empty when the kind has none.
QString GetDBMSCatalogSelect(TSDBMSKind AKind, const QStringList& ASchemas);

// Rewrites the identifier quotes of a stored SQL text from one kind's to another's,
// outside string literals and comments, so that values and remarks stay as written.
QString ConvertDBMSQuotes(const QString& ASQL, TSDBMSKind AOldKind, TSDBMSKind ANewKind);

// Writes a date-time with a Delphi-style mask (yyyy, mm, m, dd, d, hh, nn, ss, "text").
QString FormatDateTimeMask(const QString& AMask, TDateTime AValue);
