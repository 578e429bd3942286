// The filters the user copied, waiting to be pasted into a request or a filter dialog:
// one process-wide list that owns its copies. Copying replaces what it held.
#pragma once

#include "foundation/list.h"

class TSFilter;

TSListOf<TSFilter>& FilterCopyList();
