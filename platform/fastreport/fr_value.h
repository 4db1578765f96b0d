// The values that report variables take: unassigned, a text, a date-time or
// a whole number, and how each one prints.
#pragma once

#include <QString>
#include <string>

#include "platform/rtl/datetime.h"

namespace fr {

class TfrValue {
 public:
  enum class Kind { Unassigned, Text, DateTime, Integer };

  TfrValue() = default;

  Kind kind() const { return kind_; }
  bool IsUnassigned() const { return kind_ == Kind::Unassigned; }
  void Clear();

  // A text (Windows-1252); the empty text is an assigned value.
  TfrValue& operator=(std::string text);
  TfrValue& operator=(const char* text) { return *this = std::string(text); }
  void SetDateTime(rtl::TDateTime value);
  void SetInteger(long long value);

  const std::string& Text() const { return text_; }
  rtl::TDateTime DateTime() const { return number_; }
  long long Integer() const { return integer_; }

 private:
  Kind kind_ = Kind::Unassigned;
  std::string text_;
  rtl::TDateTime number_ = 0;
  long long integer_ = 0;
};

// The printed form of a value (Windows-1252). A text prints as it stands;
// a date-time through `format`, a date-time pattern of QDateTime in French
// ("dd/MM/yyyy", "HH:mm", "dddd d MMMM yyyy"...), or, with no format, as
// dd/MM/yyyy followed by HH:mm:ss unless the time is midnight; a whole number
// in decimal; an unassigned value as nothing.
std::string FormatValue(const TfrValue& value, const QString& format);

}  // namespace fr
