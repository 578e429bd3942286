// Item displays per data type: the raw text, the date, the export value and the null
// label, read from cells that the load filled.
#include <gtest/gtest.h>

#include "displayfixture.h"
#include "foundation/dataformatter.h"
#include "foundation/formatsettings.h"
#include "repository/period.h"

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

namespace {

// Stands in for a repository value: the constructor arguments are what the getters answer, so one
// class serves each data type. The display format is empty; the tests give the display a formatter
// of their own.
class TSTestItemValue : public TSValue {
  TS_TAGFILE_CLASS(TSTestItemValue, TSValue)

 public:
  TSTestItemValue() = default;
  TSTestItemValue(TSDataType AType, int ALength, TSPeriod* APeriod = nullptr)
      : FType(AType), FLength(ALength), FPeriod(APeriod) {}
  int GetDataLength() const override { return FLength; }
  TSDataType GetDataType() const override { return FType; }
  QString GetDisplayFormat() const override { return {}; }
  TSPeriod* GetPeriod() const override { return FPeriod; }
  TSValueKind Kind() const override { return TSValueKind::vkItem; }

 private:
  TSDataType FType = TSDataType::dtInteger;
  int FLength = 0;
  // Not deleted here, so the period must outlive the value. In the cyclic test it does, being
  // declared first on the stack.
  TSPeriod* FPeriod = nullptr;
};

// String types load Text and the others load Number; the unused one stays empty or 0. For date
// types Number counts days from 30 December 1899, with the time as the fraction.
struct TSItemCase {
  TSDataType Type;
  int Length;
  double Number;
  QString Text;
  QString ExpectedText;
  QVariant ExpectedVariant;
};

}  // namespace

TEST(ItemDisplayTest, EachDataTypeAsTextDateAndVariant) {
  // The locale is named, so the decimal comma in "2,5" does not depend on the machine's settings.
  const TFormatSettings& settings = GetLocaleFormatSettings(LocaleItalian);
  TSNumberFormatter numbers(u"0.##"_s, &settings);
  // The mask has no time part: 40909.5, noon on 1 January 2012, shows as 01/01/2012, while its
  // variant keeps 12:00.
  TSDateTimeFormatter dates(u"dd/mm/yyyy"_s, &settings, TSPeriodScale::psDay, 1, 1);
  TSBooleanFormatter booleans(u"Falso;Vero"_s, &settings);
  const QString ansi = u"Citt\u00e0 \u20ac \u00bd"_s;  // bytes E0, 80 and BD in Windows-1252
  const std::vector<TSItemCase> cases = {
      {TSDataType::dtChar, 20, 0, ansi, ansi, ansi},
      {TSDataType::dtVarChar, 20, 0, ansi, ansi, ansi},
      {TSDataType::dtLongVarChar, 0, 0, ansi, ansi, ansi},
      {TSDataType::dtWideChar, 10, 0, u"\u03a9\u03bc\u03ad\u03b3\u03b1"_s, u"\u03a9\u03bc\u03ad\u03b3\u03b1"_s,
       u"\u03a9\u03bc\u03ad\u03b3\u03b1"_s},
      {TSDataType::dtWideVarChar, 0, 0, u"\u65e5\u672c\u8a9e"_s, u"\u65e5\u672c\u8a9e"_s, u"\u65e5\u672c\u8a9e"_s},
      {TSDataType::dtInteger, 0, 42, {}, u"42"_s, 42.0},
      {TSDataType::dtSmallint, 0, -7, {}, u"-7"_s, -7.0},
      {TSDataType::dtDouble, 0, 2.5, {}, u"2,5"_s, 2.5},
      {TSDataType::dtBoolean, 0, 1, {}, u"Vero"_s, true},
      // Before 30 December 1899: no spreadsheet serial, the text instead.
      {TSDataType::dtDate, 0, -10, {}, u"20/12/1899"_s, u"20/12/1899"_s},
      {TSDataType::dtDateTime, 0, 40909.5, {}, u"01/01/2012"_s, QDateTime(QDate(2012, 1, 1), QTime(12, 0))},
  };
  TSTestLevel level(TSDataType::dtInteger);
  level.SetNullLabel(u"(nessuno)"_s);
  TSDataEngine dataEngine;
  TSStackBuilder builder(dataEngine, {&level}, false);
  std::unique_ptr<TSDataStack> stack = std::move(builder.Stack);
  dataEngine.DataStack = stack.get();
  TSDataBlock* block = stack->DataBlock(0);
  TSMemoryEngine engine;
  // Column 0 is the level's key, with keys 1 and 2 for two records. Each case then adds a column
  // with its value in the first record and a null in the second.
  engine.AddColumn(TSDataType::dtInteger);
  engine.Add(0, 1);
  engine.Add(0, 2);
  std::vector<TSDataCell*> cells;
  for (const TSItemCase& c : cases) {
    const int column = engine.AddColumn(c.Type);
    auto dataColumn = std::make_unique<TSDataColumn>();
    // SeqNo ties the cell to the engine column just added. Cells and columns must all be in place
    // before Load, which fills them.
    dataColumn->SeqNo = column;
    TSDataCell* cell = CreateDataCell(block, c.Type, c.Length);
    cell->DataColumn = stack->AddDataColumn(std::move(dataColumn));
    cells.push_back(cell);
    const bool text = GetDataTypeKind(c.Type) == TSDataTypeKind::dtkString;
    if (text) {
      engine.AddText(column, c.Text);
      engine.AddText(column, {}, true);
    } else {
      engine.Add(column, c.Number);
      engine.Add(column, 0, true);
    }
  }
  engine.Start();
  ASSERT_TRUE(stack->Load(&engine));
  // Needed before CreateItemDisplay. Only EXPECT checks follow, since a failed ASSERT would return
  // and skip the reset of the factory at the end.
  InstallDisplays();
  // Keeps the values alive while displays point to them; being on the heap, they do not move when
  // the vector grows.
  std::vector<std::unique_ptr<TSTestItemValue>> values;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const TSItemCase& c = cases[i];
    auto* display = static_cast<TSItemDisplay*>(block->CreateItemDisplay(cells[i]));
    values.push_back(std::make_unique<TSTestItemValue>(c.Type, c.Length));
    // The link to the level is what lets the null record find the label "(nessuno)".
    values.back()->SetEntity(&level);
    display->SetValue(values.back().get());
    // The formatter and the text kind must match the data type. Strings get neither and show their
    // raw text.
    switch (GetDataTypeKind(c.Type)) {
      case TSDataTypeKind::dtkNumber:
        display->Fetcher->DataFormatter = &numbers;
        display->TextKind = TSItemTextKind::itkNumber;
        break;
      case TSDataTypeKind::dtkDateTime:
        display->Fetcher->DataFormatter = &dates;
        display->TextKind = TSItemTextKind::itkDateTime;
        break;
      case TSDataTypeKind::dtkBoolean:
        display->Fetcher->DataFormatter = &booleans;
        display->TextKind = TSItemTextKind::itkBoolean;
        break;
      default: break;
    }
    // Fetch reads the current record, so moving comes first, and a new Fetch is needed after the
    // move to the null record.
    block->GotoRecord(0, true);
    display->Fetch(false, false, false);
    const QString name = QString::fromLatin1(EnumNameView(c.Type));
    EXPECT_EQ(display->AsText(), c.ExpectedText) << name.toStdString();
    EXPECT_EQ(display->AsVariant({}), c.ExpectedVariant) << name.toStdString();
    if (c.Type == TSDataType::dtBoolean) {
      EXPECT_EQ(display->AsVariant({TSExportFormatOption::efoBooleanAsString}), QVariant(u"Vero"_s));
    }
    const bool isDate = GetDataTypeKind(c.Type) == TSDataTypeKind::dtkDateTime;
    // The date is the loaded number even for -10, which the variant can only export as text; types
    // that are no dates answer NullDateTime.
    EXPECT_EQ(display->AsDateTime(), isDate ? c.Number : NullDateTime) << name.toStdString();
    // The null row shows the entity's null label and exports a null.
    block->GotoRecord(1, true);
    display->Fetch(false, false, false);
    EXPECT_EQ(display->AsText(), u"(nessuno)"_s) << name.toStdString();
    // A variant holding nullptr, which differs from an empty string and from a default QVariant,
    // whose type is unknown.
    EXPECT_EQ(display->AsVariant({}).typeId(), QMetaType::Nullptr) << name.toStdString();
    EXPECT_EQ(display->AsDateTime(), NullDateTime);
  }
  SetDataBlockDisplayFactory(nullptr);
}

TEST(ItemDisplayTest, CyclicPeriodsExportAsText) {
  TSPeriod months;
  months.PeriodScale = TSPeriodScale::psMonthOfTheYear;
  months.DataMask = u"mm"_s;
  TSTestLevel level(TSDataType::dtDate);
  TSDataEngine dataEngine;
  TSStackBuilder builder(dataEngine, {&level}, false);
  std::unique_ptr<TSDataStack> stack = std::move(builder.Stack);
  dataEngine.DataStack = stack.get();
  TSMemoryEngine engine;
  engine.AddColumn(TSDataType::dtDate);
  engine.Add(0, 40940);  // 1 February 2012
  engine.Start();
  ASSERT_TRUE(stack->Load(&engine));
  InstallDisplays();
  TSDataBlock* block = stack->DataBlock(0);
  // The level's key is itself the date here, so its own cell is displayed and no further column is
  // needed.
  auto* display = static_cast<TSItemDisplay*>(block->CreateItemDisplay(block->KeyDataCell));
  TSTestItemValue value(TSDataType::dtDate, 0, &months);
  display->SetValue(&value);
  // Set by SetValue from the value's cyclic period, before anything is fetched.
  EXPECT_TRUE(display->DisplayStates.Contains(TSDisplayState::dsDateTimeAsString));
  const TFormatSettings& settings = GetLocaleFormatSettings(LocaleItalian);
  TSDateTimeFormatter monthNames(u"mmmm"_s, &settings, TSPeriodScale::psMonthOfTheYear, 1, 1);
  display->Fetcher->DataFormatter = &monthNames;
  display->TextKind = TSItemTextKind::itkDateTime;
  block->GotoRecord(0, true);
  display->Fetch(false, false, false);
  // An ordinary date would export as a QDateTime and fail here. Comparing with the shown text
  // avoids fixing the month's name, and the next check rules out two empty strings.
  EXPECT_EQ(display->AsVariant({}), QVariant(display->AsText()));
  EXPECT_FALSE(display->AsText().isEmpty());
  // The factory is shared by the whole program, so it is reset for the tests that run afterwards.
  SetDataBlockDisplayFactory(nullptr);
}
