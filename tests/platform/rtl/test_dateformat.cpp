// The short date format: dates written in the user's locale and read back,
// dates typed by hand.
#include <gtest/gtest.h>

#include <QLocale>

#include "platform/rtl/dateformat.h"
#include "support/date_locale.h"
#include "support/fake_clock.h"

// Each case gives a locale and how 14 December 2026 must print in its short date format; the day
// 14 is above 12, so a swapped day and month would show.
struct DateCase {
  const char* locale;
  const char* text;  // 14 December 2026
};

// gtest prints a parameter through this overload, so a failing case is named by its locale rather
// than by the raw bytes of the struct.
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.locale; }

class ShortDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(ShortDateTest, UsesTheLocalesOrderAndSeparatorWithFourDigitYears) {
  const DateCase& c = GetParam();
  // l lives to the end of the test, so writing the date and reading it back both happen under the
  // same locale.
  DateLocale l(c.locale);
  const rtl::TDateTime d = rtl::DateToDateTime(QDate(2026, 12, 14));
  EXPECT_EQ(rtl::DateToStr(d), c.text);
  rtl::TDateTime back = 0;
  ASSERT_TRUE(rtl::TryStrToDate(c.text, back));
  EXPECT_EQ(back, d);
}

// The cases cover day-month-year, month-day-year and year-month-day orders, and separators of one
// character or several, as in the Korean form with spaces and a final dot.
INSTANTIATE_TEST_SUITE_P(Cases, ShortDateTest,
                         ::testing::Values(DateCase{"fr_FR", "14/12/2026"}, DateCase{"en_US", "12/14/2026"},
                                           DateCase{"de_DE", "14.12.2026"}, DateCase{"sv_SE", "2026-12-14"},
                                           DateCase{"nl_NL", "14-12-2026"}, DateCase{"ko_KR", "2026. 12. 14."},
                                           DateCase{"ar_EG", "14/12/2026"}));

TEST(ShortDate, EveryLocaleReadsBackWhatItWrote) {
  // Every locale Qt knows is tried, one after another; the check below makes sure the list is not
  // nearly empty, which would let the loop pass without testing anything.
  const QList<QLocale> all = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
  ASSERT_GT(all.size(), 100);
  for (const QLocale& locale : all) {
    rtl::SetDateLocale(&locale);
    // 14 December tells day from month, 5 January has one-digit parts that the format may pad, and
    // 30 June adds a third month and day.
    for (const QDate day : {QDate(2026, 12, 14), QDate(2027, 1, 5), QDate(2030, 6, 30)}) {
      const rtl::TDateTime d = rtl::DateToDateTime(day);
      const std::string text = rtl::DateToStr(d);
      rtl::TDateTime back = 0;
      EXPECT_TRUE(rtl::TryStrToDate(text, back) && back == d)
          << locale.name().toStdString() << ": '" << text << "' pattern "
          << rtl::ShortDateFormat().toStdString();
    }
  }
  // Called with nullptr after the loop, so the last locale of the list is not left in place for
  // later tests.
  rtl::SetDateLocale(nullptr);
}

struct TypedDate {
  const char* locale;
  const char* text;
  QDate date;
};

void PrintTo(const TypedDate& c, std::ostream* os) { *os << c.locale << " '" << c.text << "'"; }

class TypedDateTest : public ::testing::TestWithParam<TypedDate> {};

// Dates typed by hand: one or two digits for days and months, a year of two
// digits in the hundred years from 50 years before this year (2026 here).
TEST_P(TypedDateTest, ReadsShortDigitsAndTwoDigitYears) {
  const TypedDate& c = GetParam();
  // The clock fixes the current year that two-digit years are read against.
  FakeClock clock;
  DateLocale l(c.locale);
  rtl::TDateTime v = 0;
  ASSERT_TRUE(rtl::TryStrToDate(c.text, v));
  EXPECT_EQ(rtl::DateTimeToDate(v), c.date);
}

// With 2026 as this year the window runs from 1976 to 2075: "75" gives 2075, "76" gives 1976, "99"
// gives 1999 and a lone "7" gives 2007.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedDateTest,
    ::testing::Values(TypedDate{"fr_FR", "1/12/2026", QDate(2026, 12, 1)},
                      TypedDate{"fr_FR", "01/2/2026", QDate(2026, 2, 1)},
                      TypedDate{"fr_FR", "14/12/26", QDate(2026, 12, 14)},
                      TypedDate{"fr_FR", "1/1/00", QDate(2000, 1, 1)},
                      TypedDate{"fr_FR", "5/6/7", QDate(2007, 6, 5)},
                      TypedDate{"fr_FR", "31/12/75", QDate(2075, 12, 31)},
                      TypedDate{"fr_FR", "1/1/76", QDate(1976, 1, 1)},
                      TypedDate{"en_US", "1/5/26", QDate(2026, 1, 5)},
                      TypedDate{"de_DE", "3.2.99", QDate(1999, 2, 3)},
                      TypedDate{"sv_SE", "26-1-5", QDate(2026, 1, 5)}));

TEST(ShortDate, TwoDigitYearsFollowTheCurrentYear) {
  // In 2080 the window runs from 2030 to 2129, so "29" lands in 2129 and "30" in 2030.
  FakeClock clock(QDateTime(QDate(2080, 6, 1), QTime(12, 0)));
  DateLocale l("fr_FR");
  rtl::TDateTime v = 0;
  ASSERT_TRUE(rtl::TryStrToDate("1/1/29", v));
  EXPECT_EQ(rtl::DateTimeToDate(v), QDate(2129, 1, 1));
  ASSERT_TRUE(rtl::TryStrToDate("1/1/30", v));
  EXPECT_EQ(rtl::DateTimeToDate(v), QDate(2030, 1, 1));
}

TEST(ShortDate, TextThatIsNotOneDateIsRefused) {
  DateLocale l("fr_FR");
  // Each text breaks one rule: no such day, a clock time after the date, the wrong separator, a
  // part with too many or too few digits, a missing part, a stray space or separator, or 29
  // February in 2027, which is no leap year.
  for (const char* text : {"", "31/02/2026", "14/12/2026 10:00", "14-12-2026", "hier", " ", "014/12/2026",
                           "14/012/2026", "14/12/026", "14/12/20260", "14/12", "14/12/", "/12/2026", "1 /12/2026",
                           "29/2/27", "14/12/2026/"}) {

    // v starts at 7 so the check after the call shows that a refused text leaves the output
    // untouched.
    rtl::TDateTime v = 7;
    EXPECT_FALSE(rtl::TryStrToDate(text, v)) << "'" << text << "'";
    EXPECT_EQ(v, 7);
  }
}
