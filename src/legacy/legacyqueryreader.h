// The working state of one legacy query reading: the records up to 5100 rebuild the request
// (legacyquery.cpp), those from 6000 on the response sheets (legacyquerysheets.cpp), their
// charts (legacyquerycharts.cpp), printouts, marks and level values (legacyqueryprintouts.cpp).
#pragma once

#include <QString>

#include <array>
#include <optional>
#include <vector>

#include "formats/sheetoptions.h"
#include "foundation/color.h"
#include "foundation/types.h"
#include "legacy/legacyquery.h"
#include "query/hook.h"
#include "repository/entity.h"

class TSChart;
class TSChartPen;
class TSCustomFile;
class TSDataRecord;
class TSDatamart;
class TSDatawarehouse;
class TSHookDay;
class TSKernel;
class TSKernelObject;
class TSList;
class TSMark;
class TSPaperPrefs;
class TSPeriod;
class TSQuery;
class TSRequest;
class TSResponse;
class TSResponseFile;
class TSResponseSheet;
class TSSeriesOption;
class TSSliceOption;
class TSTagFile;
class TSValue;

// Ends the reading: Reported when the user has already been told why.
struct TSLegacyQueryFailure {
  bool Reported = false;
};

using TSLegacyEntityKinds = TSSet<TSEntityKind>;

// One key value of a legacy record, field AIndex, added to the record as the data type
// says; false when the text does not convert.
bool AddLegacyCell(TSDataRecord& ARecord, TSTagFile& ATagFile, int AIndex, TSDataType ADataType);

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
  // ---- chart records (legacyquerycharts.cpp)
  void ReadChartLook();
  void ReadSeriesLook();
  // The current sheet's chart; nullptr (settings dropped) without the chart services.
  TSChart* NeedChart();
  TSSeriesOption* AcquireLegacySeriesOption(TSSliceOption* ASliceOption, TSSeriesKind ASeriesKind);
  void ReadLegacyPen(TSChartPen& APen);
  void SetLegacyAxisGrid(TSChart& AChart, int AAxis, TColor AColor, bool AShowGrid);
  // ---- printouts, marks and level values (legacyqueryprintouts.cpp)
  void ReadChartPrintout();
  void ReadSheetPrintout();
  // The collate flag and the number of copies, into the document's print prefs of the kind.
  void ReadLegacyCopies(TSReportKind AKind);
  void ReadMarks();
  // The key type marks at ADepth are held in: the legacy one, or the level's own text type.
  TSDataType MarkKeyType(TSDataType ALegacyType, int ADepth) const;
  bool ReadLegacyMarks(TSList& AList, int ADepth);
  void ReadLevelValues();
  // Moves to the next record when it has the code; otherwise holds it for the main loop.
  bool NextRecordOfCode(int ACode);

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
  // The footer of the printouts.
  QString FFooterFontName;
  bool FFooterPages = false;
  bool FFooterUser = false;
  bool FFooterDateTime = false;
  // The marks' key type at each depth, as the first mark of the depth says.
  std::vector<TSDataType> FMarkDataTypes;
  // The tag file stands on a record read ahead and not yet dispatched.
  bool FRecordHeld = false;
};
