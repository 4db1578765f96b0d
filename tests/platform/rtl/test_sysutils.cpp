// The error classes' texts, the text of the error being handled, comparing
// texts and reading integers.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "platform/rtl/sysutils.h"

namespace {

// ---------------------------------------------------------------------------
// Error texts.

TEST(ErrorTexts, NameTheFileInWindows1252) {
  // A UTF-8 path shows as single bytes in the message.
  const std::string path = "/tmp/\xC3\xA9quipes.csv";
  EXPECT_EQ(rtl::EFOpenError(path).Message(), "Impossible d'ouvrir le fichier /tmp/\xE9quipes.csv");
  // The expected messages are split into adjacent literals, as in "\xE9" "er", because a hex
  // escape takes every hex digit after it: written "\xE9er", the escape would swallow the
  // following e.
  EXPECT_EQ(rtl::EFCreateError(path).Message(), "Impossible de cr\xE9" "er le fichier /tmp/\xE9quipes.csv");
  EXPECT_EQ(rtl::EIniFileException(path).Message(), "Impossible d'\xE9" "crire dans /tmp/\xE9quipes.csv");
  EXPECT_EQ(rtl::EWriteError().Message(), "Erreur d'\xE9" "criture dans le flux");
  EXPECT_EQ(rtl::EStringListError(-1).Message(), "Indice de liste hors limites (-1)");
  // 4294967296 is 2^32, one past the 32-bit unsigned range; the text shows it whole, so the index
  // is not cut to 32 bits on its way into the message (cut, it would read 0).
  EXPECT_EQ(rtl::EStringListError(4294967296LL).Message(), "Indice de liste hors limites (4294967296)");
}

// One case of the parameterised test: a name for the test output, a callable that throws, and the
// text CurrentExceptionText must give while that exception is being handled.
struct Thrown {
  const char* name;
  std::function<void()> raise;
  std::string text;
};

// gtest's printing hook; only the name is printed, since a std::function has nothing readable to
// show.
void PrintTo(const Thrown& c, std::ostream* os) { *os << c.name; }

class CurrentExceptionTextTest : public ::testing::TestWithParam<Thrown> {};

TEST_P(CurrentExceptionTextTest, GivesWhatTheErrorBoxShows) {
  const Thrown& c = GetParam();
  // "none" survives only if raise() throws nothing, so a case that fails to throw fails the
  // comparison instead of passing.
  std::string text = "none";
  try {
    c.raise();
  } catch (...) {
    // Called inside the catch block, while the exception is still the one being handled.
    text = rtl::CurrentExceptionText();
  }
  EXPECT_EQ(text, c.text);
}

// Platform error classes give their own message, bad_alloc and its subclass bad_array_new_length
// give the same memory text, another std::exception gives its what(), and a thrown int falls back
// to a fixed text; the last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentExceptionTextTest,
    ::testing::Values(
        Thrown{"PlatformError", [] { throw rtl::EStringListError(3); }, "Indice de liste hors limites (3)"},
        Thrown{"ConvertError", [] { throw rtl::EConvertError(rtl::DateEncodeErrorText()); },
               "Argument incorrect pour l'encodage de date"},
        Thrown{"OutOfMemory", [] { throw std::bad_alloc(); }, "M\xE9moire insuffisante"},
        Thrown{"OutOfMemoryArray", [] { throw std::bad_array_new_length(); }, "M\xE9moire insuffisante"},
        Thrown{"StandardError", [] { throw std::out_of_range("hors limites"); }, "hors limites"},
        Thrown{"Other", [] { throw 42; }, "Erreur inattendue"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The standard error box's full stop.

TEST(ErrorBox, AddsAFullStopAfterCharactersThatSortAfterIt) {
  // A full stop follows only a last character that sorts after '.' (0x2E): '/' (0x2F), letters and
  // the high byte get one, ')' (0x29) and '!' (0x21) do not, a text already ending in '.' is left
  // alone, and an empty text stays empty.
  const std::pair<std::string, std::string> cases[] = {
      {"abc", "abc."}, {"abc.", "abc."}, {"abc!", "abc!"}, {"abc)", "abc)"},
      {"abc/", "abc/."}, {"", ""}, {"caf\xE9", "caf\xE9."}, {"(12)", "(12)"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(rtl::ErrorBoxText(in), out) << in;
}

// ---------------------------------------------------------------------------
// Comparing texts.

TEST(SameText, IgnoresTheCaseOfAsciiLettersOnly) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // '@'/'`' and '['/'{' differ by 0x20, as 'A'/'a' do, yet are not letters and must not match;
  // \xC9/\xE9 are not folded either, while equal high bytes around ASCII letters that differ only
  // in case still match.
  const Case cases[] = {
      {"MiseAjour", "miseajour", true}, {"MISEAJOUR", "MiseAjour", true}, {"", "", true},
      {"NoValide", "NoValid", false},   {"a", "b", false},               {"@", "`", false},
      {"[", "{", false},                {"\xC9", "\xE9", false},         {"\xE9t\xE9", "\xE9T\xE9", true},
  };
  for (const Case& c : cases) EXPECT_EQ(rtl::SameText(c.a, c.b), c.same) << c.a << " / " << c.b;
}

// ---------------------------------------------------------------------------
// Integers.

struct IntCase {
  const char* text;
  bool ok;
  int value;
};

void PrintTo(const IntCase& c, std::ostream* os) { *os << "'" << c.text << "'"; }

class TryStrToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(TryStrToIntTest, ReadsDecimalAndHexadecimal) {
  const IntCase& c = GetParam();
  // 12345 is a value no case expects, so a successful read that leaves v untouched shows up; after
  // a failed read v is not checked.
  int v = 12345;
  EXPECT_EQ(rtl::TryStrToInt(c.text, v), c.ok) << "'" << c.text << "'";
  if (c.ok) {
    EXPECT_EQ(v, c.value) << "'" << c.text << "'";
  }
}

// Hexadecimal comes from a "$", "0x" or "0X" prefix; "$FFFFFFFF" fits 32 bits and reads as -1,
// while "2147483648" and "$100000000" overflow and fail, as do bare signs or prefixes, blanks and
// trailing text; INT_MIN is written -2147483647 - 1 because 2147483648 alone does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Cases, TryStrToIntTest,
    ::testing::Values(IntCase{"1", true, 1}, IntCase{"0", true, 0}, IntCase{"2", true, 2}, IntCase{"-1", true, -1},
                      IntCase{"+7", true, 7}, IntCase{"007", true, 7}, IntCase{"$1", true, 1},
                      IntCase{"$ff", true, 255}, IntCase{"0x10", true, 16}, IntCase{"0X1A", true, 26},
                      IntCase{"$FFFFFFFF", true, -1}, IntCase{"2147483647", true, 2147483647},
                      IntCase{"-2147483648", true, -2147483647 - 1}, IntCase{"2147483648", false, 0},
                      IntCase{"$100000000", false, 0}, IntCase{"", false, 0}, IntCase{"-", false, 0},
                      IntCase{"$", false, 0}, IntCase{"0x", false, 0}, IntCase{"True", false, 0},
                      IntCase{"1a", false, 0}, IntCase{" 1", false, 0}, IntCase{"1.0", false, 0},
                      IntCase{"$g", false, 0}));

}  // namespace
