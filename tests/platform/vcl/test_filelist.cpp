// Lists filled from text files: what the file gives, read piece by piece;
// the room reserved from the first block; the memory readied ahead.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/pages.h"
#include "platform/rtl/sysutils.h"
#include "platform/vcl/classes.h"
#include "platform/vcl/filelist.h"
#include "support/plain_lines.h"
#include "support/temp_dir.h"

namespace {

using Items = std::vector<std::string>;

// What the file readers give: every line, and the first fields that `keep`
// takes (it drops empty ones and "0"), each with what `keep` was asked.
struct Read {
  Items lines, fields, asked;
};
bool Keep(std::string_view f) { return !f.empty() && f != "0"; }

Read ReadBoth(const std::string& path, vcl::ReadAhead ahead = {}) {
  Read r;
  vcl::TStringList lines, fields;
  vcl::ReadLines(path, lines, [&](std::string_view l) { lines.Add(l); }, ahead);
  vcl::ReadFirstFields(
      path, ';', fields,
      [&](std::string_view f) {
        r.asked.emplace_back(f);
        return Keep(f);
      },
      ahead);
  r.lines = lines.Lines();
  r.fields = fields.Lines();
  return r;
}

Items Kept(const Items& fields) {
  Items out;
  for (const auto& f : fields)
    if (Keep(f)) out.push_back(f);
  return out;
}

// Checks what the readers give for `text` against the plain reading.
void ExpectPlain(const std::string& text, const std::string& what, vcl::ReadAhead ahead = {}) {
  TempDir dir;
  dir.Write("f.txt", text);
  const Read r = ReadBoth(dir.File("f.txt"), ahead);
  const Items fields = PlainFirstFields(text);
  EXPECT_EQ(r.lines, PlainLines(text)) << what;
  EXPECT_EQ(r.asked, fields) << what;
  EXPECT_EQ(r.fields, Kept(fields)) << what;
}

// A list that records what the readers ask of it.
struct RecordingList {
  Items items;
  struct Reservation {
    size_t items, bytes, countThen;
  };
  std::vector<Reservation> reserved;
  int spareAsked = 0;
  int Count() const { return static_cast<int>(items.size()); }
  void Add(std::string_view s) { items.emplace_back(s); }
  void Reserve(size_t n, size_t bytes) { reserved.push_back({n, bytes, items.size()}); }
  std::vector<rtl::Room> Spare() {
    ++spareAsked;
    return {};
  }
};

constexpr size_t kPiece = size_t{1} << 17;  // what the block reader reads at a time

}  // namespace

TEST(FileList, ReadsAsThePlainRulesWhateverFallsOnAPiece) {
  // Line ends astride every power-of-two offset that a reader may cut the
  // file at.
  for (const std::string end : {"\r\n", "\n\r", "\r\r\n", "\r", "\n"}) {
    for (size_t at = size_t{1} << 12; at <= (size_t{1} << 20); at <<= 1) {
      for (size_t shift = 0; shift < end.size() + 1; ++shift) {
        const std::string text = "x;" + std::string(at - shift - 2, 'a') + end + "b;c" + end + "d";
        ExpectPlain(text, "end of " + std::to_string(end.size()) + " at " + std::to_string(at) + " shift " +
                              std::to_string(shift));
        if (HasFailure()) return;
      }
    }
  }
  // Random texts dense in line ends, lines running over several pieces, a
  // NUL byte late in the file.
  std::mt19937 gen(2202);
  const char bytes[] = {'a', 'b', ';', '0', '\r', '\n', '\r', '\n'};
  for (int n = 0; n < 12; ++n) {
    std::string text;
    while (text.size() < 700000) {
      if (gen() % 64 == 0)
        text += std::string(gen() % 300000, 'L');
      else
        text += bytes[gen() % sizeof bytes];
    }
    if (n % 4 == 3) text[text.size() - gen() % 100000 - 1] = '\0';
    ExpectPlain(text, "text " + std::to_string(n));
    if (HasFailure()) return;
  }
}

TEST(FileList, LongFilesWhoseStartIsUnlikeTheRest) {
  // Read with their memory readied ahead, files whose first block misleads
  // the room reserved from it: short items then long ones (the list
  // outgrows the room readied), and the reverse.
  std::string shortFirst, longFirst;
  for (int i = 0; i < 400000; ++i) {
    const std::string name = i < 4000 ? "E" + std::to_string(i) : std::string(30, 'A' + i % 26) + std::to_string(i);
    shortFirst += name + ";1;Ville\r\n";
  }
  for (int i = 0; i < 400000; ++i) {
    const std::string name = i < 4000 ? std::string(200, 'L') + std::to_string(i) : "e" + std::to_string(i);
    longFirst += name + ";" + std::string(20, 'x') + "\n";
  }
  ASSERT_GT(shortFirst.size(), size_t{8} << 20);
  ASSERT_GT(longFirst.size(), size_t{8} << 20);
  const vcl::ReadAhead ahead{size_t{8} << 20, size_t{8} << 20};
  ExpectPlain(shortFirst, "short first", ahead);
  ExpectPlain(longFirst, "long first", ahead);
}

TEST(FileList, RoomForTheWholeFileIsToldFromItsFirstBlock) {
  // Lines alike, over several pieces: "T0000001;" and a tail; every other
  // first field is "0", which the first-field reader is told to drop.
  std::string text;
  size_t kept = 0, keptBytes = 0;
  for (int i = 0; i < 40000; ++i) {
    const std::string name = i % 2 ? "0" : "T" + std::to_string(1000000 + i);
    text += name + ";" + std::string(20, 'x') + "\r\n";
    if (Keep(name)) ++kept, keptBytes += name.size();
  }
  ASSERT_GT(text.size(), 5 * kPiece);
  TempDir dir;
  dir.Write("f.txt", text);
  dir.Write("short.txt", "a;b\r\nc;d\r\n");

  RecordingList lines, fields;
  // The room is for what the file adds to what a list held before.
  fields.items.assign(50000, "avant");
  vcl::ReadLines(dir.File("f.txt"), lines, [&](std::string_view l) { lines.Add(l); });
  vcl::ReadFirstFields(dir.File("f.txt"), ';', fields, Keep);
  ASSERT_EQ(lines.items.size(), 40000u);
  ASSERT_EQ(fields.items.size(), 50000 + kept);
  fields.items.erase(fields.items.begin(), fields.items.begin() + 50000);
  for (auto& r : fields.reserved) r.countThen -= 50000;
  // Once, after the first block: a little more than the whole file holds.
  // Lines are counted with their bytes in the file; fields with their own.
  struct Want {
    const char* what;
    const RecordingList& list;
    size_t items, bytes;
  };
  for (const Want& w : {Want{"lines", lines, 40000, text.size()}, Want{"fields", fields, kept, keptBytes}}) {
    ASSERT_EQ(w.list.reserved.size(), 1u) << w.what;
    const auto& r = w.list.reserved[0];
    EXPECT_GT(r.countThen, 0u) << w.what;
    EXPECT_LT(r.countThen, w.items / 4) << w.what;
    EXPECT_GE(r.items, w.items) << w.what;
    EXPECT_LE(r.items, w.items * 11 / 10) << w.what;
    EXPECT_GE(r.bytes, w.bytes) << w.what;
    EXPECT_LE(r.bytes, w.bytes * 11 / 10) << w.what;
  }

  // A file of one block needs no more room than it took.
  RecordingList small;
  vcl::ReadFirstFields(dir.File("short.txt"), ';', small, Keep);
  EXPECT_EQ(small.items, (Items{"a", "c"}));
  EXPECT_TRUE(small.reserved.empty());
}

TEST(FileList, MemoryIsReadiedAheadOnlyFromTheSizeGiven) {
  std::string text;
  while (text.size() < 3 * kPiece) text += "Equipe;1\r\n";
  TempDir dir;
  dir.Write("f.txt", text);
  int blocks = 0;
  vcl::ReadLineBlocks(dir.File("f.txt"), [&](std::string_view) { ++blocks; });
  ASSERT_GT(blocks, 1);
  struct Case {
    const char* name;
    vcl::ReadAhead ahead;
    int spareAsked;
  };
  const Case cases[] = {
      {"never by default", {}, 0},
      // once after each block, and once before each block after the first
      {"file as long as the size", {text.size(), kPiece}, 2 * blocks - 1},
      {"file shorter than the size", {text.size() + 1, kPiece}, 0},
  };
  for (const Case& c : cases) {
    RecordingList lines, fields;
    vcl::ReadLines(dir.File("f.txt"), lines, [&](std::string_view l) { lines.Add(l); }, c.ahead);
    vcl::ReadFirstFields(dir.File("f.txt"), ';', fields, Keep, c.ahead);
    EXPECT_EQ(lines.spareAsked, c.spareAsked) << c.name;
    EXPECT_EQ(fields.spareAsked, c.spareAsked) << c.name;
  }
}

// A readier that records the rooms it holds, and a list whose store moves
// when it has to grow: the readier must have left a store before it is
// given up.
struct HeldRooms {
  static inline std::vector<rtl::Room> held;
  static inline int given = 0;
  explicit HeldRooms(size_t) { held.clear(); }
  ~HeldRooms() { held.clear(); }
  void Next(const std::vector<rtl::Room>& rooms) {
    held = rooms;
    given += !rooms.empty();
  }
};
struct MovingList {
  std::vector<char> store = std::vector<char>(64);
  size_t used = 0;
  int count = 0, moves = 0;
  std::vector<std::string> leftWhileHeld;
  int Count() const { return count; }
  void Reserve(size_t, size_t) {}  // the hint is ignored: the store grows as it fills
  std::vector<rtl::Room> Spare() const { return {{store.data() + used, store.size() - used}}; }
  void Add(std::string_view s) {
    if (used + s.size() + 1 > store.size()) {
      for (const rtl::Room& r : HeldRooms::held)
        if (r.from >= store.data() && r.from <= store.data() + store.size())
          leftWhileHeld.push_back("store of " + std::to_string(store.size()) + " bytes");
      std::vector<char> bigger(2 * (used + s.size() + 1));
      std::copy(store.begin(), store.begin() + static_cast<std::ptrdiff_t>(used), bigger.begin());
      store.swap(bigger);
      ++moves;
    }
    std::copy(s.begin(), s.end(), store.begin() + static_cast<std::ptrdiff_t>(used));
    used += s.size() + 1;
    ++count;
  }
};

TEST(FileList, AStoreThatMovesIsLeftByTheReadierFirst) {
  std::string text;
  while (text.size() < 6 * kPiece) text += "Equipe;1\r\n";
  TempDir dir;
  dir.Write("f.csv", text);
  MovingList list;
  HeldRooms::given = 0;
  vcl::detail::ReadIntoListReadied<HeldRooms>(
      dir.File("f.csv"), list,
      [&](std::string_view block) {
        size_t bytes = 0;
        vcl::ForEachFirstField(block, ';', [&](std::string_view f) {
          list.Add(f);
          bytes += f.size();
        });
        return bytes;
      },
      vcl::ReadAhead{0, kPiece});
  EXPECT_EQ(list.count, static_cast<int>(text.size() / 10));
  EXPECT_GT(list.moves, 2);
  EXPECT_GT(HeldRooms::given, 2);
  EXPECT_TRUE(list.leftWhileHeld.empty()) << list.leftWhileHeld.front();
}

TEST(FileList, FileThatCantBeReadRaisesAndAddsNothing) {
  TempDir dir;
  RecordingList list;
  EXPECT_THROW(vcl::ReadFirstFields(dir.File("absent.csv"), ';', list, Keep), rtl::EFOpenError);
  EXPECT_THROW(vcl::ReadLines(dir.Path(), list, [&](std::string_view l) { list.Add(l); }), rtl::EFOpenError);
  EXPECT_TRUE(list.items.empty());
  EXPECT_TRUE(list.reserved.empty());
}
