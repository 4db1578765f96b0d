#include "platform/vcl/inifiles.h"

#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <new>

#include "platform/rtl/ansi.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/sysutils.h"
#include "platform/vcl/filewriter.h"
#include "platform/vcl/textfile.h"

namespace vcl {
namespace {

// ---------------------------------------------------------------------------
// The one reading of a settings file's lines, for reads and writes alike.
//
// The text ends at the first NUL byte; a UTF-8 byte-order mark at its start
// is skipped. Lines end at CR LF, CR or LF. Blanks and tabs before a line
// don't count. A line that starts with ";" or "#" is a comment. "[name]"
// starts a section (blanks around the name dropped; a line with "[" and no
// "]" counts for nothing). "key=value" gives a value to a key of the current
// section, blanks around key and value dropped; a line without "=" counts
// for nothing. Keys before the first section belong to the section "".

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

struct Entry {
  enum Kind { Section, Key } kind;
  std::string_view name;
  size_t valueBegin, valueEnd;  // the value, blanks around it excluded (keys)
  size_t lineEnd;               // the end of the line's text
  size_t next;                  // the start of the next line
};

template <class F>
void ForEachEntry(std::string_view text, F&& entry) {
  size_t pos = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  const size_t size = text.size();
  const char* const t = text.data();
  while (pos < size) {
    // The line's end: the first CR or LF.
    size_t e = pos;
    while (e < size && t[e] != '\r' && t[e] != '\n') ++e;
    size_t next = e;
    if (e < size) {
      next = e + 1;
      if (t[e] == '\r' && next < size && t[next] == '\n') ++next;
    }
    size_t b = pos;
    while (b < e && IsBlank(t[b])) ++b;
    if (b < e && t[b] == '[') {
      size_t nb = b + 1;
      while (nb < e && IsBlank(t[nb])) ++nb;
      const void* close = std::memchr(t + nb, ']', e - nb);
      if (close) {
        size_t ne = static_cast<size_t>(static_cast<const char*>(close) - t);
        while (ne > nb && IsBlank(t[ne - 1])) --ne;
        if (!entry(Entry{Entry::Section, text.substr(nb, ne - nb), 0, 0, e, next})) return;
      }
    } else if (b < e && t[b] != ';' && t[b] != '#') {
      if (const void* eqp = std::memchr(t + b, '=', e - b)) {
        const size_t eq = static_cast<size_t>(static_cast<const char*>(eqp) - t);
        if (eq > b) {
          size_t ke = eq;
          while (ke > b && IsBlank(t[ke - 1])) --ke;
          size_t vb = eq + 1;
          while (vb < e && IsBlank(t[vb])) ++vb;
          size_t ve = e;
          while (ve > vb && IsBlank(t[ve - 1])) --ve;
          if (!entry(Entry{Entry::Key, text.substr(b, ke - b), vb, ve, e, next})) return;
        }
      }
    }
    pos = next;
  }
}

// Where a key of a section stands in a text.
struct Place {
  bool found = false;
  size_t valueBegin = 0, valueEnd = 0;  // the key's first value
  // Without the key: the line after which it is added (the last key of the
  // section's first block, or its "[section]" line), or none.
  bool sectionFound = false;
  bool afterLine = false;  // the key goes after a line, else at the text's start
  size_t addAfterEnd = 0, addAfterNext = 0;
};

Place Find(std::string_view text, std::string_view section, std::string_view ident) {
  Place place;
  bool inSection = section.empty();
  bool firstBlock = inSection;
  if (inSection) {
    // Keys before any section: the first goes after a byte-order mark.
    place.sectionFound = true;
    place.addAfterEnd = place.addAfterNext = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  }
  ForEachEntry(text, [&](const Entry& en) {
    if (en.kind == Entry::Section) {
      inSection = rtl::SameText(en.name, section);
      firstBlock = inSection && !place.sectionFound;
      if (firstBlock) {
        place.sectionFound = true;
        place.afterLine = true;
        place.addAfterEnd = en.lineEnd;
        place.addAfterNext = en.next;
      }
      return true;
    }
    if (!inSection) return true;
    if (rtl::SameText(en.name, ident)) {
      place.found = true;
      place.valueBegin = en.valueBegin;
      place.valueEnd = en.valueEnd;
      return false;
    }
    if (firstBlock) {
      place.afterLine = true;
      place.addAfterEnd = en.lineEnd;
      place.addAfterNext = en.next;
    }
    return true;
  });
  return place;
}

// The line break that the text already uses, CR LF for a new file.
std::string LineBreak(std::string_view text) {
  const size_t p = text.find_first_of("\r\n");
  if (p == std::string_view::npos) return "\r\n";
  if (text[p] == '\n') return "\n";
  return (p + 1 < text.size() && text[p + 1] == '\n') ? "\r\n" : "\r";
}

// A change of a text: `removed` characters from `at` replaced by `inserted`.
struct Splice {
  size_t at = 0, removed = 0;
  std::string inserted;
};

// The change that sets the key to the value, every other byte kept: the
// value replaced where the key stands, else the key added at the end of the
// section's first block, else the section and the key added at the end.
Splice EditValue(std::string_view text, std::string_view section, std::string_view ident, std::string_view value) {
  const Place at = Find(text, section, ident);
  if (at.found) return Splice{at.valueBegin, at.valueEnd - at.valueBegin, std::string(value)};
  const std::string nl = LineBreak(text);
  std::string entry;
  entry.append(ident).append("=").append(value).append(nl);
  if (at.sectionFound) {
    Splice s{at.addAfterNext, 0, {}};
    // A last line without its line break gets one first.
    if (at.afterLine && at.addAfterNext == at.addAfterEnd) s.inserted.append(nl);
    s.inserted.append(entry);
    return s;
  }
  Splice s{text.size(), 0, {}};
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') s.inserted.append(nl);
  if (!text.empty()) s.inserted.append(nl);
  s.inserted.append("[").append(section).append("]").append(nl).append(entry);
  return s;
}

// ---------------------------------------------------------------------------
// The file's bytes. A settings file is single-byte text, or UTF-16 LE with
// its byte-order mark (as a Windows editor saves "Unicode" text): such a
// file is read as the single-byte text of its characters (one byte for
// each 16-bit unit, '?' for a character that Windows-1252 can't hold; a
// unit of 0 ends the text), and a write changes its bytes in UTF-16 LE,
// every other byte kept.

constexpr std::string_view kUtf16Mark = "\xFF\xFE";

struct FileText {
  std::string text;    // what the reader sees, up to the end of the text
  bool utf16 = false;  // then `raw` holds the file's bytes
  std::string raw;
};

// Raises EFOpenError as the file reading does.
FileText ReadText(const std::string& fileName) {
  FileText t;
  t.text = ReadFileBytes(fileName);
  if (t.text.substr(0, 2) != kUtf16Mark) return t;
  t.utf16 = true;
  t.raw = ReadWholeFile(fileName);
  QString units;
  units.reserve(static_cast<qsizetype>((t.raw.size() - 2) / 2));
  for (size_t k = 2; k + 1 < t.raw.size(); k += 2) {
    const auto u = static_cast<char16_t>(static_cast<unsigned char>(t.raw[k]) |
                                         static_cast<unsigned char>(t.raw[k + 1]) << 8);
    if (u == 0) break;
    units.append(QChar(u));
  }
  t.text = rtl::ToAnsi(units);
  return t;
}

// Writes the file with the change made; only the text's bytes are
// rewritten, those after its end (a NUL byte or unit, and what follows) kept.
void WriteText(const std::string& fileName, const FileText& t, const Splice& s) {
  if (!t.utf16) {
    std::string head;
    head.reserve(t.text.size() - s.removed + s.inserted.size());
    head.append(t.text, 0, s.at).append(s.inserted).append(t.text, s.at + s.removed);
    WriteFileHead(fileName, t.text.size(), head);
    return;
  }
  const size_t textEnd = kUtf16Mark.size() + 2 * t.text.size();
  const size_t at = kUtf16Mark.size() + 2 * s.at;
  const QString inserted = rtl::FromAnsi(s.inserted);
  std::string head;
  head.reserve(textEnd - 2 * s.removed + 2 * static_cast<size_t>(inserted.size()));
  head.append(t.raw, 0, at);
  for (const QChar c : inserted) {
    head.push_back(static_cast<char>(c.unicode() & 0xFF));
    head.push_back(static_cast<char>(c.unicode() >> 8));
  }
  head.append(t.raw, at + 2 * s.removed, textEnd - (at + 2 * s.removed));
  WriteFileHead(fileName, textEnd, head);
}

// The value of a key as the reader gives it: a value in double quotes loses
// them.
std::string_view Unquoted(std::string_view v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
  return v;
}

// ---------------------------------------------------------------------------
// Dates.

const QLocale* g_dateLocale = nullptr;

QLocale UserLocale() { return g_dateLocale ? *g_dateLocale : QLocale::system(); }

bool FitsAnsi(const QString& s) { return rtl::FromAnsi(rtl::ToAnsi(s)) == s; }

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

// ---------------------------------------------------------------------------

std::string TIniFile::ReadString(std::string_view section, std::string_view ident, const std::string& def) const {
  // A read never fails: whatever goes wrong (no file, no memory) gives the
  // default.
  try {
    const std::string text = ReadText(fileName_).text;
    const Place at = Find(text, section, ident);
    if (!at.found) return def;
    return std::string(Unquoted(std::string_view(text).substr(at.valueBegin, at.valueEnd - at.valueBegin)));
  } catch (...) {
    return def;
  }
}

int TIniFile::ReadInteger(std::string_view section, std::string_view ident, int def) const {
  int v = 0;
  return TryStrToInt(ReadString(section, ident, std::string()), v) ? v : def;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view ident, bool def) const {
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

rtl::TDateTime TIniFile::ReadDate(std::string_view section, std::string_view ident, rtl::TDateTime def) const {
  try {
    rtl::TDateTime v = def;
    return TryStrToDate(ReadString(section, ident, std::string()), v) ? v : def;
  } catch (...) {
    return def;
  }
}

void TIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value) {
  // Every failure, lack of memory included, is the settings file's write
  // error, and the file is then unchanged.
  try {
    // The file as its last write left it, before it is read.
    RecoverFile(fileName_);
    FileText file;
    try {
      file = ReadText(fileName_);
    } catch (const rtl::EFOpenError&) {
      // A file that is there but can't be read is not overwritten.
      struct stat st {};
      if (::stat(fileName_.c_str(), &st) == 0) throw;
    }
    // A value can't hold a line break, nor the NUL byte that would end the
    // text.
    std::string v(value);
    for (char& c : v)
      if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    // Only the text before a NUL byte is read, and changed; the bytes from
    // the NUL on stay as they are.
    WriteText(fileName_, file, EditValue(file.text, section, ident, v));
  } catch (...) {
    throw rtl::EIniFileException(fileName_);
  }
}

void TIniFile::WriteInteger(std::string_view section, std::string_view ident, int value) {
  WriteString(section, ident, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

void TIniFile::WriteDate(std::string_view section, std::string_view ident, rtl::TDateTime value) {
  std::string text;
  try {
    text = DateToStr(value);
  } catch (...) {
    throw rtl::EIniFileException(fileName_);
  }
  WriteString(section, ident, text);
}

bool TryStrToInt(std::string_view text, int& value) {
  auto hexDigit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string_view hex;
  if (!text.empty() && text[0] == '$')
    hex = text.substr(1);
  else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    hex = text.substr(2);
  else {
    size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
      negative = text[0] == '-';
      i = 1;
    }
    if (i == text.size()) return false;
    long long n = 0;
    for (; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      n = n * 10 + (text[i] - '0');
      if (n > 2147483648LL) return false;
    }
    if (negative) n = -n;
    if (n > INT_MAX) return false;
    value = static_cast<int>(n);
    return true;
  }
  if (hex.empty()) return false;
  std::uint64_t n = 0;
  for (const char c : hex) {
    const int d = hexDigit(c);
    if (d < 0) return false;
    n = n * 16 + static_cast<unsigned>(d);
    if (n > 0xFFFFFFFFull) return false;
  }
  value = static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(n)));
  return true;
}

QString ShortDateFormat() { return CurrentDateFormat().pattern; }

std::string DateToStr(rtl::TDateTime value) {
  const DateFormat f = CurrentDateFormat();
  return rtl::ToAnsi(f.locale.toString(rtl::DateTimeToDate(value), f.pattern));
}

namespace {

// A year of one or two digits, as typed by hand, is taken in the hundred
// years that begin 50 years before the current year (in 2026: 76 is 1976,
// 75 is 2075, 26 is 2026).
int WindowedYear(int twoDigits) {
  const int base = rtl::Today().year() - 50;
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
        const std::string bytes = rtl::ToAnsi(lit);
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

bool TryStrToDate(std::string_view text, rtl::TDateTime& value) {
  if (text.empty()) return false;
  const DateFormat f = CurrentDateFormat();
  QDate d;
  if (!ReadNumericDate(text, f.pattern, d)) d = f.locale.toDate(rtl::FromAnsi(text), f.pattern);
  if (!d.isValid()) return false;
  value = rtl::DateToDateTime(d);
  return true;
}

void SetDateLocale(const QLocale* locale) { g_dateLocale = locale; }

}  // namespace vcl
