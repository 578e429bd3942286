// TSResponse, the answer half of a query: it runs the request through its shot, keeps the
// time ranges the answer covers per season, interval and scenery, and owns the response
// sheets that show the data.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "query/query.h"

class TSResponseSheet;

TS_ENUM(TSResponseState, rsClearShelves, rsClearTemporalShelves, rsResponseFrameLinked, rsResetLevelEntities)
using TSResponseStates = TSSet<TSResponseState>;

inline constexpr int ResponseSheetFileTag = 788;

// The ranges of one season and interval: per scenery (primary, secondary), one per interval kind.
using TSResponseTimeRange = std::array<std::array<TSTimeRange, EnumCount<TSIntervalKind>()>, 2>;

class TSResponse : public TSQueryObject {
  TS_TAGFILE_CLASS(TSResponse, TSQueryObject)

 public:
  explicit TSResponse(TSObject* AOwner = nullptr);
  ~TSResponse() override;

  // Not owned: the sheet shown first.
  TSResponseSheet* CurrentResponseSheet = nullptr;
  // Milliseconds the last shot took to open.
  quint32 ExecutionTicks = 0;
  TSList ResponseSheets{true};
  TSResponseStates ResponseStates;
  std::unique_ptr<TSShot> Shot;
  // [season][interval]; empty while the response is closed.
  std::vector<std::vector<TSResponseTimeRange>> TimeRanges;

  // A new sheet coded by the smallest positive number no sheet has.
  TSResponseSheet* CreateResponseSheet();
  void CheckHasResponseSheets();
  void CheckCurrentResponseSheet();
  // Gives every sheet its data stack, the sheets with the most levels first, and opens it.
  void PrepareResponseSheets();
  // Frees the shot's stacks no sheet uses.
  void ReleaseDataStacks();
  // The answered time as text.
  QString GetTimeFrame(const QString& ADisplayFormat, const QString& ASeparator) const;

  TSProtectionFamily ProtectionFamily() const override { return TSProtectionFamily::prfResponse; }
  int ProtectionImageIndex() const override { return 6; }
  QString ClassCaption() const override { return QStringLiteral("Cartella di lavoro"); }
  void Clear() override;
  bool ReadFromTagFile(TSTagFile& ATagFile) override;
  void WriteToTagFile(TSTagFile& ATagFile) const override;

 protected:
  bool InternalOpen() override;
  void InternalClose() override;

 private:
  // Gives the active filters on periods their days, and lists them in their sceneries.
  void UpdatePeriodFilters();
  void FillTimeRanges();
};
