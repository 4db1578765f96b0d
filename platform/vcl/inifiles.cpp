#include "platform/vcl/inifiles.h"

#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <set>
#include <vector>

// The settings files hold single-byte texts: no conversion at all. The
// library's template code is compiled here, for this one use.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include "platform/rtl/ansi.h"
#include "platform/vcl/classes.h"
#include "platform/rtl/sysutils.h"

namespace vcl {
namespace {

// ---------------------------------------------------------------------------
// Reading: the parser of the SimpleIni library.

// The parser's settings: names found whatever their case, the first of
// several values of one key counts, no multi-line values, a value in double
// quotes loses them.
void Configure(CSimpleIniA& ini) {
  ini.SetUnicode(false);
  ini.SetMultiKey(true);
  ini.SetMultiLine(false);
  ini.SetQuotes(true);
  ini.SetSpaces(false);
}

bool Parse(const std::string& bytes, CSimpleIniA& ini) {
  Configure(ini);
  return ini.LoadData(bytes.data(), bytes.size()) >= 0;
}

// The whole file; false when it is missing or can't be read.
bool ReadWhole(const std::string& path, std::string& bytes) {
  try {
    bytes = ReadFileBytes(path);
    return true;
  } catch (const rtl::Exception&) {
    return false;
  }
}

// ---------------------------------------------------------------------------
// Writing: the value of one key is changed in place, every other byte stays.
// The scan below sees lines exactly as the parser above does (a line ends at
// CR LF, CR or LF; blanks and tabs before a line are skipped; ";" and "#"
// start comment lines; "[name]" starts a section; "key=value" with blanks
// around key and value dropped; a line without "=" or with an empty key
// counts for nothing; a NUL byte ends the text; a UTF-8 byte-order mark at
// the start is skipped).

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

struct Line {
  enum Kind { Other, Section, Key } kind = Other;
  size_t end = 0;   // end of the line's text, before its line break
  size_t next = 0;  // start of the next line
  std::string_view name;
  size_t valueBegin = 0, valueEnd = 0;
};

std::vector<Line> ScanLines(const std::string& data) {
  std::vector<Line> lines;
  size_t pos = data.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  size_t stop = data.find('\0', pos);
  if (stop == std::string::npos) stop = data.size();
  while (pos < stop) {
    Line l;
    size_t e = pos;
    while (e < stop && data[e] != '\r' && data[e] != '\n') ++e;
    l.end = e;
    l.next = e;
    if (e < stop) {
      l.next = e + 1;
      if (data[e] == '\r' && l.next < stop && data[l.next] == '\n') ++l.next;
    }
    size_t t = pos;
    while (t < e && IsBlank(data[t])) ++t;
    if (t < e && data[t] == '[') {
      size_t b = t + 1;
      while (b < e && IsBlank(data[b])) ++b;
      const size_t close = data.find(']', b);
      if (close != std::string::npos && close < e) {
        size_t ne = close;
        while (ne > b && IsBlank(data[ne - 1])) --ne;
        l.kind = Line::Section;
        l.name = std::string_view(data).substr(b, ne - b);
      }
    } else if (t < e && data[t] != ';' && data[t] != '#') {
      const size_t eq = data.find('=', t);
      if (eq != std::string::npos && eq < e && eq > t) {
        size_t ke = eq;
        while (ke > t && IsBlank(data[ke - 1])) --ke;
        size_t vb = eq + 1;
        while (vb < e && IsBlank(data[vb])) ++vb;
        size_t ve = e;
        while (ve > vb && IsBlank(data[ve - 1])) --ve;
        l.kind = Line::Key;
        l.name = std::string_view(data).substr(t, ke - t);
        l.valueBegin = vb;
        l.valueEnd = ve;
      }
    }
    lines.push_back(l);
    pos = l.next;
  }
  return lines;
}

// The line break that the file already uses, CR LF for a new file.
std::string LineBreak(const std::string& data) {
  const size_t p = data.find_first_of("\r\n");
  if (p == std::string::npos) return "\r\n";
  if (data[p] == '\n') return "\n";
  return (p + 1 < data.size() && data[p + 1] == '\n') ? "\r\n" : "\r";
}

// The file's content with the key set to the value.
std::string EditValue(const std::string& data, std::string_view section, std::string_view ident,
                      std::string_view value) {
  const std::vector<Line> lines = ScanLines(data);
  std::string_view current;  // keys before any section have none
  bool inSection = section.empty();
  const Line* sectionLine = nullptr;  // the first "[section]" line
  const Line* lastOfSection = nullptr;  // its last key, or itself
  bool firstBlock = false;
  for (const Line& l : lines) {
    if (l.kind == Line::Section) {
      current = l.name;
      inSection = rtl::SameText(current, section);
      firstBlock = inSection && !sectionLine;
      if (firstBlock) {
        sectionLine = &l;
        lastOfSection = &l;
      }
    } else if (l.kind == Line::Key && inSection) {
      if (rtl::SameText(l.name, ident)) {
        std::string out = data;
        out.replace(l.valueBegin, l.valueEnd - l.valueBegin, value);
        return out;
      }
      if (firstBlock) lastOfSection = &l;
    }
  }
  const std::string nl = LineBreak(data);
  const std::string entry = std::string(ident) + "=" + std::string(value) + nl;
  if (lastOfSection) {
    // At the end of the section's first block, after its last key.
    std::string out = data;
    const size_t at = lastOfSection->next;
    out.insert(at, lastOfSection->next == lastOfSection->end ? nl + entry : entry);
    return out;
  }
  std::string out = data;
  if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += nl;
  if (!out.empty()) out += nl;
  out += "[" + std::string(section) + "]" + nl + entry;
  return out;
}

// Every section and every value as the parser sees them, names in lower case.
struct Content {
  std::set<std::string> sections;
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> values;
  bool operator==(const Content&) const = default;
};

Content Dump(const CSimpleIniA& ini) {
  Content c;
  CSimpleIniA::TNamesDepend sections;
  ini.GetAllSections(sections);
  for (const auto& s : sections) {
    c.sections.insert(rtl::LowerCaseAscii(s.pItem));
    CSimpleIniA::TNamesDepend keys;
    ini.GetAllKeys(s.pItem, keys);
    for (const auto& k : keys) {
      CSimpleIniA::TNamesDepend vals;
      ini.GetAllValues(s.pItem, k.pItem, vals);
      vals.sort(CSimpleIniA::Entry::LoadOrder());
      auto& v = c.values[{rtl::LowerCaseAscii(s.pItem), rtl::LowerCaseAscii(k.pItem)}];
      for (const auto& x : vals) v.emplace_back(x.pItem);
    }
  }
  return c;
}

// What the file must read as once the key holds the value.
Content Expected(const std::string& data, std::string_view section, std::string_view ident,
                 std::string_view value) {
  CSimpleIniA ini;
  Parse(data, ini);
  Content c = Dump(ini);
  c.sections.insert(rtl::LowerCaseAscii(section));
  auto& v = c.values[{rtl::LowerCaseAscii(section), rtl::LowerCaseAscii(ident)}];
  if (v.empty())
    v.emplace_back(value);
  else
    v.front() = std::string(value);
  return c;
}

// The new content of the file. The edit in place reads back right for every
// file that a person or a program writes; a file that the parser sees
// otherwise (stray bytes, a NUL byte) is written out afresh from what the
// parser read, so that the value always reads back as written.
std::string NewContent(const std::string& data, std::string_view section, std::string_view ident,
                       std::string_view value) {
  // A value can't hold a line break.
  std::string v(value);
  for (char& c : v)
    if (c == '\r' || c == '\n') c = ' ';
  std::string out = EditValue(data, section, ident, v);
  const Content expected = Expected(data, section, ident, v);
  CSimpleIniA check;
  if (Parse(out, check) && Dump(check) == expected) return out;

  CSimpleIniA ini;
  Parse(data, ini);
  const std::string s(section), k(ident);
  ini.SetValue(s.c_str(), k.c_str(), v.c_str(), nullptr, true);
  out.clear();
  ini.Save(out);
  return out;
}

// Replaces the whole file, or creates it, refusing as the system would.
void WriteWhole(const std::string& path, const std::string& bytes) {
  try {
    WriteFileAtomic(path, bytes);
  } catch (const rtl::Exception&) {
    throw rtl::EIniFileException(path);
  }
}

// ---------------------------------------------------------------------------
// Dates.

const QLocale* g_dateLocale = nullptr;

QLocale UserLocale() { return g_dateLocale ? *g_dateLocale : QLocale::system(); }

bool FitsAnsi(const QString& s) { return rtl::FromAnsi(rtl::ToAnsi(s)) == s; }

// The Qt pattern with every year widened to four digits and every literal
// character that Windows-1252 can't hold dropped.
QString CleanPattern(const QString& pattern) {
  QString out;
  auto literal = [&out](const QString& text) {
    QString kept;
    for (const QChar ch : text)
      if (FitsAnsi(QString(ch))) kept += ch;
    if (kept.isEmpty()) return;
    kept.replace(QLatin1Char('\''), QLatin1String("''"));
    out += QLatin1Char('\'') + kept + QLatin1Char('\'');
  };
  QString text;  // literal text waiting
  for (qsizetype i = 0; i < pattern.size();) {
    const QChar ch = pattern[i];
    if (ch == QLatin1Char('\'')) {
      // Quoted text; '' stands for one quote, inside quotes or out.
      if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('\'')) {
        text += QLatin1Char('\'');
        i += 2;
        continue;
      }
      ++i;
      while (i < pattern.size()) {
        if (pattern[i] == QLatin1Char('\'')) {
          if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('\'')) {
            text += QLatin1Char('\'');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        text += pattern[i++];
      }
      continue;
    }
    if (ch == QLatin1Char('d') || ch == QLatin1Char('M') || ch == QLatin1Char('y')) {
      qsizetype j = i;
      while (j < pattern.size() && pattern[j] == ch) ++j;
      literal(text);
      text.clear();
      out += ch == QLatin1Char('y') ? QStringLiteral("yyyy") : pattern.mid(i, j - i);
      i = j;
      continue;
    }
    text += ch;
    ++i;
  }
  literal(text);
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
  std::string bytes;
  if (!ReadWhole(fileName_, bytes)) return def;
  CSimpleIniA ini;
  if (!Parse(bytes, ini)) return def;
  const std::string s(section), k(ident);
  const char* v = ini.GetValue(s.c_str(), k.c_str(), nullptr);
  return v ? std::string(v) : def;
}

int TIniFile::ReadInteger(std::string_view section, std::string_view ident, int def) const {
  int v = 0;
  return TryStrToInt(ReadString(section, ident, std::string()), v) ? v : def;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view ident, bool def) const {
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

rtl::TDateTime TIniFile::ReadDate(std::string_view section, std::string_view ident, rtl::TDateTime def) const {
  rtl::TDateTime v = def;
  return TryStrToDate(ReadString(section, ident, std::string()), v) ? v : def;
}

void TIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value) {
  std::string bytes;
  // A file that is there but can't be read is not overwritten.
  struct stat st {};
  if (!ReadWhole(fileName_, bytes) && ::stat(fileName_.c_str(), &st) == 0) throw rtl::EIniFileException(fileName_);
  WriteWhole(fileName_, NewContent(bytes, section, ident, value));
}

void TIniFile::WriteInteger(std::string_view section, std::string_view ident, int value) {
  WriteString(section, ident, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

void TIniFile::WriteDate(std::string_view section, std::string_view ident, rtl::TDateTime value) {
  WriteString(section, ident, DateToStr(value));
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

bool TryStrToDate(std::string_view text, rtl::TDateTime& value) {
  if (text.empty()) return false;
  const DateFormat f = CurrentDateFormat();
  const QDate d = f.locale.toDate(rtl::FromAnsi(text), f.pattern);
  if (!d.isValid()) return false;
  value = rtl::DateToDateTime(d);
  return true;
}

void SetDateLocale(const QLocale* locale) { g_dateLocale = locale; }

}  // namespace vcl
