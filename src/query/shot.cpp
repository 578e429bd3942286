// The shot as the response drives it.
#include "query/shot.h"

#include <QDateTime>

#include "foundation/messages.h"
#include "query/query.h"

TSShot::~TSShot() = default;

void TSShot::InternalClose() {
  TSDataEngine::InternalClose();
  FirstIntervalId = 0;
  HasIntervalFilters = false;
}

bool TSShot::InternalOpen() {
  // Until the request plans its unions the shot answers with an empty main stack.
  if (Unions.empty() && !CreateSeeds()) {
    ExecutionDateTime = FromQDateTime(QDateTime::currentDateTime());
    DataStacks.push_back(std::make_unique<TSDataStack>(this));
    DataStack = DataStacks.back().get();
    return true;
  }
  if (!TSDataEngine::InternalOpen()) return false;
  if (RecordCount() == 0 && !StructuralOpen()) NotifyEvent(6101);
  return true;
}

TSDataStack* TSShot::AcquireDataStack(const TSList& ALevelEntities) {
  std::vector<TSLevelEntity*> entities;
  for (TSObject* item : ALevelEntities) entities.push_back(static_cast<TSLevelEntity*>(item));
  if (!Unions.empty()) return TSDataEngine::AcquireDataStack(entities, int(entities.size()), false);
  for (const auto& stack : DataStacks)
    if (stack->LevelEntities == entities) return stack.get();
  // The main stack has no levels until loaded: it takes the first list asked for.
  if (DataStack && DataStack->LevelEntities.empty() && DataStack->DataBlocks.empty()) {
    DataStack->LevelEntities = entities;
    return DataStack;
  }
  DataStacks.push_back(std::make_unique<TSDataStack>(this));
  DataStacks.back()->LevelEntities = entities;
  return DataStacks.back().get();
}
