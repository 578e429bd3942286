// TSFilterPattern, a filter of a datamart kept apart as a pattern file, so that a filter
// can be stored under a name and applied again later.
#pragma once

#include <memory>

#include "foundation/patternobject.h"
#include "repository/filter.h"

class TSDatamart;

inline constexpr int FilterPatternFilterFileTag = 487;

class TSFilterPattern : public TSPatternObject {
  TS_TAGFILE_CLASS(TSFilterPattern, TSPatternObject)

 public:
  TSFilterPattern();
  ~TSFilterPattern() override;

  // Not owned: the datamart the filter belongs to; set before a filter is read, since the
  // filter is made for it and resolves its references there.
  TSDatamart* Datamart = nullptr;
  std::unique_ptr<TSFilter> Filter;

  // Frees the current filter and makes a new empty one for Datamart.
  TSFilter& AcquireFilter();
  // Clears the pattern, takes AFilter's datamart and a copy of AFilter.
  void Link(const TSFilter& AFilter);

  TSPatternObjectKind PatternObjectKind() const override { return TSPatternObjectKind::pokFilter; }
  bool AllowUserInput() const override { return true; }
  void Clear() override;
  // False, without a message, when the stored filter no longer fits the datamart (or
  // there is no datamart to read it for): the reading stops there and the filter the
  // pattern held stays.
  bool ReadFromTagFile(TSTagFile& ATagFile) override;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};
