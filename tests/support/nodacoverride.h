// Makes permission bits bind root too: for the object's lifetime the calling thread runs
// without the capabilities that let root pass over them (CAP_DAC_OVERRIDE,
// CAP_DAC_READ_SEARCH), so that a folder without write permission refuses a new file with
// EACCES as it does for any user. Capabilities are a thread's own: other threads keep theirs.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ulmaro::test {

class TSNoDacOverride {
 public:
  TSNoDacOverride() {
    if (::syscall(SYS_capget, &FHeader, FSaved) != 0) return;
    __user_cap_data_struct lowered[2] = {FSaved[0], FSaved[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    FLowered = ::syscall(SYS_capset, &FHeader, lowered) == 0;
  }
  ~TSNoDacOverride() {
    if (FLowered) ::syscall(SYS_capset, &FHeader, FSaved);
  }
  TSNoDacOverride(const TSNoDacOverride&) = delete;
  TSNoDacOverride& operator=(const TSNoDacOverride&) = delete;

  // Whether permission bits now bind this thread: it gave the capabilities up, or it is
  // not root's.
  bool Binds() const { return FLowered || ::geteuid() != 0; }

 private:
  __user_cap_header_struct FHeader{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct FSaved[2]{};
  bool FLowered = false;
};

}  // namespace ulmaro::test
