// A filter made from a grid cell: the keys of the rows the cell stands for, as a value
// table of the level entity's value (or of the column's own value), so that a new request
// selects exactly those rows.
#include "data/datablock.h"
#include "foundation/datarecord.h"
#include "foundation/datatable.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/kernelroutines.h"
#include "query/level.h"
#include "query/sheet.h"
#include "repository/datamart.h"
#include "repository/entity.h"
#include "repository/filter.h"
#include "repository/value.h"

namespace {

// The level of the sheet (or its pivot auxiliary level) that shows AEntity.
TSLevel* SheetLevelOfEntity(const TSSheet& ASheet, const TSLevel& ALevel, const TSLevelEntity* AEntity) {
  // Entities are matched by address. When ALevel is itself in pivot auxiliary mode, the match is
  // swapped for its auxiliary level if it has one, so that parent keys are read from the same set
  // of levels as the cell's own key.
  for (const auto& level : ASheet.Levels) {
    if (level->LevelEntity() != AEntity) continue;
    return ALevel.PivotAuxMode && level->PivotAuxLevel ? level->PivotAuxLevel : level.get();
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<TSFilter> TSSheet::CreateFilter(const TSSheetFilterCell& ACell) {
  TSLevel* level = ACell.Level;
  TSDisplay* display = nullptr;
  TSLevelEntity* entity = nullptr;
  // A sheet object wins over ACell.Level, which is then overwritten by the column's level; any
  // object but a display column with a display gives no filter.
  if (ACell.SheetObject) {
    auto* column = dynamic_cast<TSDisplayColumn*>(ACell.SheetObject);
    if (!column || !column->Display) return nullptr;
    level = column->GetLevel();
    if (!level) return nullptr;
    const TSColumnKind kind = column->GetKind();
    // Code and description columns stand for the level's entity, so the key display is read
    // instead of the text shown. For other columns entity stays null, which later selects the
    // column's own value, a single key and seek.
    if (kind == TSColumnKind::ckCode || kind == TSColumnKind::ckDescription) {
      entity = level->LevelEntity();
      display = level->DataBlock() ? level->DataBlock()->KeyDisplay : nullptr;
    } else {
      display = column->Display;
    }
  } else if (level) {
    entity = level->LevelEntity();
    display = level->DataBlock() ? level->DataBlock()->KeyDisplay : nullptr;
  }
  if (!level || !display) return nullptr;
  TSValue* value = entity ? entity->GetValue() : display->GetValue();
  if (!value) return nullptr;

  TSLevel* right = level->RightLevel ? level->RightLevel : level;
  std::vector<int> rows;
  // IsItem counts only with a sheet object; a level cell takes every row.
  const bool item = ACell.SheetObject && ACell.IsItem;
  if (item) {
    rows.push_back(right->IsOnPivot() ? ACell.PivotIndex : ACell.FocusedRow);
  } else {
    for (int r = 0; r < right->NotPackedRowCount(); ++r) rows.push_back(r);
  }

  auto filter = std::make_unique<TSFilter>(value->GetDatamart());
  filter->AllowNulls = false;
  filter->ExcludeItems = false;
  filter->FilterOperator = TSFilterOperator::foEqual;
  filter->SetValue(value);

  std::vector<TSDisplay*> keys;
  if (entity) {
    // The parents' keys go in ahead of the level's own. One parent without a key display ends the
    // whole attempt, since records lacking that key would no longer tell rows under different
    // parents apart.
    if (entity->ParentEntities) {
      for (TSLevelEntity* parent : *entity->ParentEntities) {
        TSLevel* parentLevel = SheetLevelOfEntity(*this, *level, parent);
        TSDisplay* key = parentLevel && parentLevel->DataBlock() ? parentLevel->DataBlock()->KeyDisplay : nullptr;
        if (!key) return nullptr;
        keys.push_back(key);
      }
    }
    TSLevel* own = level->PivotAuxMode && level->PivotAuxLevel ? level->PivotAuxLevel : level;
    keys.push_back(own->DataBlock() ? own->DataBlock()->KeyDisplay : display);
  } else {
    keys.push_back(display);
  }
  const bool seek = !entity;
  TSDataTable& table = *filter->ValueTable->DataTable;
  for (int row : rows) {
    // The move must come first: the mark test and the key displays below work on the current row.
    right->GotoRow(row, seek, false);
    // This also applies to a single item, so an unmarked focused row leaves the table empty.
    if (!right->IsOnPivot() && IsMarked && !right->IsMarkedRow()) continue;
    if (right->IsOnPivot()) right->GotoPivotColumn(row);
    else right->GotoPivotColumn(0);
    TSDataRecord record;
    for (TSDisplay* key : keys) {
      // The same displays serve every row, so each is unfetched before it is read again.
      key->Unfetch();
      key->FillDataRecord(record);
    }
    table.ImportDataRecord(record);
  }
  // Different rows can give the same record: a column showing 5, 5 and 7 leaves two records.
  table.RemoveDuplicates();
  return filter;
}
