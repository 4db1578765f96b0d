// Cutting a text into lines, or into the first field of each line.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/linewalker.h"
#include "support/plain_lines.h"

namespace {

using Items = std::vector<std::string>;

// Copies each line into a string, since the views ForEachLine passes point into `text`.
Items Lines(std::string_view text) {
  Items out;
  vcl::ForEachLine(text, [&](std::string_view l) { out.emplace_back(l); });
  return out;
}

Items FirstFields(std::string_view text, char separator = ';') {
  Items out;
  vcl::ForEachFirstField(text, separator, [&](std::string_view f) { out.emplace_back(f); });
  return out;
}

struct Case {
  const char* name;
  std::string bytes;
  Items items;
};

}  // namespace

// CR LF, a lone CR and a lone LF each end a line, while LF CR and CR CR LF count as two ends and
// so leave an empty line between. A last line without an end still counts, and a final end adds no
// empty line. The first NUL ends the whole text, and every other byte, byte-order mark included,
// is passed on unchanged.
TEST(LineWalker, LinesFollowTheLineRules) {
  const Case cases[] = {
      {"CR LF", "a\r\nb\r\n", Items{"a", "b"}},
      {"lone CR", "a\rb\r", Items{"a", "b"}},
      {"lone LF", "a\nb\n", Items{"a", "b"}},
      {"LF CR gives an empty line", "a\n\rb", Items{"a", "", "b"}},
      {"CR CR LF gives an empty line", "a\r\r\nb", Items{"a", "", "b"}},
      {"last line without end", "a\r\nb", Items{"a", "b"}},
      {"empty file", "", Items{}},
      {"only a line end", "\r\n", Items{""}},
      {"empty line in the middle", "a\r\n\r\nb\r\n", Items{"a", "", "b"}},
      {"NUL ends the text", std::string("ab\0cd\r\nef", 9), Items{"ab"}},
      {"NUL at start", std::string("\0ab", 3), Items{}},
      {"byte-order mark kept", "\xEF\xBB\xBFx;y\r\n", Items{"\xEF\xBB\xBFx;y"}},
      {"bytes kept", "\xE9t\xE9\t \x80\r\n", Items{"\xE9t\xE9\t \x80"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(c.bytes), c.items) << c.name;
}

// The first field of a line is everything before its first separator, or the whole line if it has
// none. Blanks and quotes stay, and an empty line gives an empty field.
TEST(LineWalker, FirstFieldIsWhatStandsBeforeTheFirstSeparator) {
  const Case cases[] = {
      {"first of several", "Rouen;Caen;001;\r\nBrest;;002;\r\n", Items{"Rouen", "Brest"}},
      {"line without separator", "Rouen\r\nCaen;x", Items{"Rouen", "Caen"}},
      {"empty field", ";x\r\n;\r\n", Items{"", ""}},
      {"empty lines", "a;1\r\n\r\n\nb;2", Items{"a", "", "", "b"}},
      {"separator of the next line", "a\r\nb;c", Items{"a", "b"}},
      {"LF CR gives an empty line", "a;1\n\rb;2", Items{"a", "", "b"}},
      {"NUL in field 0", std::string("ab\0;c\r\nd;e", 11), Items{"ab"}},
      {"NUL after field 0", std::string("ab;c\0d\r\ne;f", 11), Items{"ab"}},
      {"NUL at the start of a line", std::string("ab;c\r\n\0d;e", 10), Items{"ab"}},
      {"byte-order mark kept", "\xEF\xBB\xBFMont\xC3\xA9limar;x\r\n", Items{"\xEF\xBB\xBFMont\xC3\xA9limar"}},
      {"blanks and quotes kept", "   ;x\r\n \"Caen\" ;y", Items{"   ", " \"Caen\" "}},
  };
  for (const auto& c : cases) EXPECT_EQ(FirstFields(c.bytes), c.items) << c.name;
  // With ',' as separator a ';' is ordinary text, so "d;e" is a whole first field.
  EXPECT_EQ(FirstFields("a,b;c\r\nd;e,f", ','), (Items{"a", "d;e"})) << "another separator";
}

// PlainLines and PlainFirstFields give the reference reading; the walker must agree with it
// however its windows fall on the text.
TEST(LineWalker, AgreesWithThePlainReadingAcrossItsWindows) {
  // A line end, a separator or a NUL at every place of the first windows,
  // the text running on or ending right after it.
  const std::string marks[] = {"\r\n", "\n\r", "\r\r\n", "\r", "\n", ";", ";\r\n", std::string(1, '\0')};
  for (const std::string& mark : marks) {
    for (size_t at = 0; at < 200; ++at) {
      for (const std::string& tail : {std::string(), std::string("b;c\r\nd")}) {
        // `at` letters 'a' put the mark at every offset from 0 to 199.
        const std::string text = std::string(at, 'a') + mark + tail;
        ASSERT_EQ(Lines(text), PlainLines(text)) << "lines, at " << at;
        ASSERT_EQ(FirstFields(text), PlainFirstFields(text)) << "fields, at " << at;
      }
    }
  }
  // Random texts: dense in line ends and separators, with lines of every
  // length up to several windows.
  std::mt19937 gen(2202);
  // ';', CR and LF appear twice each, so they come up more often than the letters.
  const char bytes[] = {'a', 'b', ';', ';', '\r', '\n', '\r', '\n', '\xFF'};
  for (int n = 0; n < 400; ++n) {
    std::string text;
    const size_t size = gen() % 2000;
    while (text.size() < size) {
      // About one step in 32 adds a run of up to 299 'L's, which makes some lines long.
      if (gen() % 32 == 0)
        text += std::string(gen() % 300, 'L');
      else
        text += bytes[gen() % sizeof bytes];
    }
    // Every fourth text gets one NUL at a random place, and both readings must end there.
    if (n % 4 == 3 && !text.empty()) text[gen() % text.size()] = '\0';
    ASSERT_EQ(Lines(text), PlainLines(text)) << "text " << n;
    ASSERT_EQ(FirstFields(text), PlainFirstFields(text)) << "text " << n;
  }
}
