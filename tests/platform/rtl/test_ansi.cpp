// Windows-1252 texts and Qt's Unicode strings, and paths in messages.
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/ansi.h"

namespace {

TEST(Ansi, EveryByteReadsBackAsItself) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const QString text = rtl::FromAnsi(all);
  ASSERT_EQ(text.size(), 256);
  EXPECT_EQ(rtl::ToAnsi(text), all);
}

TEST(Ansi, MapsTheWindowsRangeAndLatin1) {
  struct Case {
    unsigned char byte;
    char16_t unicode;
  };
  const Case cases[] = {
      {0x00, 0x0000}, {0x41, u'A'},   {0x7F, 0x007F}, {0x80, 0x20AC}, {0x8C, 0x0152}, {0x92, 0x2019},
      {0x9C, 0x0153}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xAB, 0x00AB}, {0xC9, 0x00C9}, {0xE9, 0x00E9},
      {0xFF, 0x00FF},
      // The five codes Windows-1252 leaves unassigned stay the C1 controls.
      {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},
  };
  for (const Case& c : cases) {
    const std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(rtl::FromAnsi(byte), QString(QChar(c.unicode))) << std::hex << int{c.byte};
    EXPECT_EQ(rtl::ToAnsi(QString(QChar(c.unicode))), byte) << std::hex << int{c.byte};
  }
}

TEST(Ansi, CharactersWithoutASingleByteFormBecomeQuestionMarks) {
  EXPECT_EQ(rtl::ToAnsi(QString::fromUtf8("\xC4\x80" "b\xE4\xB8\xAD" "c\xC5\x93")), "?b?c\x9C");
  // The C1 controls whose bytes Windows-1252 gives to other characters.
  EXPECT_EQ(rtl::ToAnsi(QString(QChar(0x0080)) + QChar(0x009E)), "??");
  EXPECT_EQ(rtl::ToAnsi(QString()), "");
}

TEST(Ansi, PathsShowInWindows1252) {
  EXPECT_EQ(rtl::PathToAnsi("/tmp/\xC3\xA9quipes \xE2\x82\xAC.csv"), "/tmp/\xE9quipes \x80.csv");
  // A path that is no UTF-8 shows its stray bytes as question marks.
  EXPECT_EQ(rtl::PathToAnsi("/tmp/\xE9t\xE9.csv"), "/tmp/?t?.csv");
}

}  // namespace
