// Filter patterns: the filter of a datamart in a pattern file of its own.
#include "formats/filterpattern.h"

#include "repository/datamart.h"

TS_REGISTER_TAGFILE_CLASS(TSFilterPattern);

namespace {

// Thrown past the reading loop, which records and reports what it catches: a filter that
// does not fit abandons the pattern silently.
struct TSInvalidFilterAbort {};

}  // namespace

TSFilterPattern::TSFilterPattern() = default;

TSFilterPattern::~TSFilterPattern() = default;

TSFilter& TSFilterPattern::AcquireFilter() {
  Filter = std::make_unique<TSFilter>(Datamart);
  return *Filter;
}

void TSFilterPattern::Link(const TSFilter& AFilter) {
  Clear();
  Datamart = AFilter.GetDatamart();
  AcquireFilter().Assign(&AFilter);
}

void TSFilterPattern::Clear() {
  inherited::Clear();
  if (Filter) Filter->Clear();
}

bool TSFilterPattern::ReadFromTagFile(TSTagFile& ATagFile) {
  try {
    return inherited::ReadFromTagFile(ATagFile);
  } catch (const TSInvalidFilterAbort&) {
    return false;
  }
}

bool TSFilterPattern::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag != FilterPatternFilterFileTag) return inherited::ReadTag(ATagFile, AFileTag);
  if (!Datamart) throw TSInvalidFilterAbort();
  // Read aside and taken only when valid, so that a failed load keeps the current filter.
  auto filter = std::make_unique<TSFilter>(Datamart);
  ATagFile.NextTagFileObject(*filter);
  if (filter->States.Contains(TSObjectState::osInvalid)) throw TSInvalidFilterAbort();
  Filter = std::move(filter);
  return true;
}

void TSFilterPattern::WriteTags(TSTagFile& ATagFile) const {
  ATagFile.AppendTagFileObject(FilterPatternFilterFileTag, Filter.get());
  inherited::WriteTags(ATagFile);
}
