// A limit on the size of the files that this process writes, for as long as
// the object lives: a write past it fails (the test entry ignores SIGXFSZ),
// as on a disk that fills up.
#pragma once

#include <sys/resource.h>

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &former_) != 0) return;
    struct rlimit small = former_;
    small.rlim_cur = bytes;
    set_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit() {
    if (set_) ::setrlimit(RLIMIT_FSIZE, &former_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  // Whether the limit holds.
  bool Set() const { return set_; }

 private:
  struct rlimit former_ {};
  bool set_ = false;
};
