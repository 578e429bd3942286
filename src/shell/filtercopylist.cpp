// The process-wide list of copied filters.
#include "shell/filtercopylist.h"

#include "repository/filter.h"

TSListOf<TSFilter>& FilterCopyList() {
  static TSListOf<TSFilter> list(true);
  return list;
}
