// TSPackage, a query kept with the data it needs: here what the query model reads of it (its
// own data warehouse and datamart, under which everything packaged runs, the times of its
// data, and its query); its stored streams, hook-day dates, preferences and file form come
// with the package's reading.
#pragma once

#include <memory>

#include "foundation/datetime.h"
#include "repository/kernelobject.h"
#include "repository/playgroundobject.h"

class TSDatamart;
class TSDatawarehouse;
class TSQuery;

class TSPackage : public TSPlayGroundObject, public TSPackageData {
  TS_TAGFILE_CLASS(TSPackage, TSPlayGroundObject)

 public:
  // Makes the package's data warehouse with one datamart, whose user is its grant of full
  // rights, and the query on that grant.
  explicit TSPackage(TSObject* AOwner = nullptr);
  ~TSPackage() override;

  // When the source data were last updated, and when the query was executed.
  TDateTime DataUpdateDateTime = NullDateTime;
  TDateTime ExecutionDateTime = NullDateTime;
  std::unique_ptr<TSQuery> Query;

  // Everything below the package works on the package's own data warehouse and datamart,
  // and so counts as packaged.
  TSDatamart* GetDatamart() const override { return FDatamart; }
  TSDatawarehouse* GetDatawarehouse() const override { return FDatawarehouse.get(); }
  TDateTime GetPackageDataUpdateDateTime() const override { return DataUpdateDateTime; }

  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}

 private:
  // Owned through the data warehouse.
  TSDatamart* FDatamart = nullptr;
  std::unique_ptr<TSDatawarehouse> FDatawarehouse;
};
