// Date-time values (days since 30 December 1899, the time of day as the
// fraction) and the file dates of the file system.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>

#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"
#include "support/temp_dir.h"

namespace {

// ---------------------------------------------------------------------------
// Days and times of day.

TEST(DateTime, CountsWholeDaysFromTheEpoch) {
  // Each pair is checked in both directions; since day 0 is 30 December 1899, 1 January 1900 is
  // day 2 and days before the epoch are negative.
  const std::pair<QDate, double> cases[] = {
      {QDate(1899, 12, 30), 0},     {QDate(1899, 12, 31), 1},      {QDate(1900, 1, 1), 2},
      {QDate(1899, 12, 29), -1},    {QDate(2026, 12, 14), 46370},  {QDate(2000, 2, 29), 36585},
  };
  for (const auto& [date, days] : cases) {
    EXPECT_EQ(rtl::DateToDateTime(date), days) << date.toString().toStdString();
    EXPECT_EQ(rtl::DateTimeToDate(days), date) << days;
  }
}

TEST(DateTime, TheDayOfAValueIgnoresTheTimeOfDay) {
  // Before the epoch too the day is the one the value lies in.
  EXPECT_EQ(rtl::DateTimeToDate(46370.99), QDate(2026, 12, 14));
  // Before the epoch the day is found by rounding down, not toward zero: -0.25 lies in day -1 (29
  // December) and -1.75 in day -2 (28 December).
  EXPECT_EQ(rtl::DateTimeToDate(-0.25), QDate(1899, 12, 29));
  EXPECT_EQ(rtl::DateTimeToDate(-1.75), QDate(1899, 12, 28));
}

TEST(DateTime, LocalDateAndTimeKeepTheirMilliseconds) {
  // The cases cover midnight, a time with milliseconds, the last millisecond of a day and a time
  // on a day before the epoch.
  for (const QDateTime& dt : {QDateTime(QDate(2026, 12, 14), QTime(0, 0)),
                              QDateTime(QDate(2026, 12, 14), QTime(10, 30, 15, 250)),
                              QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59, 999)),
                              QDateTime(QDate(1899, 12, 29), QTime(18, 0))}) {
    const rtl::TDateTime v = rtl::QDateTimeToDateTime(dt);
    EXPECT_EQ(rtl::DateTimeToQDateTime(v), dt) << dt.toString(Qt::ISODateWithMs).toStdString();
  }
  // 18:00 is three quarters of a day, so the value is day 46370 plus 0.75.
  EXPECT_EQ(rtl::QDateTimeToDateTime(QDateTime(QDate(2026, 12, 14), QTime(18, 0))), 46370.75);
}

TEST(DateTime, ATimeRoundingUpToMidnightStaysOnItsDay) {
  // This value is about nine microseconds before midnight; rounding to the millisecond would land
  // on the next day, so the result must stop at the day's last millisecond.
  EXPECT_EQ(rtl::DateTimeToQDateTime(46370.9999999999), QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59, 999)));
}

// ---------------------------------------------------------------------------
// Building a value from its parts.

TEST(EncodeDateTime, BuildsTheValueOfValidParts) {
  EXPECT_EQ(rtl::EncodeDateTime(2026, 12, 14, 18, 0, 0), 46370.75);
  EXPECT_EQ(rtl::DateTimeToQDateTime(rtl::EncodeDateTime(2024, 2, 29, 23, 59, 59, 999)),
            QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)));
  // Years 1 and 9999 are the ends of the accepted range; the next test refuses 0 and 10000.
  EXPECT_EQ(rtl::DateTimeToDate(rtl::EncodeDateTime(1, 1, 1, 0, 0, 0)), QDate(1, 1, 1));
  EXPECT_EQ(rtl::DateTimeToDate(rtl::EncodeDateTime(9999, 12, 31, 0, 0, 0)), QDate(9999, 12, 31));
}

TEST(EncodeDateTime, RefusesPartsThatMakeNoDateOrTime) {
  struct Parts {
    int y, mo, d, h, mi, s, ms;
  };
  // Each case puts exactly one part out of range, such as 29 February 2027, 31 April, hour 24,
  // second 60 or millisecond 1000, or makes one part negative.
  const Parts cases[] = {
      {2027, 2, 29, 0, 0, 0, 0},  {2026, 13, 1, 0, 0, 0, 0},  {2026, 0, 1, 0, 0, 0, 0},  {2026, 4, 31, 0, 0, 0, 0},
      {2026, 1, 0, 0, 0, 0, 0},   {0, 1, 1, 0, 0, 0, 0},      {10000, 1, 1, 0, 0, 0, 0}, {-1, 1, 1, 0, 0, 0, 0},
      {2026, 1, 1, 24, 0, 0, 0},  {2026, 1, 1, 0, 60, 0, 0},  {2026, 1, 1, 0, 0, 60, 0}, {2026, 1, 1, 0, 0, 0, 1000},
      {2026, 1, 1, -1, 0, 0, 0},  {2026, 1, 1, 0, 0, 0, -1},
  };
  for (const Parts& p : cases) {
    // If no exception comes, ADD_FAILURE records the parts that were wrongly accepted; if one
    // does, its message text is checked too.
    try {
      rtl::EncodeDateTime(p.y, p.mo, p.d, p.h, p.mi, p.s, p.ms);
      ADD_FAILURE() << p.y << "-" << p.mo << "-" << p.d << " " << p.h << ":" << p.mi << ":" << p.s << "." << p.ms;
    } catch (const rtl::EConvertError& e) {
      EXPECT_EQ(e.Message(), "Argument incorrect pour l'encodage de date");
    }
  }
}

// ---------------------------------------------------------------------------
// File dates.

class FileDateTest : public ::testing::Test {
 protected:
  // Gives the file a last-write time in local time.
  void Touch(const std::string& name, const QDateTime& local) {
    dir.Write(name, "x");
    // Access and modification times both get the same whole second; toSecsSinceEpoch converts the
    // local time to an instant, so FileAge must turn it back into local time.
    const timespec times[2] = {{local.toSecsSinceEpoch(), 0}, {local.toSecsSinceEpoch(), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.File(name).c_str(), times, 0), 0);
  }
  TempDir dir;
};

TEST_F(FileDateTest, PacksTheLocalTimeToTwoSecondsAndReadsItBack) {
  // The odd second 31 shows that packing to two-second steps drops it to 30.
  Touch("korvane.QMX", QDateTime(QDate(2026, 12, 14), QTime(10, 20, 31)));
  // The date fills the upper 16 bits: years since 1980 shifted by 9, month by 5, day in the low 5
  // bits; the time fills the lower 16: hour by 11, minute by 5, seconds halved in the low 5 bits.
  const int age = rtl::FileAge(dir.File("korvane.QMX"));
  // Year 46 since 1980, December, the 14th; 10 h 20 min, 30 s / 2.
  EXPECT_EQ(age, static_cast<int>((((46u << 9) | (12u << 5) | 14u) << 16) | ((10u << 11) | (20u << 5) | 15u)));
  EXPECT_EQ(rtl::DateTimeToQDateTime(rtl::FileDateToDateTime(age)),
            QDateTime(QDate(2026, 12, 14), QTime(10, 20, 30)));
}

// Seven bits of year above 1980 reach 1980 + 127 = 2107, so the last even second of 2107 is the
// latest file date and anything outside 1980 to 2107 gives -1.
TEST_F(FileDateTest, YearsOfThePackedRangeOnly) {
  Touch("debut", QDateTime(QDate(1980, 1, 1), QTime(0, 0)));
  Touch("fin", QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58)));
  Touch("avant", QDateTime(QDate(1979, 12, 31), QTime(23, 59, 58)));
  Touch("apres", QDateTime(QDate(2108, 1, 1), QTime(0, 0)));
  EXPECT_EQ(rtl::DateTimeToQDateTime(rtl::FileDateToDateTime(rtl::FileAge(dir.File("debut")))),
            QDateTime(QDate(1980, 1, 1), QTime(0, 0)));
  EXPECT_EQ(rtl::DateTimeToQDateTime(rtl::FileDateToDateTime(rtl::FileAge(dir.File("fin")))),
            QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58)));
  EXPECT_EQ(rtl::FileAge(dir.File("avant")), -1);
  EXPECT_EQ(rtl::FileAge(dir.File("apres")), -1);
}

TEST_F(FileDateTest, NoFileNoDate) {
  EXPECT_EQ(rtl::FileAge(dir.File("absent")), -1);
  // A folder's path gets -1 as a missing file does.
  EXPECT_EQ(rtl::FileAge(dir.Path()), -1) << "a folder has no file date";
  // -1, the value for no date, is not a packed date, so converting it throws.
  EXPECT_THROW(rtl::FileDateToDateTime(-1), rtl::EConvertError);
}

TEST(FileDate, APackedValueThatIsNoDateIsRefused) {
  // Builds a value in the same layout FileAge returns, with the seconds given already halved.
  auto packed = [](unsigned y, unsigned mo, unsigned d, unsigned h, unsigned mi, unsigned s2) {
    return static_cast<int>((((y << 9) | (mo << 5) | d) << 16) | ((h << 11) | (mi << 5) | s2));
  };
  // Each value holds one impossible field: month 13 or 0, 30 February, day 0, hour 24, minute 60,
  // or a halved second of 30, which is 60 seconds.
  for (const int v : {packed(46, 13, 1, 0, 0, 0), packed(46, 0, 1, 0, 0, 0), packed(46, 2, 30, 0, 0, 0),
                      packed(46, 1, 0, 0, 0, 0), packed(46, 1, 1, 24, 0, 0), packed(46, 1, 1, 0, 60, 0),
                      packed(46, 1, 1, 0, 0, 30)})
    EXPECT_THROW(rtl::FileDateToDateTime(v), rtl::EConvertError) << std::hex << v;
}

}  // namespace
