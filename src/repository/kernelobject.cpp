// Kernel objects: their data range, the texts of their data updates, and the hand-over of
// opening to the query model.
#include "repository/kernelobject.h"

#include "foundation/perioddate.h"
#include "foundation/product.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/library.h"

namespace {
// Hands opening and data range updates to one globally installed model, and both answer false
// while none is set. The model is not owned here. The data range, query and kernel each have a
// plain pointer beside an owning one, so code that frees the owned object also clears the plain
// pointer first.
TSKernelObjectModel* GKernelObjectModel = nullptr;
}

void SetKernelObjectModel(TSKernelObjectModel* AModel) { GKernelObjectModel = AModel; }
TSKernelObjectModel* KernelObjectModel() { return GKernelObjectModel; }

const TSPackageData* GetPackageData(const TSPlayGroundObject* AObject) {
  const TSDatawarehouse* datawarehouse = AObject ? AObject->GetDatawarehouse() : nullptr;
  return datawarehouse ? dynamic_cast<const TSPackageData*>(datawarehouse->Owner) : nullptr;
}

TSKernelObject::~TSKernelObject() {
  // The query and the kernel refer to this object: they go first.
  FQuery = nullptr;
  FQueryObject.reset();
  FKernel = nullptr;
  FKernelObject.reset();
}

TSDataRange* TSKernelObject::AcquireDataRange() {
  if (!FDataRange) {
    // A range that is already set is returned as it is, whether or not this object owns it.
    FOwnedDataRange = std::make_unique<TSDataRange>();
    FDataRange = FOwnedDataRange.get();
  }
  return FDataRange;
}

void TSKernelObject::ReleaseDataRange() {
  FDataRange = nullptr;
  FOwnedDataRange.reset();
}

bool TSKernelObject::UpdateDataRange() {
  return GKernelObjectModel && GKernelObjectModel->UpdateDataRange(*this);
}

QString TSKernelObject::GetDataUpdateTimeFrame() const {
  if (GetDataUpdateKind() == TSDataUpdateKind::dukLive) return QStringLiteral("In tempo reale");
  const TDateTime dateTime = GetDataUpdateDateTime();
  if (IsNullDateTime(dateTime)) return QStringLiteral("Non disponibile");
  const TSDatamart* datamart = GetDatamart();
  const TFormatSettings& settings = datamart ? datamart->FormatSettings : UserFormatSettings();
  return FormatPeriodDate(GetLongDateTimeFormat(settings), dateTime, TSPeriodScale::psDay, 1, 1, settings).toLower();
}

TSLibrary* TSKernelObject::GetLibrary() const {
  // The nearest library up the owner chain wins; the walk ends at an owner that is no play ground
  // object, and the datamart's library is the fallback.
  for (TSObject* owner = Owner; owner;) {
    if (auto* library = dynamic_cast<TSLibrary*>(owner)) return library;
    auto* object = dynamic_cast<TSPlayGroundObject*>(owner);
    owner = object ? object->Owner : nullptr;
  }
  const TSDatamart* datamart = GetDatamart();
  return datamart ? datamart->Library.get() : nullptr;
}

bool TSKernelObject::InternalOpen() {
  return GKernelObjectModel && GKernelObjectModel->OpenKernelObject(*this);
}

void TSKernelObject::InternalClose() {
  // Closing empties the range and closes the query but keeps both objects, while the kernel is
  // freed.
  if (FDataRange) FDataRange->Clear();
  if (FQueryObject) FQueryObject->Close();
  FKernel = nullptr;
  FKernelObject.reset();
}
