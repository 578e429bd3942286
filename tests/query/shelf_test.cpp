// Shelves: a query finds the shelf of its levels among its own, a shelf that cannot be used
// leaves the grant's list and is freed there once, and a response forgets the shelves it is
// asked to while the grant keeps them for its other queries.
#include "query/request.h"
#include "query/response.h"
#include "query/shelf.h"
#include "queryfixture.h"
#include "repository/grant.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

class ShelfTest : public testing::Test {
 protected:
  ShelfTest() {
    grant.SetDatamart(&f.Datamart);
    f.Datamart.Database->States.Include(TSObjectState::osDisabled);
    grant.GrantParams = std::make_unique<TSGrantParams>();
    query.KernelObject = f.SalesFact;
  }
  // A shelf of the levels kept in the grant's list and used by the query.
  TSShelf* UsedShelf(std::initializer_list<TSLevelEntity*> ALevels) {
    auto* shelf = new TSShelf(&grant);
    for (TSLevelEntity* level : ALevels) shelf->LevelEntities.push_back(level);
    grant.GrantParams->Shelves.Add(shelf);
    query.Shelves.Add(shelf);
    return shelf;
  }
  bool Shown(int AId, const QStringList& AArgs) {
    DrainDeferredMessages();
    const QString text = SplitMessageMarkup(GetEventMessage(AId, AArgs)).Text;
    for (const TSMsgBoxRequest& dialog : ui.Dialogs)
      if (dialog.Text == text) return true;
    return false;
  }

  TSScriptedMessageUI ui;
  TSQueryFixture f;
  TSGrant grant;
  TSQuery query{&grant};
};

std::unique_ptr<TSList> Levels(std::initializer_list<TSLevelEntity*> ALevels) {
  auto result = std::make_unique<TSList>(false);
  for (TSLevelEntity* level : ALevels) result->Add(level);
  return result;
}

}  // namespace

TEST_F(ShelfTest, TheQuerysOwnShelfOfTheSameLevelsInTheSameOrderServes) {
  TSShelf* shelf = UsedShelf({f.Customer, f.Product});
  EXPECT_EQ(FindShelf(&query.Shelves, *Levels({f.Customer, f.Product})), shelf);
  EXPECT_EQ(FindShelf(&query.Shelves, *Levels({f.Product, f.Customer})), nullptr);
  EXPECT_EQ(FindShelf(&query.Shelves, *Levels({f.Customer})), nullptr);
  EXPECT_EQ(FindShelf(nullptr, *Levels({f.Customer})), nullptr);
  EXPECT_TRUE(query.AcquireShelf(*Levels({f.Customer, f.Product}), true));
  EXPECT_EQ(grant.GrantParams->Shelves.Count(), 1);
  EXPECT_EQ(shelf->GetLevelEntity(), f.Product);
  EXPECT_EQ(shelf->Kind(), TSDataEngineKind::dekShelf);
}

// A shelf that cannot be prepared says so when asked, and leaves the grant's list, which
// frees it (a second free would stop the sanitizer build).
TEST_F(ShelfTest, AShelfThatFailsLeavesTheGrantsListFreedOnce) {
  f.Product->SetDescription(u"Prodotto"_s);
  EXPECT_FALSE(query.AcquireShelf(*Levels({f.Customer, f.Product}), true));
  EXPECT_TRUE(Shown(9537, {u"Prodotto"_s}));
  EXPECT_TRUE(grant.GrantParams->Shelves.IsEmpty());
  EXPECT_TRUE(query.Shelves.IsEmpty());

  // Without notices it fails silently.
  ui.Dialogs.clear();
  EXPECT_FALSE(query.AcquireShelf(*Levels({f.Product}), false));
  DrainDeferredMessages();
  EXPECT_TRUE(ui.Dialogs.isEmpty());
  EXPECT_TRUE(grant.GrantParams->Shelves.IsEmpty());
  // Nor is there a shelf of no levels.
  EXPECT_FALSE(query.AcquireShelf(*Levels({}), true));
}

TEST_F(ShelfTest, AResponseForgetsTheShelvesItIsAskedToButTheGrantKeepsThem) {
  ASSERT_TRUE(f.SalesFact->Open());
  TSShelf* customers = UsedShelf({f.Customer});
  TSShelf* days = UsedShelf({f.Customer, f.Date});
  UsedShelf({f.Date, f.Product});
  TSResponse& response = *query.Response;

  // Temporal shelves go: those whose last level is a time level.
  response.ResponseStates.Include(TSResponseState::rsClearTemporalShelves);
  ASSERT_TRUE(query.Execute());
  ASSERT_EQ(query.Shelves.Count(), 2);
  EXPECT_EQ(query.Shelves[0], customers);
  EXPECT_NE(query.Shelves[1], days);
  EXPECT_EQ(grant.GrantParams->Shelves.Count(), 3);
  EXPECT_FALSE(response.ResponseStates.Contains(TSResponseState::rsClearTemporalShelves));

  // All of them go, and asking for both clears all.
  response.ResponseStates.Include(TSResponseState::rsClearShelves);
  response.ResponseStates.Include(TSResponseState::rsClearTemporalShelves);
  ASSERT_TRUE(query.Execute());
  EXPECT_TRUE(query.Shelves.IsEmpty());
  EXPECT_EQ(grant.GrantParams->Shelves.Count(), 3);
  EXPECT_FALSE(response.ResponseStates.Contains(TSResponseState::rsClearShelves));
  EXPECT_FALSE(response.ResponseStates.Contains(TSResponseState::rsClearTemporalShelves));
}
