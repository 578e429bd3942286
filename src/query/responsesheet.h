// TSResponseSheet, one sheet of a response: a sheet over one of the shot's stacks, with the
// level entities the request had when the sheet was made.
#pragma once

#include "foundation/list.h"
#include "query/sheet.h"

class TSResponse;

class TSResponseSheet : public TSSheet {
  TS_TAGFILE_CLASS(TSResponseSheet, TSSheet)

 public:
  // With a response as owner the sheet joins (and belongs to) its ResponseSheets.
  explicit TSResponseSheet(TSResponse* AResponse = nullptr);
  ~TSResponseSheet() override;

  TSResponse* Response;
  // Not owning: the levels the request had when the sheet was made.
  TSList RequestLevelEntities{false};

  TSSheetKind Kind() const override { return TSSheetKind::shkResponse; }
  void Clear() override;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
};
