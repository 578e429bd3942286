// Where a band, section, slice, column or series stands in its sheet: the positions of its
// band, section, slice (and a column's sector, one per level) and of itself in their
// owners' lists, with the caption it showed.
// A reopened sheet builds its objects anew; the key finds the object now standing in the
// same place under the same caption, so that a command chosen after a rebuild acts on the
// object the user picked and never on a freed one.
#pragma once

#include <QString>

class TSSheet;
class TSSheetObject;

struct TSSheetObjectKey {
  // -1: the level is not part of the key (a band has no section, and so on).
  int Band = -1;
  int Section = -1;
  int Slice = -1;
  int Sector = -1;  // a column's: its sector's position among the slice's sectors
  int Column = -1;  // the position in that sector's columns (or the slice's)
  int Series = -1;  // the position in the slice's series
  QString Caption;

  // The key of AObject; empty for an object the key cannot name (a level, a sector).
  static TSSheetObjectKey Of(const TSSheetObject& AObject);
  bool IsEmpty() const { return Band < 0; }
  // The object of ASheet standing in the key's place with the key's caption; nullptr when
  // the sheet is closed or holds none there.
  TSSheetObject* Find(const TSSheet& ASheet) const;
};
