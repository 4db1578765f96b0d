/*
 * Converts between Windows-1252 bytes and Qt strings one unit at a time, using a table for the 32
 * bytes from 0x80 to 0x9F; every other byte is its own code point.
 */
#include "platform/rtl/ansi.h"

#include <array>

namespace rtl {
namespace {

// Code points of bytes 0x80 to 0x9F in Windows-1252.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t ToUnicode(unsigned char b) {
  if (b >= 0x80 && b <= 0x9F) return kHigh[b - 0x80];
  return b;
}

}  // namespace

QString FromAnsi(std::string_view ansi) {
  QString out;
  // Each byte gives exactly one UTF-16 unit, so the string is sized once and filled in place.
  out.resize(static_cast<qsizetype>(ansi.size()));
  QChar* d = out.data();
  for (unsigned char b : ansi) *d++ = QChar(ToUnicode(b));
  return out;
}

std::string ToAnsi(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      out.push_back(static_cast<char>(u));
      continue;
    }
    // Other characters are looked up in the table; one absent from it, such as U+0100, becomes
    // '?', and a character outside the BMP becomes two, one per surrogate.
    char found = '?';
    for (size_t i = 0; i < kHigh.size(); ++i) {
      if (kHigh[i] == u) {
        found = static_cast<char>(0x80 + i);
        break;
      }
    }
    out.push_back(found);
  }
  return out;
}

std::string PathToAnsi(std::string_view nativePath) {
  return ToAnsi(QString::fromUtf8(nativePath.data(), static_cast<qsizetype>(nativePath.size())));
}

}  // namespace rtl
