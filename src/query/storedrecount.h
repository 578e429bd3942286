// The counts a shot's recount gave, kept so that a package shows them without a database:
// the levels the recount grouped by (from the root down), the quantities it recounted and
// its rows as its engine writes them to a package's stream.
#pragma once

#include <QByteArray>

#include <vector>

class TSEntity;
class TSLevelEntity;

struct TSStoredRecount {
  // Not owned.
  std::vector<TSLevelEntity*> LevelEntities;
  std::vector<TSEntity*> QuantityEntities;
  QByteArray Rows;
};
