// The turns that test programs take on a shared server's tables.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "support/databaseturn.h"

using namespace Qt::StringLiterals;

namespace {

// A server of this test alone: its port and this process's database name.
struct TSTurnServer : TSDatabase {
  explicit TSTurnServer(quint16 APort) {
    ServerName = u"127.0.0.1"_s;
    IPPort = APort;
    DatabaseName = u"turn_test_%1"_s.arg(::getpid());
  }
};

// Whether a child process finds the turn free: another program, as ctest runs them.
bool FreeForAnotherProcess(const TSDatabase& ADatabase) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(TSDatabaseTurn::Free(ADatabase) ? 0 : 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(DatabaseTurn, HoldsAgainstOtherProcessesUntilItEnds) {
  const TSTurnServer server(40001);
  const TSTurnServer other(40002);
  {
    TSDatabaseTurn turn(server);
    ASSERT_TRUE(turn.Held());
    EXPECT_FALSE(FreeForAnotherProcess(server));
    // Another server's tables are not in this turn.
    EXPECT_TRUE(FreeForAnotherProcess(other));
  }
  EXPECT_TRUE(FreeForAnotherProcess(server));
}

// A second turn on the same server inside one process would wait for itself forever.
TEST(DatabaseTurn, ASecondTurnOfTheSameProcessFailsInsteadOfWaiting) {
  const TSTurnServer server(40004);
  TSDatabaseTurn first(server);
  std::optional<TSDatabaseTurn> second;
  EXPECT_NONFATAL_FAILURE(second.emplace(server), "already held by this process");
  EXPECT_FALSE(second->Held());
  second.reset();
  EXPECT_TRUE(first.Held());
  EXPECT_FALSE(FreeForAnotherProcess(server));
}

}  // namespace
