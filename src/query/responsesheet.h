// TSResponseSheet, one sheet of a response: here what the response reads and gives it (its
// code, its level entities, its data stacks, its opening); its levels, bands and columns
// come with the sheet model.
#pragma once

#include "foundation/list.h"
#include "foundation/tagfileobject.h"

class TSDataStack;
class TSResponse;

class TSResponseSheet : public TSTagFileObject {
  TS_TAGFILE_CLASS(TSResponseSheet, TSTagFileObject)

 public:
  // With a response as owner the sheet joins (and belongs to) its ResponseSheets.
  explicit TSResponseSheet(TSResponse* AResponse = nullptr);
  ~TSResponseSheet() override;

  TSResponse* Response;
  // Not owned: the shot's stack the sheet shows, and the one its pivot reads.
  TSDataStack* DataStack = nullptr;
  TSDataStack* PivotAuxDataStack = nullptr;
  // Not owning: the levels the request had when the sheet was made, and the sheet's own.
  TSList LevelEntities{false};
  TSList RequestLevelEntities{false};

  bool Open();
  void Close();

  QString GetCode() const override { return FCode; }
  void SetCode(const QString& ACode) override { FCode = ACode; }
  void SetDescription(const QString&) override {}
  void Clear() override;

 protected:
  void WriteTags(TSTagFile& ATagFile) const override;
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;

 private:
  QString FCode;
};
