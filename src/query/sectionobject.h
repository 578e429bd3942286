// The common base of sections and slices: grid band objects laid out side by side in
// their band, each counting the columns it shows.
#pragma once

#include "query/sheetobject.h"

class TSSectionObject : public TSGridBandObject {
 public:
  // The visible columns under the object; 0 while the object itself is hidden.
  virtual int VisibleColumnCount() const = 0;
};
