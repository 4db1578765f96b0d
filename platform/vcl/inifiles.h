// Settings files in the text format of the Windows profile functions, and the
// user's short date format in which such files keep dates.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <string>
#include <string_view>

#include "platform/rtl/datetime.h"

namespace vcl {

// A settings file ("[section]" lines, then "key=value" lines). Every read
// reads the file afresh and every write reaches the file at once: nothing is
// kept open or cached between calls. Reads and writes see the lines in the
// same one way: section and key names are found whatever their case (ASCII
// letters); when a key occurs more than once, its first occurrence counts; a
// NUL byte ends the text. A write changes only the value of the one key
// (a missing key is added after the last key of the section's first block, a
// missing section at the end of the text, before any NUL byte) and keeps
// every other byte of the file, those after a NUL byte included; the file
// is replaced as WriteFileAtomic does, so that a failing write leaves the
// former file whole. Texts are single-byte (Windows-1252) bytes, read and
// written as they stand; a file in UTF-16 LE with its byte-order mark (a
// "Unicode" file of a Windows editor) is read as the Windows-1252 text of
// its characters and written back in UTF-16 LE, its other bytes kept. Time
// and memory grow in proportion to the file.
class TIniFile {
 public:
  // Keeps the path; touches no file.
  explicit TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

  const std::string& FileName() const { return fileName_; }

  // The value, or `def` when the file, the section or the key is missing or
  // the file can't be read. Reads never fail. Blanks around the value don't count, and a value
  // in double quotes loses them.
  std::string ReadString(std::string_view section, std::string_view ident, const std::string& def) const;
  // The value as an integer (see TryStrToInt), or `def` when it is missing,
  // empty or not an integer.
  int ReadInteger(std::string_view section, std::string_view ident, int def) const;
  // ReadInteger with `def` as 0 or 1, then any value other than 0 is true.
  bool ReadBool(std::string_view section, std::string_view ident, bool def) const;
  // The value as a date in the short date format (see TryStrToDate), or `def`
  // when it is missing, empty or not a date in that format.
  rtl::TDateTime ReadDate(std::string_view section, std::string_view ident, rtl::TDateTime def) const;

  // Each write raises EIniFileException ("Impossible d'écrire dans " and the
  // file's path) when the file can't be written, the file then unchanged.
  void WriteString(std::string_view section, std::string_view ident, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view ident, int value);
  // Writes "1" or "0".
  void WriteBool(std::string_view section, std::string_view ident, bool value);
  // Writes the day of `value` (the time of day dropped) in the short date
  // format.
  void WriteDate(std::string_view section, std::string_view ident, rtl::TDateTime value);

 private:
  std::string fileName_;
};

// A text as a 32-bit integer: decimal digits with an optional "+" or "-", or
// hexadecimal digits after a leading "$", "0x" or "0X" (up to 32 bits, taken
// as two's complement). Nothing else may stand in the text, blanks included.
bool TryStrToInt(std::string_view text, int& value);

// The user's short date format, as a Qt date pattern: the order of day, month
// and year and the separators of the locale in use, always with a four-digit
// year (a two-digit year would read back a century off), and without the
// characters that a Windows-1252 text can't hold.
QString ShortDateFormat();
// Today's date, or any date, as text in the short date format (Windows-1252,
// Latin digits).
std::string DateToStr(rtl::TDateTime value);
// Reads a text written in the short date format; the whole text must be one
// valid date. In a format of digits, days and months may have one or two
// digits and years four, or one or two: such a year is taken in the hundred
// years that begin 50 years before the current year (in 2026: "75" is 2075,
// "76" is 1976). False, `value` unchanged, for anything else.
bool TryStrToDate(std::string_view text, rtl::TDateTime& value);

// The locale whose date format is used: the system's unless one is set
// (nullptr: back to the system's). The object is not owned.
void SetDateLocale(const QLocale* locale);

}  // namespace vcl
