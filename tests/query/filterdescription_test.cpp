// The texts a filter shows without a lookup, and the states of a list of filters.
#include "foundation/product.h"
#include "queryfixture.h"
#include "repository/filter.h"
#include "repository/value.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

using O = TSFilterOperator;

// Filter takes the datamart's address, which works because the base class is built before it and
// destroyed after it. A test calls OnCustomers or OnAmount, sets the operator, then calls
// UpdateFilterDescription, which the helpers do not do themselves.
struct FilterDescriptionFixture : TSQueryFixture {
  TSFilter Filter{&Datamart};

  // A filter on the customers with one row per code.
  void OnCustomers(std::initializer_list<QString> ACodes) {
    Customer->SetDataType(TSDataType::dtVarChar);
    Filter.SetValue(Customer->GetValue());
    // An empty list adds no row but leaves the value set, which gives a filter without items.
    for (const QString& code : ACodes) {
      auto* row = new TSDataRecord(true);
      row->AddString(code, TSDataType::dtVarChar);
      Filter.ValueTable->DataTable->DataRecords().Add(row);
    }
  }
  // A filter on the amount with one row per constant.
  void OnAmount(std::initializer_list<double> ANumbers) {
    Filter.SetValue(Amount->GetValue());
    for (const double number : ANumbers) {
      auto* row = new TSDataRecord(true);
      row->AddDouble(number);
      Filter.ValueTable->DataTable->DataRecords().Add(row);
    }
  }
  QStringList Lines() const {
    QStringList result;
    for (int i = 0; i < Filter.Descriptions.Count(); ++i) result << Filter.Descriptions.Strings(i);
    return result;
  }
  // Read from the user's settings at run time, so the expected joined text follows the list
  // separator in force: with ';' it is "; ".
  QString Separator() const { return QString(UserFormatSettings().ListSeparator) + u' '; }
};

}  // namespace

TEST(FilterDescription, OneLinePerItemTheFirstWithItsOperator) {
  FilterDescriptionFixture f;
  f.OnCustomers({u"C1"_s, u"C2"_s, u"C3"_s});
  f.Filter.FilterOperator = O::foEqual;
  // The leftover line must be gone after the update: exactly three lines are expected, so the
  // update replaces the list and does not append to it.
  f.Filter.Descriptions.Add(u"stale"_s);
  UpdateFilterDescription(f.Filter);
  // Texts are shown quoted, as the filter shows them.
  EXPECT_EQ(f.Lines(), (QStringList{u"Uguale a 'C1'"_s, u"'C2'"_s, u"'C3'"_s}));
  EXPECT_EQ(f.Filter.GetDescription(), u"Uguale a 'C1'"_s + f.Separator() + u"'C2'"_s + f.Separator() + u"'C3'"_s);
  EXPECT_EQ(f.Filter.ExtendedDescription, QString());

  // Where it applies, and whether nulls pass.
  f.Filter.LevelEntity = f.Customer;
  f.Filter.AllowNulls = true;
  UpdateFilterDescription(f.Filter);
  EXPECT_EQ(f.Filter.ExtendedDescription, u", applicato a CUSTOMER, NULL ammessi"_s);
  // Each part of the extended text brings its own leading comma, so without the level the null
  // part still reads ", NULL ammessi".
  f.Filter.LevelEntity = nullptr;
  UpdateFilterDescription(f.Filter);
  EXPECT_EQ(f.Filter.ExtendedDescription, u", NULL ammessi"_s);
}

TEST(FilterDescription, EveryOperatorHasItsText) {
  // Text is the first line only. The constants are 1 and 5 in each case: a range puts both in that
  // line, the other operators at most the 1.
  const struct {
    O Operator;
    QString Text;
  } cases[] = {
      {O::foNotDefined, u"Non definito"_s},
      {O::foEqual, u"Uguale a kg 1,00"_s},
      {O::foNotEqual, u"Diverso da kg 1,00"_s},
      {O::foGreater, u"Maggiore di kg 1,00"_s},
      {O::foGreaterOrEqual, u"Maggiore o uguale a kg 1,00"_s},
      {O::foSmaller, u"Minore di kg 1,00"_s},
      {O::foSmallerOrEqual, u"Minore o uguale a kg 1,00"_s},
      {O::foLike, u"Contenente kg 1,00"_s},
      {O::foBetween, u"Da kg 1,00 (incluso) a kg 5,00 (incluso)"_s},
      {O::foFromEqualTo, u"Da kg 1,00 (incluso) a kg 5,00 (non incluso)"_s},
      {O::foFromToEqual, u"Da kg 1,00 (non incluso) a kg 5,00 (incluso)"_s},
      {O::foFromTo, u"Da kg 1,00 (non incluso) a kg 5,00 (non incluso)"_s},
  };
  for (const auto& c : cases) {
    FilterDescriptionFixture f;
    auto* weight = new TSMeasurement(&f.Library);
    auto* kg = new TSUnitOfMeasurement(weight);
    kg->SetCode(u"kg"_s);
    f.OnAmount({1, 5});
    f.Filter.UnitOfMeasurement = kg;
    f.Filter.FilterOperator = c.Operator;
    UpdateFilterDescription(f.Filter);
    // A range is one line; any other operator gives a line per constant.
    const bool range = Ord(c.Operator) >= Ord(O::foBetween);
    EXPECT_EQ(f.Filter.Descriptions.Count(), range ? 1 : 2) << EnumName(c.Operator).toStdString();
    // value(0) yields an empty string when there is no line, so a missing line fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(f.Lines().value(0), c.Text) << EnumName(c.Operator).toStdString();
  }
}

TEST(FilterDescription, ARangeWithoutItsSecondBoundAndAFilterWithoutItems) {
  FilterDescriptionFixture f;
  f.OnAmount({1});
  f.Filter.FilterOperator = O::foBetween;
  UpdateFilterDescription(f.Filter);
  // The missing bound leaves its place empty while its label stays, hence the two spaces before
  // the last "(incluso)".
  EXPECT_EQ(f.Lines(), (QStringList{u"Da 1,00 (incluso) a  (incluso)"_s}));

  FilterDescriptionFixture empty;
  empty.OnCustomers({});
  empty.Filter.FilterOperator = O::foEqual;
  // Without items nothing would overwrite an old text, so the update has to clear it.
  empty.Filter.SetDescription(u"stale"_s);
  UpdateFilterDescription(empty.Filter);
  EXPECT_EQ(empty.Filter.Descriptions.Count(), 0);
  EXPECT_EQ(empty.Filter.GetDescription(), QString());
}

TEST(FilterDescription, StatesOfAListOfFilters) {
  TSQueryFixture f;
  TSList filters(true);
  EXPECT_EQ(GetFilterStates(filters), TSFilterStates{});
  auto* active = new TSFilter(&f.Datamart);
  filters.Add(active);
  EXPECT_EQ(GetFilterStates(filters), TSFilterStates{TSFilterState::fsActive});
  auto* inactive = new TSFilter(&f.Datamart);
  inactive->Active = false;
  filters.Add(inactive);
  EXPECT_EQ(GetFilterStates(filters), (TSFilterStates{TSFilterState::fsActive, TSFilterState::fsInactive}));
  // Index 0 is the active filter. The states come from the filters now in the list, so fsActive
  // disappears with it.
  filters.Delete(0);
  EXPECT_EQ(GetFilterStates(filters), TSFilterStates{TSFilterState::fsInactive});
}
