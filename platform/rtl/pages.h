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
// memory. Whether the system can do it is told once, from a first request
// on a page of the readier's own; where it can't (a kernel older than 5.14,
// no thread to be had), it does nothing, and it stops for good at the first
// request that fails later (a room no longer mapped, or mapped otherwise).
//
// The memory of the rooms given must stay held until other rooms are given
// (Next returns only once the thread has left the former ones) or the
// readier ends: a room whose memory was given up and mapped again must not
// be touched.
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

  // False once it readies nothing more: not supported here, no thread, or a
  // request that failed.
  bool Working() const { return working_.load(std::memory_order_acquire); }

 private:
  void Work();
  const size_t ahead_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Room> rooms_;  // the latest rooms given, not yet taken
  bool pending_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<bool> working_{false};
  // Held by the thread while it asks for a room's pages; `generation_`
  // counts the changes of rooms, so that it leaves rooms given up.
  std::mutex step_;
  std::atomic<uint64_t> generation_{0};
  std::array<Room, kRooms> given_{};  // the rooms last given (the loop's side)
  // Per room: the span of memory readied so far, as the thread last said.
  std::array<std::atomic<uintptr_t>, kRooms> readyFrom_{}, readyTo_{};
  std::thread thread_;
};

}  // namespace rtl
