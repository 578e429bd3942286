// The working state of one legacy query reading: the records up to 5100 rebuild the request
// (legacyquery.cpp), those from 6000 on the response sheets (legacyquerysheets.cpp).
#pragma once

#include <QString>

#include <array>
#include <optional>

#include "formats/sheetoptions.h"
#include "foundation/types.h"
#include "legacy/legacyquery.h"
#include "query/hook.h"
#include "repository/entity.h"

class TSCustomFile;
class TSDatamart;
class TSDatawarehouse;
class TSHookDay;
class TSKernel;
class TSKernelObject;
class TSPeriod;
class TSQuery;
class TSRequest;
class TSResponse;
class TSResponseFile;
class TSResponseSheet;
class TSSliceOption;
class TSTagFile;
class TSValue;

// Ends the reading: Reported when the user has already been told why.
struct TSLegacyQueryFailure {
  bool Reported = false;
};

using TSLegacyEntityKinds = TSSet<TSEntityKind>;

class TSLegacyQueryReader {
 public:
  TSLegacyQueryReader(TSResponseFile& AFile, TSTagFile& ATagFile, bool APackageMode);
  // Every record to the end of the file; throws TSLegacyQueryFailure.
  void Read();
  bool SettingsDropped() const { return FSettingsDropped; }

 private:
  // ---- request records (legacyquery.cpp)
  void ReadRecord(int ACode);
  void ReadDatawarehouse();
  void ReadDatamart();
  void ReadTemplate();
  void ReadRunMode();
  void ReadProtection();
  void ReadPermissions();
  void ReadRequestMode();
  void ReadCalendar();
  void ReadScalePeriod();
  void ReadHookKind();
  void ReadTimeSelection();
  void ReadHookDay();
  void ReadLinkedHook();
  void ReadParametricHook();
  void ReadLevels();
  void ReadQuantities();
  void ReadFilter();
  void ApplyLegacyHook();
  void ForgetHook();
  void IncludeProtection(TSProtectionKind AKind);

  // ---- sheet records (legacyquerysheets.cpp); false when the code is not a sheet record
  bool ReadSheetRecord(int ACode);
  void ReadSheet();
  void ReadCurrentSheet();
  void ReadSheetLevels(int ACode);
  void ReadChartKind();
  void ReadSliceValue();
  void ReadSliceHeader();
  void ReadColumns();
  void ReadSeriesKinds();
  void ReadValueOption();
  void ReadSortOption();
  TSSliceOption* AcquireLegacySliceOption(TSValue* AValue, TSSectionKind ASectionKind, TSSliceKind ASliceKind);
  void AcquireLegacyColumnOption(TSValue* AValue, TSSectionKind ASectionKind, TSDisplayType ADisplayType,
                                 TSDisplayKind ADisplayKind, int ATopPosition);
  TSResponseSheet& NeedSheet();

 public:
  // ---- look-ups shared by both halves
  bool FindLegacyPeriod(const QString& ACode, TSPeriod*& APeriod);
  TSEntity* FindLegacyEntity(const QString& ACode, TSLegacyEntityKinds AKinds, bool ANotify);
  TSLevelEntity* FindLegacyLevelEntity(const QString& ACode, bool ANotify);
  TSValue* FindLegacyValue(const QString& ACode, TSLegacyEntityKinds AKinds, bool ANotify);
  void DropSettings() { FSettingsDropped = true; }

 private:
  // Whether the kernel offers the object (query mode); package mode offers everything.
  bool InKernel(const TSEntity* AEntity) const;
  // The fields of the current record from AFirst on, as text.
  QStringList RestOfRecord(int AFirst) const;
  [[noreturn]] void Fail();

  TSResponseFile& FFile;
  TSTagFile& FTagFile;
  const bool FPackageMode;
  TSDatawarehouse* FDatawarehouse = nullptr;
  TSDatamart* FDatamart = nullptr;
  TSKernelObject* FTemplate = nullptr;
  TSKernel* FKernel = nullptr;
  TSQuery* FQuery = nullptr;
  TSRequest* FRequest = nullptr;
  TSResponse* FResponse = nullptr;
  bool FSettingsDropped = false;

  // The hook being assembled.
  std::optional<TSHookKind> FHookKind;
  TSHookDay* FHookDay = nullptr;
  qint32 FHookOffset = 0;
  TSPeriodScale FHookOffsetScale = TSPeriodScale::psDay;
  TSPeriod* FLinkedPeriod = nullptr;
  std::array<qint32, 2> FLinkedOffsets{};
  std::array<TSPeriod*, 2> FParametricPeriods{};

  // What each response sheet made afterwards is protected with.
  TSProtectionKinds FChartProtection;
  TSProtectionKinds FPrintoutProtection;
  TSProtectionKinds FSheetProtection;

  // The sheet records' state.
  TSResponseSheet* FSheet = nullptr;
  TSValue* FValue = nullptr;
  TSSliceOption* FSliceOption = nullptr;
  int FDescriptionColumns = 0;
};
