// Makes writes fail even for root: lowers the process's file-size limit for the
// object's lifetime and ignores the signal that such writes raise meanwhile.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace ulmaro::test {

class TSFileSizeLimit {
 public:
  explicit TSFileSizeLimit(rlim_t ABytes) {
    getrlimit(RLIMIT_FSIZE, &FOld);
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = FOld;
    limit.rlim_cur = ABytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TSFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &FOld);
    std::signal(SIGXFSZ, FOldHandler);
  }
  TSFileSizeLimit(const TSFileSizeLimit&) = delete;
  TSFileSizeLimit& operator=(const TSFileSizeLimit&) = delete;

 private:
  rlimit FOld{};
  void (*FOldHandler)(int) = nullptr;
};

}  // namespace ulmaro::test
