// TSShot, the data engine that turns a request into SQL and loads the response's data
// stacks: here what the response drives of it (opening, the structural mode, the stacks it
// hands out per list of level entities); the planning and loading come with the shot itself.
#pragma once

#include "data/dataengine.h"
#include "data/datastack.h"
#include "foundation/datetime.h"
#include "foundation/list.h"

class TSResponse;

class TSShot : public TSDataEngine {
 public:
  explicit TSShot(TSResponse* AResponse = nullptr) : Response(AResponse) {}
  ~TSShot() override;

  TSResponse* Response;
  // The time the data were read (live families show it as their update time).
  TDateTime ExecutionDateTime = NullDateTime;
  // Builds the structures without running SQL (a structural open of the query).
  bool SkipExecution = false;

  bool Opened() const { return FOpened; }
  bool Open();
  void Close();
  // The stack of the shot's data for a list of level entities, made on first use.
  TSDataStack* AcquireDataStack(const TSList& ALevelEntities);

 protected:
  virtual bool InternalOpen();

 private:
  bool FOpened = false;
};
