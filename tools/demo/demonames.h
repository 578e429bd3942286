// The names the demo's database and its configuration share: tables, system-table codes
// and the demo's dates.
#pragma once

namespace demo {

// The demo's current date and the span its sales cover.
inline constexpr int FirstYear = 2009;
inline constexpr int LastYear = 2011;
// The budget runs one year past the sales, as a plan does.
inline constexpr int LastBudgetYear = 2012;
// The calendar tables reach one year either side of the facts.
inline constexpr int FirstCalendarYear = 2008;
inline constexpr int LastCalendarYear = 2012;
// The fiscal year begins in April.
inline constexpr int FiscalBeginMonth = 4;

// Dimension tables.
inline constexpr char16_t Categories[] = u"CATEGORIE";
inline constexpr char16_t Subcategories[] = u"SOTTOCATEGORIE";
inline constexpr char16_t Articles[] = u"ARTICOLI";
inline constexpr char16_t Regions[] = u"REGIONI";
inline constexpr char16_t Provinces[] = u"PROVINCE";
inline constexpr char16_t Customers[] = u"CLIENTI";
inline constexpr char16_t Agents[] = u"AGENTI";
inline constexpr char16_t Channels[] = u"CANALI";
// Period tables: one row per day, one row per month.
inline constexpr char16_t Days[] = u"CALENDARIO";
inline constexpr char16_t Months[] = u"MESI";
// Measure tables, and the copy of the last year's sales that a spanning reads.
inline constexpr char16_t Sales[] = u"VENDITE";
inline constexpr char16_t LastYearSales[] = u"VENDITE_2011";
inline constexpr char16_t Budget[] = u"BUDGET";
// System tables.
inline constexpr char16_t DataRanges[] = u"ENV_RANGES";
inline constexpr char16_t DataUpdates[] = u"ENV_UPDATES";
inline constexpr char16_t HookDays[] = u"ENV_HOOKDAYS";
inline constexpr char16_t TableSets[] = u"ENV_TABLESETS";

// Codes the system tables hold: facts, families, hook days and a time dimension.
inline constexpr char16_t SalesFact[] = u"VENDITE";
inline constexpr char16_t BudgetFact[] = u"BUDGET";
inline constexpr char16_t SalesFamily[] = u"VENDITE";
inline constexpr char16_t BudgetFamily[] = u"BUDGET";
inline constexpr char16_t ClosingHookDay[] = u"CHIUSURA";
inline constexpr char16_t LastLoadHookDay[] = u"ULTIMO_CARICAMENTO";
// The sales' time dimension, which the spanning names.
inline constexpr char16_t SalesTimeDimension[] = u"DATA";

}  // namespace demo
