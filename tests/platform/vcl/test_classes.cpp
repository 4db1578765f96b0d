// The line list: lines kept one after the other in one block of text.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/rtl/sysutils.h"
#include "platform/vcl/classes.h"

namespace {

// Lines added, deleted anywhere, lists emptied, in any order: the list reads
// back what a plain vector of texts holds. Lines of every length (their
// length is kept in front of their bytes), and lines taken from the list
// itself.
TEST(StringListLines, ReadBackWhatWasAddedWhateverTheOrder) {
  vcl::TStringList list;
  std::vector<std::string> want;
  const std::vector<std::string> texts{"", "0", "Rouen", std::string(127, 'a'), std::string(128, 'b'),
                                       std::string(20000, 'c'), std::string("\0x\r\n;", 5), "\xE9t\xE9"};
  std::mt19937 gen(2202);
  for (int step = 0; step < 20000; ++step) {
    const unsigned what = gen() % 100;
    if (what < 60 || want.empty()) {
      const std::string& t = texts[gen() % texts.size()];
      list.Add(t);
      want.push_back(t);
    } else if (what < 75) {
      // A line of the list itself, added again while the text grows.
      const int i = static_cast<int>(gen() % want.size());
      list.Add(list.View(i));
      want.push_back(want[static_cast<size_t>(i)]);
    } else if (what < 98) {
      const int i = static_cast<int>(gen() % want.size());
      list.Delete(i);
      want.erase(want.begin() + i);
    } else {
      list.Clear();
      want.clear();
    }
    ASSERT_EQ(list.Count(), static_cast<int>(want.size())) << "step " << step;
    if (!want.empty()) {
      const int i = static_cast<int>(gen() % want.size());
      ASSERT_EQ(list[i], want[static_cast<size_t>(i)]) << "step " << step;
    }
  }
  EXPECT_EQ(list.Lines(), want);
  // Copies and moves carry the lines; a copy is a list of its own.
  vcl::TStringList copy(list), moved;
  moved = std::move(copy);
  copy = moved;
  copy.Add("x");
  EXPECT_EQ(moved.Lines(), want);
  EXPECT_EQ(copy.Count(), static_cast<int>(want.size()) + 1);
  list.SetLines({"a", "b"});
  EXPECT_EQ(list.Lines(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(list.Text(), "a\r\nb\r\n");
  EXPECT_THROW(list.Delete(2), rtl::EStringListError);
  EXPECT_THROW((void)list.View(-1), rtl::EStringListError);
}

TEST(StringListLines, RoomReservedChangesNothingAndIsGivenBack) {
  vcl::TStringList list;
  list.Add("x");
  list.Reserve(1000000, 50000000);
  list.Reserve(~size_t{0} / 2, ~size_t{0} / 2);  // far more than there is: no error
  for (int i = 0; i < 1000; ++i) list.Add(std::to_string(i));
  list.ShrinkToFit();
  ASSERT_EQ(list.Count(), 1001);
  EXPECT_EQ(list[0], "x");
  EXPECT_EQ(list[1000], "999");
}

}  // namespace
