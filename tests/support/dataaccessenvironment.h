// For test programs that open databases: installs the data library's engines before
// the first test, as the program's main does at start-up. Include it in one file of
// the program; the program links Ulmaro::data.
#pragma once

#include <gtest/gtest.h>

#include "data/enginechoice.h"

namespace ulmaro::test {

class TSDataAccessEnvironment : public testing::Environment {
 public:
  void SetUp() override { InstallDataAccess(); }
};

// gtest owns the environment; an object file of the test program itself, so always linked.
inline testing::Environment* const DataAccessEnvironment =
    testing::AddGlobalTestEnvironment(new TSDataAccessEnvironment);

}  // namespace ulmaro::test
