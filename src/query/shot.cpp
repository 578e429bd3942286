// The shot as the response drives it.
#include "query/shot.h"

#include <QDateTime>

TSShot::~TSShot() = default;

bool TSShot::Open() {
  if (FOpened) return true;
  FOpened = InternalOpen();
  if (FOpened) ExecutionDateTime = FromQDateTime(QDateTime::currentDateTime());
  else Close();
  return FOpened;
}

void TSShot::Close() {
  FOpened = false;
  DataStack = nullptr;
  DataStacks.clear();
}

bool TSShot::InternalOpen() {
  DataStacks.push_back(std::make_unique<TSDataStack>(this));
  DataStack = DataStacks.back().get();
  return true;
}

TSDataStack* TSShot::AcquireDataStack(const TSList& ALevelEntities) {
  std::vector<TSLevelEntity*> entities;
  for (TSObject* item : ALevelEntities) entities.push_back(static_cast<TSLevelEntity*>(item));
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
