#include "platform/rtl/dateformat.h"

#include <initializer_list>

#include "platform/rtl/ansi.h"
#include "platform/rtl/clock.h"

namespace rtl {
namespace {

const QLocale* g_dateLocale = nullptr;

QLocale UserLocale() { return g_dateLocale ? *g_dateLocale : QLocale::system(); }

bool FitsAnsi(const QString& s) { return FromAnsi(ToAnsi(s)) == s; }

// Walks a Qt date pattern: `literal` gets each run of literal text (quotes
// resolved, '' standing for one quote; every character but d, M and y is
// literal), `field` each run of one of d, M and y with its length. Stops
// with false as soon as either gives false.
template <class Literal, class Field>
bool ForEachPatternPart(const QString& pattern, Literal&& literal, Field&& field) {
  QString text;  // literal text waiting
  for (qsizetype i = 0; i < pattern.size();) {
    const QChar ch = pattern[i];
    if (ch == QLatin1Char('\'')) {
      if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('\'')) {
        text += ch;
        i += 2;
        continue;
      }
      for (++i; i < pattern.size(); ++i) {
        if (pattern[i] == QLatin1Char('\'')) {
          if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('\'')) {
            text += pattern[i++];
            continue;
          }
          ++i;
          break;
        }
        text += pattern[i];
      }
      continue;
    }
    if (ch == QLatin1Char('d') || ch == QLatin1Char('M') || ch == QLatin1Char('y')) {
      qsizetype j = i;
      while (j < pattern.size() && pattern[j] == ch) ++j;
      if (!literal(text)) return false;
      text.clear();
      if (!field(ch, j - i)) return false;
      i = j;
      continue;
    }
    text += ch;
    ++i;
  }
  return literal(text);
}

// The Qt pattern with every year widened to four digits and every literal
// character that Windows-1252 can't hold dropped.
QString CleanPattern(const QString& pattern) {
  QString out;
  ForEachPatternPart(
      pattern,
      [&out](const QString& text) {
        QString kept;
        for (const QChar ch : text)
          if (FitsAnsi(QString(ch))) kept += ch;
        if (kept.isEmpty()) return true;
        kept.replace(QLatin1Char('\''), QLatin1String("''"));
        out += QLatin1Char('\'') + kept + QLatin1Char('\'');
        return true;
      },
      [&out](QChar ch, qsizetype count) {
        out += ch == QLatin1Char('y') ? QStringLiteral("yyyy") : QString(count, ch);
        return true;
      });
  return out;
}

// A locale and a pattern whose texts a Windows-1252 file holds and that read
// back as the same dates.
bool RoundTrips(const QLocale& locale, const QString& pattern) {
  for (const QDate d : {QDate(2026, 12, 14), QDate(2001, 2, 3), QDate(1999, 10, 31), QDate(2000, 1, 1),
                        QDate(2099, 5, 28)}) {
    const QString s = locale.toString(d, pattern);
    if (s.isEmpty() || !FitsAnsi(s) || locale.toDate(s, pattern) != d) return false;
  }
  return true;
}

struct DateFormat {
  QLocale locale;
  QString pattern;
};

DateFormat CurrentDateFormat() {
  const QLocale user = UserLocale();
  const QString pattern = CleanPattern(user.dateFormat(QLocale::ShortFormat));
  // The user's own month names where it has them; Latin digits always.
  for (const QLocale& l : {user, QLocale::c()})
    if (RoundTrips(l, pattern)) return {l, pattern};
  return {QLocale::c(), QStringLiteral("dd/MM/yyyy")};
}

}  // namespace

QString ShortDateFormat() { return CurrentDateFormat().pattern; }

std::string DateToStr(TDateTime value) {
  const DateFormat f = CurrentDateFormat();
  return ToAnsi(f.locale.toString(DateTimeToDate(value), f.pattern));
}

namespace {

// A year of one or two digits, as typed by hand, is taken in the hundred
// years that begin 50 years before the current year (in 2026: 76 is 1976,
// 75 is 2075, 26 is 2026).
int WindowedYear(int twoDigits) {
  const int base = Today().year() - 50;
  int year = base / 100 * 100 + twoDigits;
  if (year < base) year += 100;
  return year;
}

// Reads a date in a numeric short date format (days, months and years in
// digits, in the pattern's order, with its separators), leniently as to the
// number of digits: one or two for the day and the month, one, two or four
// for the year. False for a pattern with names of months or days.
bool ReadNumericDate(std::string_view text, const QString& pattern, QDate& date) {
  int day = -1, month = -1, year = -1;
  size_t pos = 0;
  const bool read = ForEachPatternPart(
      pattern,
      [&](const QString& lit) {
        const std::string bytes = ToAnsi(lit);
        if (text.substr(pos, bytes.size()) != bytes) return false;
        pos += bytes.size();
        return true;
      },
      [&](QChar ch, qsizetype count) {
        if (ch != QLatin1Char('y') && count > 2) return false;  // a name, not a number
        size_t digits = 0;
        int n = 0;
        while (pos < text.size() && digits < 4 && text[pos] >= '0' && text[pos] <= '9') {
          n = n * 10 + (text[pos++] - '0');
          ++digits;
        }
        if (ch == QLatin1Char('y')) {
          if (year >= 0 || (digits != 1 && digits != 2 && digits != 4)) return false;
          year = digits == 4 ? n : WindowedYear(n);
          return true;
        }
        if (digits < 1 || digits > 2) return false;
        int& value = ch == QLatin1Char('d') ? day : month;
        if (value >= 0) return false;
        value = n;
        return true;
      });
  if (!read || pos != text.size() || day < 0 || month < 0 || year < 0) return false;
  date = QDate(year, month, day);
  return date.isValid();
}

}  // namespace

bool TryStrToDate(std::string_view text, TDateTime& value) {
  if (text.empty()) return false;
  const DateFormat f = CurrentDateFormat();
  QDate d;
  if (!ReadNumericDate(text, f.pattern, d)) d = f.locale.toDate(FromAnsi(text), f.pattern);
  if (!d.isValid()) return false;
  value = DateToDateTime(d);
  return true;
}

void SetDateLocale(const QLocale* locale) { g_dateLocale = locale; }

}  // namespace rtl
