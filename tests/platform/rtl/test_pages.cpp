// The page readier: it backs the pages of the rooms it is given, no further
// than it was told, and it copes with rooms that go away under it.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/rtl/pages.h"

namespace {

const size_t kPage = static_cast<size_t>(::sysconf(_SC_PAGESIZE));

// A fresh mapping of `pages` pages, none of them backed yet.
struct Mapping {
  explicit Mapping(size_t pages) : size(pages * kPage) {
    p = static_cast<char*>(::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  }
  ~Mapping() {
    if (p != MAP_FAILED) ::munmap(p, size);
  }
  // How many of the pages [from, to) are backed.
  size_t Backed(size_t from, size_t to) const {
    std::vector<unsigned char> in(size / kPage);
    if (::mincore(p, size, in.data()) != 0) return SIZE_MAX;
    size_t n = 0;
    for (size_t k = from; k < to; ++k) n += in[k] & 1;
    return n;
  }
  char* p;
  size_t size;
};

// Waits, up to a generous limit, until `pages` pages of [from, to) are backed.
bool WaitBacked(const Mapping& m, size_t from, size_t to, size_t pages) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (m.Backed(from, to) < pages) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::yield();
  }
  return true;
}

// Whether this kernel can back pages on request (Linux 5.14 on).
bool KernelCanReady() {
  Mapping m(1);
  return ::madvise(m.p, kPage, 23 /* MADV_POPULATE_WRITE */) == 0;
}

TEST(PageReadier, BacksTheRoomsAheadOfTheFillAndNoFurther) {
  if (!KernelCanReady()) GTEST_SKIP() << "this kernel can't back pages on request";
  Mapping text(64), index(64);
  ASSERT_NE(text.p, MAP_FAILED);
  ASSERT_NE(index.p, MAP_FAILED);
  ASSERT_EQ(text.Backed(0, 64), 0u);
  {
    rtl::PageReadier readier(16 * kPage);
    // The fill stands at page 8 of the text (mid-page) and page 0 of the index.
    readier.Next({{text.p + 8 * kPage + 100, 56 * kPage - 100}, {index.p, 64 * kPage}});
    EXPECT_TRUE(WaitBacked(text, 8, 25, 17)) << "the fill's page and the 16 after it";
    EXPECT_TRUE(WaitBacked(index, 0, 16, 16));
  }  // its end waits for its thread
  EXPECT_EQ(text.Backed(0, 8), 0u) << "behind the fill";
  EXPECT_EQ(text.Backed(25, 64), 0u) << "past how far it may go";
  EXPECT_EQ(index.Backed(16, 64), 0u);
  // It never writes: the memory reads as the system gave it.
  EXPECT_EQ(std::memcmp(text.p + 8 * kPage, std::vector<char>(17 * kPage, 0).data(), 17 * kPage), 0);

  // As the fill moves on, it follows; a fill still well short of what is
  // ready wakes nothing.
  rtl::PageReadier readier(16 * kPage);
  readier.Next({{text.p + 40 * kPage, 24 * kPage}});
  EXPECT_TRUE(WaitBacked(text, 40, 56, 16));
  readier.Next({{text.p + 44 * kPage, 20 * kPage}});
  readier.Next({{text.p + 50 * kPage, 14 * kPage}});
  EXPECT_TRUE(WaitBacked(text, 56, 64, 8));
}

TEST(PageReadier, RoomsGivenUpAreNeverTouchedAndAFailedRequestEndsTheWork) {
  if (!KernelCanReady()) GTEST_SKIP() << "this kernel can't back pages on request";
  { rtl::PageReadier idle(kPage); }  // never given a room: ends at once

  // A room given up as it should be (other rooms given first) while the
  // thread is backing it, and its address mapped anew at once (no moment
  // unmapped): the new memory is not the room, and the readier never backs
  // it.
  const size_t pages = (size_t{256} << 20) / kPage;
  for (int k = 0; k < 5; ++k) {
    rtl::PageReadier readier(pages * kPage);
    Mapping room(pages);
    ASSERT_NE(room.p, MAP_FAILED);
    readier.Next({{room.p, pages * kPage}});
    ASSERT_TRUE(WaitBacked(room, 0, pages, 1));
    readier.Next({});
    ASSERT_EQ(::mmap(room.p, room.size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0),
              room.p);
    const size_t backedAtOnce = room.Backed(0, pages);
    readier.Next({});  // a second look, once the thread has had time to go on
    EXPECT_EQ(backedAtOnce, 0u);
    EXPECT_EQ(room.Backed(0, pages), 0u) << "the memory mapped anew was backed";
  }

  // Requests that fail (a room never mapped, one that can't be reached): no
  // crash, and nothing more is readied, a room of good memory included.
  for (const bool inaccessible : {false, true}) {
    SCOPED_TRACE(inaccessible ? "a room that can't be reached" : "a room never mapped");
    Mapping guard(16);
    ASSERT_NE(guard.p, MAP_FAILED);
    ASSERT_EQ(::mprotect(guard.p, guard.size, PROT_NONE), 0);
    rtl::PageReadier readier(16 * kPage);
    EXPECT_TRUE(readier.Working());
    readier.Next({{inaccessible ? guard.p : reinterpret_cast<const char*>(kPage), 16 * kPage}});
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (readier.Working() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    EXPECT_FALSE(readier.Working());
    Mapping good(16);
    readier.Next({{good.p, 16 * kPage}});
    EXPECT_FALSE(readier.Working());
    EXPECT_EQ(good.Backed(0, 16), 0u);
  }
  // Support is told anew from the readier's own page: a readier made after
  // those failures readies again.
  Mapping later(16);
  rtl::PageReadier readier(16 * kPage);
  readier.Next({{later.p, 16 * kPage}});
  EXPECT_TRUE(WaitBacked(later, 0, 16, 16));
}

TEST(PageReadier, WithoutAThreadItReadiesNothingAndFailsNothing) {
  // In a child process that may make no thread (as an ordinary user, since
  // the system's administrator is above the process limit).
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_NPROC, &none) != 0) ::_exit(3);
    try {
      std::thread([] {}).join();
      ::_exit(3);  // threads can still be made: nothing to see here
    } catch (const std::system_error&) {
    }
    Mapping m(16);
    try {
      rtl::PageReadier readier(16 * kPage);
      readier.Next({{m.p, 16 * kPage}});
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(m.Backed(0, 16) == 0 ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "no way here to refuse a process its threads";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the readier raised; 2: it readied pages all the same";
}

}  // namespace
