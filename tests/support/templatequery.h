// A new query on a template starts from the query the template stores (the demo's sales
// template: the amounts by region and category). A test that designs its own request from
// nothing lets the template forget what it stores before it opens a query on it, so that
// the query starts with no levels and no measures and goes the way of a template that
// stores none.
#pragma once

#include "repository/kernelobject.h"
#include "repository/tagfilerecords.h"
#include "repository/theme.h"

namespace ulmaro::test {

inline void ForgetStoredQuery(TSKernelObject* AKernelObject) {
  auto* tpl = dynamic_cast<TSTemplate*>(AKernelObject);
  if (!tpl) return;
  tpl->QueryRecords.reset();
  tpl->ReleaseQuery();
}

}  // namespace ulmaro::test
