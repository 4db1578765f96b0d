// Settings files in the text format of the Windows profile functions.
#pragma once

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
  // The value as an integer (see rtl::TryStrToInt), or `def` when it is missing,
  // empty or not an integer.
  int ReadInteger(std::string_view section, std::string_view ident, int def) const;
  // ReadInteger with `def` as 0 or 1, then any value other than 0 is true.
  bool ReadBool(std::string_view section, std::string_view ident, bool def) const;
  // The value as a date in the short date format (see rtl::TryStrToDate), or `def`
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

}  // namespace vcl
