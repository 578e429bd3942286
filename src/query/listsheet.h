// The list sheet of a list data engine (the lookup sheet of its members, the scan sheet of a
// search in the data), as far as its engine makes, opens and asks it; and the registry of
// the creators of its two classes, which the sheets library fills.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "foundation/object.h"
#include "foundation/types.h"

class TSDataStack;
class TSLevelEntity;
class TSListDataEngine;
class TSSheetFormat;
class TSSheetLook;

// The classes a list engine's sheet can be of.
TS_ENUM(TSListSheetClass,
        lscLookupSheet, lscScanSheet)

class TSListSheet : public TSObject {
 public:
  explicit TSListSheet(TSListDataEngine* AOwner);
  ~TSListSheet() override;

  // Not owned: the engine that owns the sheet.
  TSListDataEngine* Owner;
  // Owned, given by the engine when it makes the sheet.
  std::unique_ptr<TSSheetFormat> SheetFormat;
  std::unique_ptr<TSSheetLook> SheetLook;
  // Not owned: the engine's main stack and its levels, set before the sheet opens.
  TSDataStack* DataStack = nullptr;
  std::vector<TSLevelEntity*> LevelEntities;
  TSObjectStates States;

  bool Opened() const { return States.Contains(TSObjectState::osOpened); }
  bool Open();
  void Close();
  // Binds the engine's displays to the sheet's columns.
  virtual void LinkDisplays() = 0;
  // The text of the item column of the lowest level on the stack's current record.
  virtual QString GetItemText() = 0;

 protected:
  virtual bool InternalOpen() = 0;
  virtual void InternalClose() = 0;
};

using TSListSheetCreator = std::function<std::unique_ptr<TSListSheet>(TSListDataEngine* AOwner)>;
// Installs the creator of a class (an empty one removes it).
void RegisterListSheetClass(TSListSheetClass AClass, TSListSheetCreator ACreator);
// A new sheet of the class; nullptr while no creator is installed for it.
std::unique_ptr<TSListSheet> CreateListSheet(TSListSheetClass AClass, TSListDataEngine* AOwner);
