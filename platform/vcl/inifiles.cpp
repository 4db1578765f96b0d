#include "platform/vcl/inifiles.h"

#include <sys/stat.h>

#include <new>

#include "platform/rtl/ansi.h"
#include "platform/rtl/dateformat.h"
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
  return rtl::TryStrToInt(ReadString(section, ident, std::string()), v) ? v : def;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view ident, bool def) const {
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

rtl::TDateTime TIniFile::ReadDate(std::string_view section, std::string_view ident, rtl::TDateTime def) const {
  try {
    rtl::TDateTime v = def;
    return rtl::TryStrToDate(ReadString(section, ident, std::string()), v) ? v : def;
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
    text = rtl::DateToStr(value);
  } catch (...) {
    throw rtl::EIniFileException(fileName_);
  }
  WriteString(section, ident, text);
}

}  // namespace vcl
