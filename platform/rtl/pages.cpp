#include "platform/rtl/pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace rtl {

PageReadier::PageReadier(size_t ahead) : ahead_(ahead) {
  // Where the system has no thread to give, nothing is readied: the loop
  // backs its pages itself, as it would without this.
  try {
    thread_ = std::thread([this] { Work(); });
  } catch (const std::system_error&) {
  }
}

PageReadier::~PageReadier() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void PageReadier::Next(const std::vector<Room>& rooms) {
  if (!thread_.joinable()) return;
  bool wanted = false;
  for (size_t k = 0; k < rooms.size() && k < kRooms; ++k) {
    const auto from = reinterpret_cast<uintptr_t>(rooms[k].from);
    const uintptr_t want = from + std::min(rooms[k].size, ahead_ / 2);
    if (from < readyFrom_[k].load(std::memory_order_relaxed) || want > readyTo_[k].load(std::memory_order_relaxed))
      wanted = true;
  }
  if (!wanted) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    rooms_.assign(rooms.begin(), rooms.begin() + static_cast<std::ptrdiff_t>(std::min(rooms.size(), kRooms)));
    pending_ = true;
  }
  wake_.notify_one();
}

void PageReadier::Work() {
  const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  constexpr uintptr_t kStep = uintptr_t{1} << 20;  // how much is asked at a time, between looks at stop_
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || pending_; });
    if (stop_) return;
    const std::vector<Room> rooms = std::move(rooms_);
    pending_ = false;
    lock.unlock();
    for (size_t k = 0; k < rooms.size() && !stop_; ++k) {
      const auto from = reinterpret_cast<uintptr_t>(rooms[k].from);
      // Whole pages: the last one may hold the first bytes past the room.
      const uintptr_t end = (from + std::min(rooms[k].size, ahead_) + page - 1) & ~(page - 1);
      // On from where this room was readied to before; a room that moved
      // (its memory given up for a larger one) starts anew.
      uintptr_t p = from & ~(page - 1);
      const uintptr_t done = readyTo_[k].load(std::memory_order_relaxed);
      if (done > p && done <= end) p = done;
      while (p < end && !stop_) {
        const uintptr_t n = std::min(kStep, end - p);
        if (::madvise(reinterpret_cast<void*>(p), n, MADV_POPULATE_WRITE) != 0) {
          if (errno == EINVAL) return;  // not known to this kernel
          if (errno == EINTR) continue;
          break;  // not mapped any more, or no memory: the loop will fault its pages itself
        }
        p += n;
      }
      readyFrom_[k].store(from, std::memory_order_relaxed);
      readyTo_[k].store(p, std::memory_order_relaxed);
    }
    lock.lock();
  }
}

}  // namespace rtl
