// The request: its time selections and the part of its opening the query relies on.
#include "query/request.h"

#include "query/kernel.h"
#include "repository/theme.h"

TS_REGISTER_TAGFILE_CLASS(TSRequest);

TSTimeRange TSTimeSet::GetRequestTimeRange(int ASeason) const {
  if (ASeason < 0 || ASeason >= int(RequestTimeRanges.size())) return {};
  return RequestTimeRanges[std::size_t(ASeason)];
}

TSRequest::TSRequest(TSObject* AOwner) : TSQueryObject(AOwner) {}

TSRequest::~TSRequest() = default;

void TSRequest::Clear() {
  inherited::Clear();
  IntervalKinds = {};
  IntervalCount = 1;
  IntervalPeriod = nullptr;
  IntervalPeriods.fill(nullptr);
  LevelEntities.Clear();
  PeriodMode = TSPeriodMode::pmSimple;
  ScalePeriod = nullptr;
  SeasonCount = 1;
  PrimaryScenery = std::make_unique<TSScenery>();
  SecondaryScenery.reset();
}

bool TSRequest::InternalOpen() {
  // The request works on the kernel of the query's theme or template.
  const TSQuery* query = GetQuery();
  return query && query->KernelObject && query->KernelObject->Open();
}

bool TSRequest::Check(bool AIsDesigning) {
  Q_UNUSED(AIsDesigning);
  return GetKernel() != nullptr;
}

void TSRequest::ApplyHooks(bool ACheckScalePeriod) { Q_UNUSED(ACheckScalePeriod); }
