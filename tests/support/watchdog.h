// Ends the test program with a failure when a step that may hang (a deadlock, a wait that
// nothing ends) is not over long after it should be: such a test fails instead of hanging.
// The limit is far beyond what the step takes; it measures nothing.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace ulmaro::test {

class TSWatchdog {
 public:
  TSWatchdog(std::string AStep, std::chrono::seconds ALimit = std::chrono::seconds(120))
      : FStep(std::move(AStep)), FThread([this, ALimit](std::stop_token AStop) {
          std::mutex lock;
          std::condition_variable_any woken;
          std::unique_lock guard(lock);
          woken.wait_for(guard, AStop, ALimit, [] { return false; });
          if (AStop.stop_requested()) return;
          std::fprintf(stderr, "watchdog: %s did not end within %lld s\n", FStep.c_str(),
                       static_cast<long long>(ALimit.count()));
          std::fflush(stderr);
          std::_Exit(EXIT_FAILURE);
        }) {}
  ~TSWatchdog() { FThread.request_stop(); }
  TSWatchdog(const TSWatchdog&) = delete;
  TSWatchdog& operator=(const TSWatchdog&) = delete;

 private:
  std::string FStep;
  std::jthread FThread;
};

}  // namespace ulmaro::test
