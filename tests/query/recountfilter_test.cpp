// A distinct count's total under a filter on another measure: the regions whose amount passes
// the filter, on the embedded demo, with the documents (a count of distinct documents) beside
// the amount. The total counts the documents of the regions shown, or shows no value; it never
// counts those of the regions the filter left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

#include "data/datablock.h"
#include "data/datacell.h"
#include "data/dataplan.h"
#include "data/datastack.h"
#include "foundation/datarecord.h"
#include "foundation/datatable.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "query/scenery.h"
#include "query/shot.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/filter.h"
#include "repository/entity.h"
#include "repository/library.h"
#include "repository/presentation.h"
#include "repository/theme.h"
#include "repository/value.h"
#include "support/demohome.h"
#include "support/scriptedui.h"
#include "support/stacktext.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// The documents of a stack record: no value when undefined or null.
std::optional<double> FilteredRecountDocuments(const TSDataBlock& ABlock, int ARecord) {
  const quint8* record = ABlock.GetRecordAddress(ARecord);
  for (const auto& cell : ABlock.DataCells) {
    // Takes the first cell, other than the key, whose value is a distinct count. The tests run
    // from left to right, so each pointer is checked before it is followed.
    const TSDataColumn* column = cell->DataColumn;
    if (cell.get() == ABlock.KeyDataCell || !column || column->DraftKind != TSDraftKind::drfkData || !column->Plot ||
        !column->Plot->Seed || !column->Plot->Seed->Value ||
        column->Plot->Seed->Value->GetFunctionKind() != TSFunctionKind::fkCountDistinct)
      continue;
    // Both states mean that the cell has no number to read, so they are tested before GetDouble.
    if (ABlock.IsUndefined(record, cell->Id) || ABlock.IsNull(record, cell->Id)) return std::nullopt;
    return cell->GetDouble(record);
  }
  // A missing column must fail by itself: the empty result alone would pass for a total that shows
  // no value.
  ADD_FAILURE() << "no documents column";
  return std::nullopt;
}

// Shared by the reference statements, which put their columns in front and may append conditions,
// so it has to end inside the where clause. The upper bound leaves out 1 January 2012.
constexpr auto FilteredRecountFrom = u"from \"VENDITE\" V "
                                     u"join \"CLIENTI\" C on C.\"COD_CLIENTE\" = V.\"COD_CLIENTE\" "
                                     u"join \"PROVINCE\" P on P.\"COD_PROVINCIA\" = C.\"COD_PROVINCIA\" "
                                     u"where V.\"GIORNO\" >= '2011-01-01' and V.\"GIORNO\" < '2012-01-01'";

// Holds the demo session and runs the reference statements straight on the database, so that the
// stack is compared with figures the query model had no part in.
class FilteredRecount : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallKernelObjectModel();
    InstallDisplays();
  }
  // Runs even when an ASSERT has ended the test early, so the session is closed on that path too.
  void TearDown() override { Demo.Close(); }

  // Runs ASelect; its rows as (first column, second column as a number).
  std::map<QString, double> Select(TSDatabaseEngine& AEngine, const QString& ASelect) {
    std::map<QString, double> rows;
    // ADD_FAILURE does not stop the test: the caller goes on with an empty map.
    if (!AEngine.ExecSelect(ASelect, false)) {
      ADD_FAILURE() << AEngine.ErrorMessage.toStdString() << "\n" << ASelect.toStdString();
      return rows;
    }
    for (; !AEngine.Eof; AEngine.NextRecord()) {
      bool isNull = false;
      // Trimmed, as the stack's keys are later, so that padding in a code cannot part the two.
      // Equal keys overwrite one another, so each statement must give a key once.
      rows[AEngine.GetString(0, isNull).trimmed()] = AEngine.GetDouble(1, isNull, false);
    }
    return rows;
  }

  // Keeps the texts shown to the user for the check after Execute.
  TSScriptedMessageUI Ui;
  TSDemoSession Demo;
};

TEST_F(FilteredRecount, ATotalOfDistinctDocumentsCountsOnlyTheRegionsTheAmountFilterKeeps) {
  TSDemoHome& home = SQLiteHome();
  ASSERT_TRUE(home.Written) << home.Error.toStdString();
  TSDatamart* datamart = Demo.OpenDatamart(home.Folder.path());
  ASSERT_NE(datamart, nullptr);
  TSDatabaseEngine& engine = *datamart->Database->DatabaseEngine();
  const QString from = QString::fromUtf16(FilteredRecountFrom);
  // The amounts and documents of each region, by the database; the filter keeps the regions
  // above the median amount.
  const std::map<QString, double> amounts =
      Select(engine, u"select P.\"COD_REGIONE\", sum(V.\"IMPORTO\") "_s + from + u" group by P.\"COD_REGIONE\""_s);
  const std::map<QString, double> documents = Select(
      engine, u"select P.\"COD_REGIONE\", count(distinct V.\"NUM_DOCUMENTO\") "_s + from + u" group by P.\"COD_REGIONE\""_s);
  // Also guards the indexes below: with no regions, size() / 2 - 1 would wrap around.
  ASSERT_GT(amounts.size(), 4u);
  std::vector<double> sorted;
  for (const auto& [region, amount] : amounts) sorted.push_back(amount);
  std::sort(sorted.begin(), sorted.end());
  // Halfway between two regions' amounts, so that no rounding decides on either.
  const double threshold = (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;
  // With seven different amounts the threshold lies between sorted[2] and sorted[3] and four
  // regions are kept; with six it lies between the same two and three are kept.
  QStringList kept;
  for (const auto& [region, amount] : amounts)
    if (amount > threshold) kept << u"'"_s + region + u"'"_s;
  // Asked of the database as a whole, since adding up the regions would count a document twice if
  // it had rows in two of them. Without a group by a single row returns, and the constant column
  // only fills the place of the key.
  const double all = Select(engine, u"select '', count(distinct V.\"NUM_DOCUMENTO\") "_s + from)[QString()];
  const double filtered =
      Select(engine, u"select '', count(distinct V.\"NUM_DOCUMENTO\") "_s + from + u" and P.\"COD_REGIONE\" in ("_s +
                         kept.join(u", "_s) + u")"_s)[QString()];
  // If the two counts were equal, a total that ignored the filter would pass unnoticed.
  ASSERT_LT(filtered, all);

  auto* tpl = static_cast<TSTemplate*>(datamart->Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s));
  ASSERT_NE(tpl, nullptr);
  TSQuery query(datamart->PlayGroundGrant);
  query.KernelObject = tpl;
  ASSERT_TRUE(query.Open());
  TSRequest& request = *query.Request;
  auto* region = dynamic_cast<TSLevelEntity*>(datamart->Library->Dimensions.FindByCode(u"REGIONE"_s));
  ASSERT_NE(region, nullptr);
  request.LevelEntities.Add(region);
  auto* amount = dynamic_cast<TSValueEntity*>(datamart->Library->Measures.FindByCode(u"IMPORTO"_s));
  ASSERT_NE(amount, nullptr);
  // The count is only shown; the filter below bears on the other measure, which is the case under
  // test.
  request.QuantityEntities.Add(datamart->Library->Measures.FindByCode(u"NUM_DOCUMENTI"_s));
  request.QuantityEntities.Add(amount);
  // The same days as in FilteredRecountFrom. Change both together, or the stack and the reference
  // figures cover different sales.
  request.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31), true);
  // "Maggiore di" the threshold, at the regions' level.
  auto* filter = new TSFilter(datamart);
  filter->SetValue(amount->GetValue());
  filter->FilterOperator = TSFilterOperator::foGreater;
  // Makes the filter compare a region's whole amount, the figure kept was chosen by, and not that
  // of some finer level.
  filter->LevelEntity = region;
  auto* row = new TSDataRecord(true);
  row->AddDouble(threshold);
  filter->ValueTable->DataTable->DataRecords().Add(row);
  request.AddFilter(nullptr, filter);
  ASSERT_TRUE(request.Check(false));
  ASSERT_TRUE(query.Execute());
  // Execute may succeed and still have told the user something, so this is checked apart.
  EXPECT_EQ(Ui.TakeShownTexts(), QStringList());

  const TSDataStack& stack = *query.Response->Shot->DataStack;
  // One level gives two blocks: the grand total in block 0 and the regions in block 1.
  ASSERT_EQ(stack.DataBlocks.size(), 2u);
  const TSDataBlock& regions = *stack.DataBlocks[1];
  // Shows first that the filter did its work on the regions, without which the total would prove
  // nothing.
  EXPECT_EQ(regions.RecordCount, kept.size());
  for (int r = 0; r < regions.RecordCount; ++r) {
    // A key the database did not return makes at() throw, which also fails the test.
    const QString key = StackKeyText(regions, regions.GetRecordAddress(r)).trimmed();
    EXPECT_EQ(FilteredRecountDocuments(regions, r), std::optional<double>(documents.at(key))) << key.toStdString();
  }
  const TSDataBlock& total = *stack.DataBlocks[0];
  ASSERT_EQ(total.RecordCount, 1);
  const std::optional<double> shown = FilteredRecountDocuments(total, 0);
  // The message is built only on failure, and then shown holds a value, so it can be read there.
  EXPECT_TRUE(!shown || *shown == filtered) << *shown << " shown, " << filtered << " in the regions kept, " << all
                                            << " in all";
  query.Close();
}

}  // namespace
