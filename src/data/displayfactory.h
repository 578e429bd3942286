// The seam through which data blocks create the displays that show their values: the
// displays library implements it and installs it once.
#pragma once

#include "foundation/object.h"
#include "foundation/types.h"

class TSDataBlock;
class TSDataCell;

// Each operation creates its displays on the block (they join the block's Displays) and
// answers the one it created, nullptr where it creates none.
class TSDataBlockDisplayFactory {
 public:
  virtual ~TSDataBlockDisplayFactory() = default;

  virtual TSObject* CreateItemDisplay(TSDataBlock* ABlock, TSDataCell* ADataCell) = 0;
  virtual TSObject* CreateQuantityDisplay(TSDataBlock* ABlock, TSDataCell* ADataCell) = 0;
  virtual TSObject* CreateQuantityDisplay(TSDataBlock* ABlock, TSDisplayKind ADisplayKind) = 0;
  virtual TSObject* CreateSeekDisplay(TSDataBlock* ABlock, TSObject* ALookup, TSObject* ALookupDisplay) = 0;
  virtual TSObject* CreateSheetDisplay(TSDataBlock* ABlock, TSObject* ASheet, TSDisplayKind ADisplayKind) = 0;
  virtual void CreateCompareDisplays(TSDataBlock* ABlock, TSObject* AMainDisplay, TSObject* ASecondaryDisplay,
                                     TSSectionKind ASectionKind, int ASectionId, int ASliceId) = 0;
  virtual void CreateStatDisplays(TSDataBlock* ABlock, TSObject* AMainDisplay) = 0;
  // Points the description displays of a block at the display that carries their link.
  virtual void LinkExternalLinkDisplays(TSDataBlock* ABlock) = 0;
};

// The installed factory (not owned); nullptr until the displays library installs one.
TSDataBlockDisplayFactory* DataBlockDisplayFactory();
void SetDataBlockDisplayFactory(TSDataBlockDisplayFactory* AFactory);
