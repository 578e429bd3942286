// Where the grant keeps the list engines: one lookup per level entity, one scan per level
// entity and fact list (of each family its first fact only), and the list sheets made
// through the creators installed for their classes.
#include "query/kernel.h"
#include "query/listdataengine.h"
#include "queryfixture.h"
#include "repository/fact.h"
#include "repository/grant.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

class ListEngineTest : public testing::Test {
 protected:
  ListEngineTest() {
    grant.SetDatamart(&f.Datamart);
    grant.GrantParams = std::make_unique<TSGrantParams>();
    f.Datamart.PlayGroundGrant = &grant;
  }
  ~ListEngineTest() override { f.Datamart.PlayGroundGrant = nullptr; }

  TSQueryFixture f;
  TSGrant grant;
};

}  // namespace

TEST_F(ListEngineTest, OnlyTheFirstFactOfAFamilyIsScanned) {
  TSFact* secondStock = f.NewFact(u"F_STOCK_2"_s, f.Stock, f.Date);
  for (TSFact* fact : {f.SalesFact, f.StockFact, secondStock}) ASSERT_TRUE(fact->Open());
  TSScan* products = AcquireScan(nullptr, f.Product);
  ASSERT_NE(products, nullptr);
  EXPECT_EQ(products->Facts, (std::vector<TSFact*>{f.SalesFact, f.StockFact}));
  // The customers are in the sales only.
  TSScan* customers = AcquireScan(nullptr, f.Customer);
  EXPECT_EQ(customers->Facts, (std::vector<TSFact*>{f.SalesFact}));
  EXPECT_EQ(AcquireScan(nullptr, f.Product), products);
  EXPECT_EQ(grant.GrantParams->Scans.Count(), 2);
  // A kernel's own facts make another list, and another scan.
  TSScan* ofStock = AcquireScan(f.StockFact->GetKernel(), f.Product);
  ASSERT_NE(ofStock, nullptr);
  EXPECT_NE(ofStock, products);
  EXPECT_EQ(ofStock->GetLevelEntity(), f.Product);
}

TEST_F(ListEngineTest, ALookupOnlyForAnEntityThatHasOne) {
  // Without a dimension table the customer has no lookup.
  EXPECT_EQ(AcquireLookup(f.Customer), nullptr);
  EXPECT_EQ(AcquireValueLookup(f.Amount->GetValue()), nullptr);
  EXPECT_EQ(AcquireLookup(nullptr), nullptr);
  EXPECT_TRUE(grant.GrantParams->Lookups.IsEmpty());
}

TEST_F(ListEngineTest, AListSheetComesFromTheCreatorOfItsClass) {
  auto* lookup = new TSLookup(&grant);
  grant.GrantParams->Lookups.Add(lookup);
  // The class's own sheet, owned by the engine, with the engine's datamart.
  TSListSheet* sheet = lookup->AcquireListSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->Kind(), TSSheetKind::shkLookup);
  EXPECT_EQ(sheet->Owner, lookup);
  EXPECT_EQ(sheet->GetDatamart(), &f.Datamart);
  EXPECT_TRUE(sheet->Opened());
  EXPECT_EQ(lookup->AcquireListSheet(), sheet);
  // An installed creator makes the sheets of its class.
  auto* scan = new TSScan(&grant);
  grant.GrantParams->Scans.Add(scan);
  int made = 0;
  RegisterListSheetClass(TSListSheetClass::lscScanSheet, [&](TSListDataEngine* AOwner) {
    ++made;
    return std::make_unique<TSScanSheet>(AOwner);
  });
  ASSERT_NE(scan->AcquireListSheet(), nullptr);
  EXPECT_EQ(scan->ListSheet->Kind(), TSSheetKind::shkScan);
  EXPECT_EQ(made, 1);
  RegisterListSheetClass(TSListSheetClass::lscScanSheet, {});
}
