// The installed display factory of data blocks.
#include "data/displayfactory.h"

namespace {
TSDataBlockDisplayFactory* Factory = nullptr;
}

TSDataBlockDisplayFactory* DataBlockDisplayFactory() { return Factory; }
void SetDataBlockDisplayFactory(TSDataBlockDisplayFactory* AFactory) { Factory = AFactory; }
