// The base of fetchers: where a display's value for the current record is left (an
// address and its flags), apart from the fetcher kinds, so that displays read it inline.
#pragma once

#include <QString>

#include <array>
#include <atomic>
#include <cstring>

#include "foundation/object.h"
#include "foundation/types.h"

class TSDataCell;
class TSDataFormatter;
class TSDisplay;
class TSFetcherParser;
class TSGridCellStyle;
class TSPack;
class TSPile;
class TSUnitOfMeasurement;

// Device kinds that text widths are kept for.
TS_ENUM(TSTextDeviceKind, dkPrinter, dkScreen)

// Counts the changes of what displays fetch from: their flags and states, and fetchers
// made or destroyed. A resolution made from them (a compare's operands) holds while the
// count stands. Displays live on one thread; atomic only so that no reader can tear it.
inline std::atomic<quint64> DisplaySetupStamp{1};
inline void TouchDisplaySetup() {
  DisplaySetupStamp.store(DisplaySetupStamp.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

class TSFetcher : public TSObject {
 public:
  explicit TSFetcher(TSDisplay* ADisplay) : Display(ADisplay) { TouchDisplaySetup(); }
  ~TSFetcher() override;

  const quint8* Address = nullptr;
  // Shared, not owned.
  TSDataFormatter* DataFormatter = nullptr;
  TSDisplay* Display;
  TSFetchFlags FetchFlags;
  QString MaxMultiLineText;
  QString MaxText;
  std::array<int, 2> MultiLineExtents{};
  // Not owned: the cell a quantity is read from in the block's records (data-cell
  // quantities only). The display fetches the common case itself, without a virtual call:
  // a real record's fixed-width value that is not null and keeps no pile.
  TSDataCell* RecordCell = nullptr;
  // Not owned: the style the column's texts are measured with.
  const TSGridCellStyle* TextExtentGridCellStyle = nullptr;
  std::array<int, 2> TextExtents{};

  virtual TSPile* GetCurrentPile() const { return nullptr; }
  virtual TSFetcherParser* GetFetcherParser() const { return nullptr; }
  virtual TSDisplay* GetFrequencyDisplay() const { return nullptr; }
  virtual TSPile* GetModelPile() const { return nullptr; }
  virtual TSPack* GetPack() const { return nullptr; }
  virtual bool OwnsModelPile() const { return true; }
  virtual void SetCurrentPile(TSPile*) {}
  virtual void SetFrequencyDisplay(TSDisplay*) {}
  virtual void SetModelPile(TSPile*) {}
  virtual void SetPack(TSPack*) {}
  virtual void AcquireDataFormatter(const TSUnitOfMeasurement* AUnitOfMeasurement, const QString& ADisplayFormat);
  virtual bool CanSkipRedundantTotals() const { return true; }
  virtual bool CanSort() const { return true; }
  virtual void Clear() {}
  virtual void ClearCache() {}
  virtual void Fetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) = 0;

  // The value at Address read as a double (0 without address).
  double AddressDouble() const {
    if (!Address) return 0;
    double v;
    std::memcpy(&v, Address, sizeof v);
    return v;
  }
};
