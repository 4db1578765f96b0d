/*
 * Checks LireChamp, which returns field n (from 0) of a semicolon-separated line, or "0" when n is
 * negative or past the end, or when the field is empty or "0". Spaces are kept, quotes are not
 * treated specially and there is no length limit. Also checks the NumVersion text.
 */
#include <gtest/gtest.h>

#include "Kor_dec.h"

struct ChampCase {
  const char* line;
  int n;
  const char* expected;
};

class LireChampTest : public ::testing::TestWithParam<ChampCase> {};

TEST_P(LireChampTest, GivesFieldOrZero) {
  const auto& c = GetParam();
  EXPECT_EQ(LireChamp(c.line, c.n), c.expected) << "line '" << c.line << "' field " << c.n;
}

// Quotes do not group fields: "a;b";c splits at every semicolon, so field 1 is b" with its closing
// quote.
INSTANTIATE_TEST_SUITE_P(Cases, LireChampTest,
                         ::testing::Values(ChampCase{"A;B;C", 0, "A"}, ChampCase{"A;B;C", 2, "C"},
                                           ChampCase{"A;B;C", 3, "0"}, ChampCase{"A;;C", 1, "0"},
                                           ChampCase{"A;B;", 2, "0"}, ChampCase{";B", 0, "0"},
                                           ChampCase{"0;B", 0, "0"}, ChampCase{"", 0, "0"},
                                           ChampCase{"A;B", -1, "0"}, ChampCase{"A", 0, "A"},
                                           ChampCase{"   ;x", 0, "   "}, ChampCase{" a b ;x", 0, " a b "},
                                           ChampCase{"\"a;b\";c", 1, "b\""}, ChampCase{"x;\xE9t\xE9", 1, "\xE9t\xE9"}));

TEST(LireChamp, HasNoLengthLimit) {
  const std::string big(1 << 20, 'x');
  EXPECT_EQ(LireChamp(big + ";" + big, 1), big);
}

TEST(KorDec, VersionText) { EXPECT_EQ(NumVersion, "2.22.02"); }
