#include "platform/vcl/inifiles.h"

#include <sys/stat.h>

#include <new>

#include "platform/rtl/sysutils.h"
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
  size_t addAfterEnd = 0, addAfterNext = 0;
};

Place Find(std::string_view text, std::string_view section, std::string_view ident) {
  Place place;
  bool inSection = section.empty();
  bool firstBlock = inSection;
  if (inSection) place.sectionFound = true;
  ForEachEntry(text, [&](const Entry& en) {
    if (en.kind == Entry::Section) {
      inSection = rtl::SameText(en.name, section);
      firstBlock = inSection && !place.sectionFound;
      if (firstBlock) {
        place.sectionFound = true;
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

// The text with the key set to the value, every other byte kept: the value
// replaced where the key stands, else the key added at the end of the
// section's first block, else the section and the key added at the end.
std::string EditValue(std::string_view text, std::string_view section, std::string_view ident,
                      std::string_view value) {
  const Place at = Find(text, section, ident);
  std::string out;
  if (at.found) {
    out.reserve(text.size() - (at.valueEnd - at.valueBegin) + value.size());
    out.append(text.substr(0, at.valueBegin)).append(value).append(text.substr(at.valueEnd));
    return out;
  }
  const std::string nl = LineBreak(text);
  std::string entry;
  entry.append(ident).append("=").append(value).append(nl);
  if (at.sectionFound) {
    const size_t pos = at.addAfterNext;
    out.reserve(text.size() + entry.size() + nl.size());
    out.append(text.substr(0, pos));
    // A last line without its line break gets one first.
    if (at.addAfterNext == at.addAfterEnd && pos > 0) out.append(nl);
    out.append(entry).append(text.substr(pos));
    return out;
  }
  out.reserve(text.size() + section.size() + entry.size() + 3 * nl.size() + 2);
  out.append(text);
  if (!out.empty() && out.back() != '\n' && out.back() != '\r') out.append(nl);
  if (!out.empty()) out.append(nl);
  out.append("[").append(section).append("]").append(nl).append(entry);
  return out;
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
    const std::string text = ReadFileBytes(fileName_);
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
    std::string text;
    try {
      text = ReadFileBytes(fileName_);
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
    WriteFileHead(fileName_, text.size(), EditValue(text, section, ident, v));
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
