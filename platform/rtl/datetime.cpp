/*
 * Converts between Qt dates and times and the double day count counted from kEpoch, and packs a
 * file's last-write time into FileAge's 32-bit form. FileDateToDateTime unpacks that form through
 * EncodeDateTime, so a packed value that makes no valid date raises the same error as bad parts
 * do.
 */
#include "platform/rtl/datetime.h"

#include <sys/stat.h>

#include <cmath>
#include <ctime>

#include "platform/rtl/sysutils.h"

namespace rtl {
namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
}  // namespace

TDateTime DateToDateTime(const QDate& date) { return static_cast<double>(kEpoch.daysTo(date)); }

// floor rather than truncation keeps times before the epoch on the right day: -1.25 gives day -2,
// not -1.
QDate DateTimeToDate(TDateTime value) { return kEpoch.addDays(static_cast<qint64>(std::floor(value))); }

TDateTime QDateTimeToDateTime(const QDateTime& dt) {
  const QTime t = dt.time();
  return DateToDateTime(dt.date()) + t.msecsSinceStartOfDay() / kMsPerDay;
}

QDateTime DateTimeToQDateTime(TDateTime value) {
  const double days = std::floor(value);
  const double frac = value - days;
  // A fraction within half a millisecond of a whole day rounds to 86400000; the clamp keeps it on
  // the last millisecond of the same date.
  const int ms = static_cast<int>(std::llround(frac * kMsPerDay));
  return QDateTime(DateTimeToDate(days), QTime::fromMSecsSinceStartOfDay(std::min(ms, 86399999)));
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms) {
  const QDate d(year, month, day);
  // Years are checked apart from isValid because QDate also accepts years outside 1 to 9999.
  if (year < 1 || year > 9999 || !d.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
      second > 59 || ms < 0 || ms > 999)
    throw rtl::EConvertError(rtl::DateEncodeErrorText());
  // The time of day becomes a fraction of a day: 12:00:00.000 adds 43200000 / 86400000 = 0.5.
  return DateToDateTime(d) + ((hour * 60 + minute) * 60.0 * 1000 + second * 1000.0 + ms) / kMsPerDay;
}

int FileAge(const std::string& nativePath) {
  struct stat st {};
  if (::stat(nativePath.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  const time_t secs = st.st_mtim.tv_sec;
  struct tm lt {};
  if (!::localtime_r(&secs, &lt)) return -1;
  const int year = lt.tm_year + 1900;
  // The year field has 7 bits, 0 to 127, so only 1980 to 2107 fit.
  if (year < 1980 || year > 2107) return -1;
  // For 5 March 2024: (44 << 9) | (3 << 5) | 5 = 22629.
  const unsigned date = static_cast<unsigned>(((year - 1980) << 9) | ((lt.tm_mon + 1) << 5) | lt.tm_mday);
  // Seconds are halved to fit 5 bits, so an odd second reads back one lower.
  const unsigned time = static_cast<unsigned>((lt.tm_hour << 11) | (lt.tm_min << 5) | (lt.tm_sec / 2));
  return static_cast<int>((date << 16) | time);
}

TDateTime FileDateToDateTime(int fileDate) {
  if (fileDate == -1) throw rtl::EConvertError(rtl::DateEncodeErrorText());
  const unsigned v = static_cast<unsigned>(fileDate);
  const unsigned date = v >> 16;
  const unsigned time = v & 0xFFFF;
  // The 4-bit month and 5-bit day may hold 0 or out-of-range values; EncodeDateTime rejects these.
  return EncodeDateTime(static_cast<int>((date >> 9) + 1980), static_cast<int>((date >> 5) & 15),
                        static_cast<int>(date & 31), static_cast<int>(time >> 11), static_cast<int>((time >> 5) & 63),
                        static_cast<int>((time & 31) * 2));
}

}  // namespace rtl
