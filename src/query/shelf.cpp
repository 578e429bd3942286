// The shelf's kernel and its open.
#include "query/shelf.h"

#include "data/datastack.h"
#include "query/request.h"

TSKernel* TSShelf::GetKernel() const { return Request ? Request->GetKernel() : nullptr; }

bool TSShelf::InternalOpen() { return TSDataEngine::InternalOpen() && (SkipExecution || RecordCount() > 0); }
