// TSKernelObject, the base of the objects a query reads its data through (facts, themes,
// templates): its data range, its kernel and stored query as the query model gives them, and
// the data-update answers; and the interface through which the query model opens them.
#pragma once

#include <memory>

#include "foundation/datetime.h"
#include "repository/datarange.h"
#include "repository/family.h"
#include "repository/localizedobject.h"

class TSKernel;
class TSKernelObject;
class TSLibrary;
class TSQuery;

TS_ENUM(TSDataRangeKind,
        drkMaximumRange, drkMinimumRange, drkNone)
TS_ENUM(TSDataRangeDetectionKind,
        drdkAutomatic, drdkSQLCommand, drdkSystemTable)

// What a kernel object needs of the query model, which builds kernels and reads data ranges
// (it lives above the repository); the query library installs it. Without one, kernel
// objects do not open and their data ranges are never read.
class TSKernelObjectModel {
 public:
  virtual ~TSKernelObjectModel() = default;
  // Builds the object's kernel and opens it; false leaves no kernel behind.
  virtual bool OpenKernelObject(TSKernelObject& AKernelObject) = 0;
  // Reads the data ranges of the object's historical facts; see TSKernelObject::UpdateDataRange.
  virtual bool UpdateDataRange(TSKernelObject& AKernelObject) = 0;
  // The object's stored query forgets a datamart object that is being deleted.
  virtual void RemoveDatamartObject(TSKernelObject& AKernelObject, TSRepositoryObject* ADatamartObject) {
    Q_UNUSED(AKernelObject);
    Q_UNUSED(ADatamartObject);
  }
};

void SetKernelObjectModel(TSKernelObjectModel* AModel);
TSKernelObjectModel* KernelObjectModel();

// What a package tells of the data it stores; the package, which owns the data warehouse of
// everything packaged, answers it (it lives above the repository).
class TSPackageData {
 public:
  virtual ~TSPackageData() = default;
  // When the packaged data were last updated at their source.
  virtual TDateTime GetPackageDataUpdateDateTime() const = 0;
  // When the query whose data the package stores was executed.
  virtual TDateTime GetPackageExecutionDateTime() const = 0;
};

// The package an object's data come from; nullptr for an object that is not packaged.
const TSPackageData* GetPackageData(const TSPlayGroundObject* AObject);

class TSKernelObject : public TSGuideObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSKernelObject, TSGuideObject)

 public:
  using TSGuideObject::TSGuideObject;
  ~TSKernelObject() override;

  // The kernel built at each opening; nullptr while the object is closed.
  TSKernel* GetKernel() const { return FKernel; }
  // The query model hands over the kernel it builds; an empty pointer frees it.
  template <class TKernel>
  void SetKernel(std::unique_ptr<TKernel> AKernel) {
    FKernel = AKernel.get();
    FKernelObject = std::move(AKernel);
  }
  // The stored query (templates), made by the query model on demand; nullptr for none.
  TSQuery* GetQuery() const { return FQuery; }
  template <class TQuery>
  void SetQuery(std::unique_ptr<TQuery> AQuery) {
    FQuery = AQuery.get();
    FQueryObject = std::move(AQuery);
  }
  void ReleaseQuery() {
    FQuery = nullptr;
    FQueryObject.reset();
  }

  // The span of dates with data; nullptr until acquired.
  TSDataRange* GetDataRange() const { return FDataRange; }
  virtual TSDataRange* AcquireDataRange();
  virtual void ReleaseDataRange();

  virtual TSDataRangeKind GetDataRangeKind() const = 0;
  virtual void SetDataRangeKind(TSDataRangeKind AKind) = 0;
  virtual TDateTime GetDataUpdateDateTime() const = 0;
  virtual TSDataUpdateKind GetDataUpdateKind() const = 0;
  // Refreshes the data ranges of the kernel's historical facts; true when some range was read
  // or nothing needed reading.
  virtual bool UpdateDataRange();
  // "In tempo reale", "Non disponibile", or the update time in the datamart's long format.
  QString GetDataUpdateTimeFrame() const;

  // The datamart's library, found through the owners; nullptr when there is none.
  TSLibrary* GetLibrary() const;

 protected:
  bool InternalOpen() override;
  void InternalClose() override;

  // The range the object owns (a template borrows its theme's and owns none).
  std::unique_ptr<TSDataRange> FOwnedDataRange;
  TSDataRange* FDataRange = nullptr;

 private:
  // Each pointer twice: typed for the query model, and as the base the repository can
  // close, write and free without knowing the query model's classes.
  TSKernel* FKernel = nullptr;
  std::unique_ptr<TSPlayGroundObject> FKernelObject;
  TSQuery* FQuery = nullptr;

 protected:
  std::unique_ptr<TSPlayGroundObject> FQueryObject;
};
