// The least of a data engine and its data parsers.
#include "data/dataengine.h"

#include "data/datacell.h"
#include "data/datastack.h"
#include "data/pile.h"
#include "repository/dimension.h"
#include "repository/entity.h"

TSDataEngine::~TSDataEngine() = default;

bool TSDataEngine::IsHigherEntity(const TSLevelEntity* ALowerEntity, const TSLevelEntity* AHigherEntity,
                                  bool AIncludeLower) const {
  if (!ALowerEntity || !AHigherEntity) return false;
  return ALowerEntity->HasAsHigher(AHigherEntity, AIncludeLower);
}

TSPile* TSDataParserVariable::CurrentPile() const {
  if (DataCell && ModelPile && ModelPile == DataCell->ModelPile()) return DataCell->CurrentPile;
  return ModelPile;
}

TSDataParser::~TSDataParser() = default;

double TSDataParser::Evaluate(TSFetchFlags& AFetchFlags) {
  AFetchFlags.Include(TSFetchFlag::ffNull);
  Buffer = 0;
  FetchFlags = AFetchFlags;
  return 0;
}
