// The key of a sheet object and the search for the object a key names.
#include "query/sheetobjectkey.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "query/band.h"
#include "query/column.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/series.h"
#include "query/sheet.h"
#include "query/slice.h"

namespace {

// Compares addresses, so two objects with equal contents stay distinct; -1 means the list does not
// own the object.
template <class T>
int KeyPositionIn(const std::vector<std::unique_ptr<T>>& AList, const void* AObject) {
  for (std::size_t i = 0; i < AList.size(); ++i)
    if (AList[i].get() == AObject) return int(i);
  return -1;
}

// A position outside the list gives nullptr, which lets Find try a key taken when the list was
// longer.
template <class T>
T* KeyItemAt(const std::vector<std::unique_ptr<T>>& AList, int APosition) {
  return APosition >= 0 && std::size_t(APosition) < AList.size() ? AList[std::size_t(APosition)].get() : nullptr;
}

// The positions of the slice (ending with its own) or of the section or band above it.
bool KeyOfSlice(const TSSlice* ASlice, TSSheetObjectKey& AKey) {
  // Fills in only the slice position. Success also proves that the slice and its section are not
  // null, which the callers rely on when they pass Slice->Section to KeyOfSection right after.
  const TSSection* section = ASlice ? ASlice->Section : nullptr;
  if (!section) return false;
  AKey.Slice = KeyPositionIn(section->Slices, ASlice);
  return AKey.Slice >= 0;
}

// Climbs from the section through its band to the sheet and records both positions; it fails if
// any link is missing or either parent does not list its child.
bool KeyOfSection(const TSSection* ASection, TSSheetObjectKey& AKey) {
  const TSBand* band = ASection ? ASection->GetBand() : nullptr;
  const TSSheet* sheet = band ? band->GetSheet() : nullptr;
  if (!sheet) return false;
  AKey.Section = KeyPositionIn(band->Sections, ASection);
  AKey.Band = KeyPositionIn(sheet->Bands, band);
  return AKey.Section >= 0 && AKey.Band >= 0;
}

}  // namespace

// Each branch fills the positions from the object up to its band, and placed stays true only if
// the whole chain was found. Otherwise an empty key is returned, never a partial one.
TSSheetObjectKey TSSheetObjectKey::Of(const TSSheetObject& AObject) {
  TSSheetObjectKey key;
  bool placed = false;
  if (const auto* column = dynamic_cast<const TSColumn*>(&AObject)) {
    placed = KeyOfSlice(column->Slice, key) && KeyOfSection(column->Slice->Section, key);
    // The columns of every level share their captions: a column is known by its level's
    // sector when it stands in one of its slice's.
    const TSSector* sector = column->GetSector();
    // Sector also tells Find how to read Column: from 0 up, Column is a position in that sector's
    // columns; at -1, it is a position in the slice's own list.
    key.Sector = placed && sector ? KeyPositionIn(column->Slice->Sectors, sector) : -1;
    if (key.Sector >= 0) {
      // A sector's columns are plain pointers, not owning ones, so KeyPositionIn does not fit
      // here.
      const auto& columns = sector->Columns;
      const auto at = std::find(columns.begin(), columns.end(), column);
      key.Column = at != columns.end() ? int(at - columns.begin()) : -1;
    } else {
      key.Column = placed ? KeyPositionIn(column->Slice->Columns, column) : -1;
    }
    placed = placed && key.Column >= 0;
  } else if (const auto* series = dynamic_cast<const TSSeries*>(&AObject)) {
    placed = KeyOfSlice(series->Slice, key) && KeyOfSection(series->Slice->Section, key);
    key.Series = series->Slice ? KeyPositionIn(series->Slice->Serieses, series) : -1;
    placed = placed && key.Series >= 0;
  } else if (const auto* slice = dynamic_cast<const TSSlice*>(&AObject)) {
    placed = KeyOfSlice(slice, key) && KeyOfSection(slice->Section, key);
  } else if (const auto* section = dynamic_cast<const TSSection*>(&AObject)) {
    placed = KeyOfSection(section, key);
  } else if (const auto* band = dynamic_cast<const TSBand*>(&AObject)) {
    const TSSheet* sheet = band->GetSheet();
    key.Band = sheet ? KeyPositionIn(sheet->Bands, band) : -1;
    placed = key.Band >= 0;
  }
  if (!placed) return {};
  // Positions alone could later name another object, so the caption is kept for Find to compare.
  key.Caption = AObject.GetCaption();
  return key;
}

TSSheetObject* TSSheetObjectKey::Find(const TSSheet& ASheet) const {
  // A sheet that is not opened finds nothing, whatever the key holds.
  if (IsEmpty() || !ASheet.Opened()) return nullptr;
  TSSheetObject* found = KeyItemAt(ASheet.Bands, Band);
  // The cast holds because found can only have come from Bands at this point.
  TSSection* section = found && Section >= 0 ? KeyItemAt(static_cast<TSBand*>(found)->Sections, Section) : nullptr;
  // A deeper position replaces found even when the lookup failed, so a lost section never falls
  // back to its band. With Section 2 and only two sections left, found becomes nullptr, and so do
  // the slice and whatever is sought below it.
  if (Section >= 0) found = section;
  TSSlice* slice = section && Slice >= 0 ? KeyItemAt(section->Slices, Slice) : nullptr;
  if (Slice >= 0) found = slice;
  // Mirrors the two ways Of records a column; the sector's plain pointer list needs its own range
  // check.
  if (Column >= 0 && Sector >= 0) {
    const TSSliceSector* sector = slice ? KeyItemAt(slice->Sectors, Sector) : nullptr;
    found = sector && std::size_t(Column) < sector->Columns.size() ? sector->Columns[std::size_t(Column)] : nullptr;
  } else if (Column >= 0) {
    found = slice ? KeyItemAt(slice->Columns, Column) : nullptr;
  }
  if (Series >= 0) found = slice ? KeyItemAt(slice->Serieses, Series) : nullptr;
  // If an earlier sibling was removed, the position now holds the next object, and a different
  // caption turns that into nullptr instead of a wrong match.
  return found && found->GetCaption() == Caption ? found : nullptr;
}
