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

namespace {

// Whether this system backs pages on request, told from a page of our own.
bool CanReady() {
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  void* p = ::mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  int r;
  do r = ::madvise(p, page, MADV_POPULATE_WRITE);
  while (r != 0 && errno == EINTR);
  ::munmap(p, page);
  return r == 0;
}

}  // namespace

PageReadier::PageReadier(size_t ahead) : ahead_(ahead) {
  if (!CanReady()) return;
  // Where the system has no thread to give, nothing is readied: the loop
  // backs its pages itself, as it would without this.
  try {
    working_ = true;
    thread_ = std::thread([this] { Work(); });
  } catch (const std::system_error&) {
    working_ = false;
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
  // Rooms that moved elsewhere than on into the room given before: the
  // thread leaves the former ones before this returns (their memory may be
  // given up next).
  bool moved = false;
  for (size_t k = 0; k < kRooms; ++k) {
    const Room now = k < rooms.size() ? rooms[k] : Room{};
    const auto from = reinterpret_cast<uintptr_t>(now.from);
    const auto before = reinterpret_cast<uintptr_t>(given_[k].from);
    if (from < before || from > before + given_[k].size || (now.from == nullptr) != (given_[k].from == nullptr))
      moved = true;
    given_[k] = now;
  }
  if (moved) {
    // Rooms still waiting for the thread are the former ones too: dropped
    // with the same step, so that the thread never takes them with the new
    // generation.
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      generation_.fetch_add(1, std::memory_order_release);
      rooms_.clear();
      pending_ = false;
    }
    const std::lock_guard<std::mutex> step(step_);
  }
  if (!Working()) return;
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
    // Rooms given after these make them stale.
    const uint64_t generation = generation_.load(std::memory_order_acquire);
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
        int r = 0;
        {
          const std::lock_guard<std::mutex> step(step_);
          if (generation_.load(std::memory_order_acquire) != generation) break;  // given up since
          r = ::madvise(reinterpret_cast<void*>(p), n, MADV_POPULATE_WRITE);
        }
        if (r != 0) {
          if (errno == EINTR) continue;
          // Not mapped any more, mapped otherwise, no memory: nothing more
          // is readied, and the loop faults its pages itself.
          working_.store(false, std::memory_order_release);
          return;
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
