// TSHook, how the time selection of a scenery is found each time a query opens (the user's own
// dates, a range of periods around reference dates, or the periods holding them), and
// TSHookReference, one reference date: fixed, a date function of today or a hook day, moved by
// an offset in periods.
#pragma once

#include <array>
#include <memory>

#include "foundation/datetime.h"
#include "repository/hookday.h"
#include "repository/playgroundobject.h"

class TSHook;
class TSPeriod;
class TSRequest;

TS_ENUM(TSHookKind, hkManual, hkLinked, hkParametric)
TS_ENUM(TSHookReferenceKind, hrkFixed, hrkFunction, hrkHookDay)
TS_ENUM(TSHookOption, hoProtectSelection)
using TSHookOptions = TSSet<TSHookOption>;

inline constexpr int HookBeginReferenceFileTag = 512;
inline constexpr int HookEndReferenceFileTag = 513;
inline constexpr int HookKindFileTag = 514;
inline constexpr int HookLinkedFileTag = 515;
inline constexpr int HookSelectionFileTag = 516;
inline constexpr int HookOptionsFileTag = 517;
inline constexpr int HookParametricFileTag = 518;
inline constexpr int LegacyHookDaysFileTag = 15680100;
inline constexpr int LegacyHookOffsetsFileTag = 15680200;

inline constexpr int HookReferenceFunctionKindFileTag = 526;
inline constexpr int HookReferenceFixedDateFileTag = 527;
inline constexpr int HookReferenceFunctionScaleFileTag = 528;
inline constexpr int HookReferenceHookDayFileTag = 529;
inline constexpr int HookReferenceKindFileTag = 530;
inline constexpr int HookReferenceOffsetFileTag = 531;
inline constexpr int HookReferenceOffsetScaleFileTag = 532;

class TSHookReference : public TSPlayGroundObject {
  TS_TAGFILE_CLASS(TSHookReference, TSPlayGroundObject)

 public:
  explicit TSHookReference(TSObject* AOwner = nullptr);

  TSDateFunctionKind DateFunctionKind = TSDateFunctionKind::dfkToday;
  TDateTime FixedDate = NullDateTime;
  TDateTime HookDate = NullDateTime;
  // Not owned: a hook day of the datamart's library.
  TSHookDay* HookDay = nullptr;
  TSPeriodScale FunctionPeriodScale = TSPeriodScale::psMonth;
  TSHookReferenceKind Kind = TSHookReferenceKind::hrkHookDay;
  qint32 Offset = 0;
  TSPeriodScale OffsetPeriodScale = TSPeriodScale::psDay;

  // The owner.
  TSHook* GetHook() const;
  // The reference date for the query's today; false when a hook day cannot give one.
  bool GetHookDate(TDateTime& AHookDate) const;

  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
  void Clear() override;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSHook : public TSPlayGroundObject {
  TS_TAGFILE_CLASS(TSHook, TSPlayGroundObject)

 public:
  explicit TSHook(TSObject* AOwner = nullptr);
  ~TSHook() override;

  TSHookKind Kind = TSHookKind::hkManual;
  // Owned: the begin (0) and the end (1) reference.
  std::array<std::unique_ptr<TSHookReference>, 2> HookReferences;
  std::array<qint32, 2> LinkedOffsets{};
  // Not owned: periods of the datamart's library.
  TSPeriod* LinkedPeriod = nullptr;
  TSHookOptions Options;
  std::array<TSPeriod*, 2> ParametricPeriods{};
  // The selection of a manual hook, which its time set reads and writes.
  TDateTime SelectionBeginDateTime = NullDateTime;
  TDateTime SelectionEndDateTime = NullDateTime;

  // The owner.
  TSRequest* GetRequest() const;

  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
  void Clear() override;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};
