// The platform's error classes with the French texts the program shows, and
// the few text helpers that every layer uses.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace rtl {

// Base of every error the platform raises. The message is a Windows-1252 text.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// A file can't be opened for reading.
class EFOpenError : public Exception {
 public:
  explicit EFOpenError(const std::string& nativePath);
};

// A file can't be created or emptied.
class EFCreateError : public Exception {
 public:
  explicit EFCreateError(const std::string& nativePath);
};

// Writing to an open file failed.
class EWriteError : public Exception {
 public:
  EWriteError();
};

// A settings file can't be written.
class EIniFileException : public Exception {
 public:
  explicit EIniFileException(const std::string& nativePath);
};

// An index outside a list.
class EStringListError : public Exception {
 public:
  explicit EStringListError(long long index);
};

// A value that can't be turned into a date.
class EConvertError : public Exception {
 public:
  explicit EConvertError(const std::string& message) : Exception(message) {}
};

// The text of the date-encoding error.
std::string DateEncodeErrorText();
// The text of a lack of memory.
std::string OutOfMemoryText();

// Inside a catch block: the text of the error being handled, as the program
// shows it. A platform error gives its message, a lack of memory
// OutOfMemoryText, any other standard error its own text (in the system's
// encoding), anything else "Erreur inattendue".
std::string CurrentExceptionText();

// Whether two texts are equal when the case of their ASCII letters is
// ignored (other bytes compare as they stand).
bool SameText(std::string_view a, std::string_view b);

// A text as a 32-bit integer: decimal digits with an optional "+" or "-", or
// hexadecimal digits after a leading "$", "0x" or "0X" (up to 32 bits, taken
// as two's complement). Nothing else may stand in the text, blanks included.
bool TryStrToInt(std::string_view text, int& value);

// Field n (from 0) of a line of fields separated by `separator`: its bytes
// as they stand, from the n-th separator to the next one or to the line's
// end. Empty for an empty field, a field the line doesn't reach, or a
// negative n. Nothing is trimmed or unquoted.
std::string_view FieldOf(std::string_view line, int n, char separator);

// The standard error box's text: the message, with a full stop added when
// its last character sorts after ".".
std::string ErrorBoxText(const std::string& message);

}  // namespace rtl
