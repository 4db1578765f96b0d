// Readying memory ahead of a loop that fills it.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace rtl {

// Bytes about to be written, in the order they will be.
struct Room {
  const void* from = nullptr;
  size_t size = 0;
};

// Asks the system, on a thread of its own, to back the pages of memory that
// a loop is about to fill, a little ahead of the loop: a long list read in
// one go then seldom stops at a new page. It never reads or writes the
// memory, so a room given up meanwhile costs nothing but the work; where the
// system can't do it (a kernel older than 5.14, no thread to be had), it
// does nothing.
class PageReadier {
 public:
  // `ahead`: how many bytes past the start of each room may be readied.
  explicit PageReadier(size_t ahead);
  ~PageReadier();  // stops the work and waits for its thread
  PageReadier(const PageReadier&) = delete;
  PageReadier& operator=(const PageReadier&) = delete;

  // The rooms the loop writes next (at most kRooms); replaces those given
  // before. Cheap while the thread is well ahead: it is woken only when the
  // loop comes within half of `ahead` of what it has readied.
  static constexpr size_t kRooms = 4;
  void Next(const std::vector<Room>& rooms);

 private:
  void Work();
  const size_t ahead_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Room> rooms_;  // the latest rooms given, not yet taken
  bool pending_ = false;
  std::atomic<bool> stop_{false};
  // Per room: the span of memory readied so far, as the thread last said.
  std::array<std::atomic<uintptr_t>, kRooms> readyFrom_{}, readyTo_{};
  std::thread thread_;
};

}  // namespace rtl
