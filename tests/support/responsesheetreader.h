// A reader of an opened response sheet that goes only through the read protocol, as the
// grid, the printouts and the exports do: BeginRead, each level's rows with GotoRow and
// SynchronizeChildLevel, each pivot with GotoPivot, and every quantity column's value
// (its export variant) and text. The result is a table keyed by the row's item keys, the
// pivot key, the band, the section (season, interval kind and id, section kind), the
// display kind and the value shown, so that tests compare it with oracles and with other
// readings of the same sheet.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>

#include "data/datablock.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/level.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"
#include "repository/value.h"

namespace ulmaro::test {

// The key a pack row or a pack pivot column shows in place of an item.
inline const QString SheetReaderPackKey = QStringLiteral("*");

struct TSSheetCellKey {
  QStringList Row;  // the item keys from the first row level down; empty on the totals row
  QString Pivot;    // the pivot item ("" outside the data band of a pivot sheet)
  TSBandKind Band = TSBandKind::bkItem;
  int SeasonId = 0;
  TSIntervalKind IntervalKind = TSIntervalKind::ikRequest;
  int IntervalId = 0;
  TSSectionKind SectionKind = TSSectionKind::sckPrimary;
  TSDisplayKind DisplayKind = TSDisplayKind::dkNone;
  QString Value;  // the code of the value's entity

  QString Text() const {
    return QStringLiteral("%1|%2|%3|s%4 %5 %6 %7|%8 %9")
        .arg(Row.join(u'/'), Pivot, EnumName(Band))
        .arg(SeasonId)
        .arg(EnumName(IntervalKind))
        .arg(IntervalId)
        .arg(EnumName(SectionKind), EnumName(DisplayKind), Value);
  }
  bool operator<(const TSSheetCellKey& AOther) const { return Text() < AOther.Text(); }
};

struct TSSheetCell {
  // NaN where the column shows no value (its export variant is empty).
  double Number = std::numeric_limits<double>::quiet_NaN();
  QString Text;
  bool Blank() const { return std::isnan(Number); }
};

using TSSheetTable = std::map<QString, std::pair<TSSheetCellKey, TSSheetCell>>;

class TSResponseSheetReader {
 public:
  explicit TSResponseSheetReader(TSSheet& ASheet) : FSheet(ASheet) {}

  // Reads every row of every level; with ATexts the cells' texts too. A read of all levels
  // hides the extended rows wherever they can be hidden; AAsShown reads the rows as the grid
  // shows them, by the sheet's format.
  TSSheetTable Read(bool ATexts = true, bool AAsShown = false) {
    FTexts = ATexts;
    FTable.clear();
    if (AAsShown)
      FSheet.RefreshLevels(true, false);
    else
      FSheet.BeginRead(TSReadMode::rmAllLevels, nullptr);
    if (TSLevel* totals = FSheet.TotalsLevel(); totals && !totals->IsOnPivot()) {
      totals->GotoRow(0, true, false);
      ReadRow(*totals, {});
    }
    // The total band's grand total stands at the pivot level: the totals row's last cell.
    if (TSLevel* pivot = FSheet.PivotMode ? FSheet.PivotLevel : nullptr) ReadRow(*pivot, {}, TSBandKind::bkTotal);
    if (TSLevel* first = FirstRowLevel()) ReadLevel(*first, {});
    if (!AAsShown) FSheet.EndRead();
    return std::move(FTable);
  }
  // The number of rows read (every level, the totals row included) by the last Read.
  int RowsRead() const { return FRows; }

  // The item key of a level's current row, or of the pivot column it stands on.
  static QString KeyOf(TSLevel& ALevel) {
    if (ALevel.IsPackRow()) return SheetReaderPackKey;
    // A row level of a pivot sheet shows its items from its auxiliary level, which has every
    // row; its own block stands on the current pivot column, where the row may have no record.
    TSLevel& items = ALevel.PivotAuxMode && ALevel.PivotAuxLevel ? *ALevel.PivotAuxLevel : ALevel;
    TSDataBlock* block = items.DataBlock();
    auto* key = block ? static_cast<TSDisplay*>(block->KeyDisplay) : nullptr;
    if (!key) return {};
    key->Fetch(false, false, false);
    const QVariant value = key->AsVariant({});
    return value.isNull() ? QStringLiteral("#") : value.toString();
  }

 private:
  TSLevel* FirstRowLevel() const {
    if (FSheet.RootRowLevel) return FSheet.RootRowLevel;
    for (const auto& level : FSheet.Levels)
      if (level->LevelKind != TSLevelKind::lvTotal && !level->IsOnPivot()) return level.get();
    return nullptr;
  }

  // Levels set side by side share a layer whose rows are the flat rows of its right level:
  // each such row is read there, keyed by every level of the layer, left to right.
  void ReadLevel(TSLevel& AFirst, const QStringList& AParentKeys) {
    TSLayer* layer = AFirst.IsSideLeftLevel ? AFirst.Layer : nullptr;
    TSLevel& level = layer && layer->RightLevel() ? *layer->RightLevel() : AFirst;
    const int rows = level.RowCount();
    for (int r = 0; r < rows; ++r) {
      level.GotoRow(r, true, false);
      QStringList keys = AParentKeys;
      // A pack row stands for rows of every level of its layer.
      if (layer)
        for (TSLevel* side : layer->Levels)
          if (side != &level) keys << (level.IsPackRow() ? SheetReaderPackKey : KeyOf(*side));
      keys << KeyOf(level);
      ReadRow(level, keys);
      TSLevel* child = level.ChildLevel;
      if (!child || level.IsPackRow()) continue;
      level.SynchronizeChildLevel(true);
      ReadLevel(*child, keys);
    }
  }

  // The quantity columns of the current row (of one band when ABand is given).
  void ReadRow(TSLevel& ALevel, const QStringList& AKeys, std::optional<TSBandKind> ABand = std::nullopt) {
    ++FRows;
    TSLevel* pivot = FSheet.PivotMode ? FSheet.PivotLevel : nullptr;
    for (TSDisplayColumn* column : ALevel.DisplayColumns) {
      const TSColumnKind kind = column->GetKind();
      if (kind != TSColumnKind::ckQuantity && kind != TSColumnKind::ckCounter) continue;
      const TSBand* band = column->GetBand();
      const TSSection* section = column->GetSection();
      if (!band || !section || !column->Display || (ABand && band->Kind != *ABand)) continue;
      const bool perPivot = pivot && band->Kind == TSBandKind::bkData;
      const int pivots = perPivot ? std::max(1, band->PivotCount) : 1;
      for (int p = 0; p < pivots; ++p) {
        // The totals row reads the pivot level's own block: the pivot stands on the column.
        if (perPivot && !ALevel.PivotAuxMode) pivot->GotoPivot(band->Kind, p, true);
        ALevel.GotoPivot(band->Kind, p, true);
        TSSheetCellKey key;
        key.Row = AKeys;
        if (perPivot) key.Pivot = ALevel.IsPackPivot() || pivot->IsPackRow() ? SheetReaderPackKey : KeyOf(*pivot);
        key.Band = band->Kind;
        key.SeasonId = section->SeasonId;
        key.IntervalKind = section->IntervalKind;
        key.IntervalId = section->IntervalId;
        key.SectionKind = section->Kind;
        key.DisplayKind = column->Display->Kind;
        const TSValue* value = column->Display->GetValue();
        key.Value = value && value->GetEntity() ? value->GetEntity()->GetCode() : value ? value->GetCode() : QString();
        TSSheetCell cell;
        const QVariant number = column->AsVariant({});
        if (number.isValid() && !number.isNull()) cell.Number = number.toDouble();
        if (FTexts) cell.Text = column->GetText();
        FTable[key.Text()] = {key, cell};
      }
    }
  }

  TSSheet& FSheet;
  TSSheetTable FTable;
  bool FTexts = true;
  int FRows = 0;
};

}  // namespace ulmaro::test
