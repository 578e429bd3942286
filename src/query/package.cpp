// The package's own data warehouse, datamart and query.
#include "query/package.h"

#include "query/query.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/grant.h"

TS_REGISTER_TAGFILE_CLASS(TSPackage);

TSPackage::TSPackage(TSObject* AOwner)
    : TSPlayGroundObject(AOwner), FDatawarehouse(std::make_unique<TSDatawarehouse>(this)) {
  FDatamart = new TSDatamart(FDatawarehouse.get());
  FDatamart->PlayGroundGrant = FDatamart->FullRightsGrant.get();
  Query = std::make_unique<TSQuery>(FDatamart->FullRightsGrant.get());
  Query->Package = this;
}

TSPackage::~TSPackage() {
  // The query works on the datamart: it goes first.
  Query.reset();
  FDatamart = nullptr;
  FDatawarehouse.reset();
}
