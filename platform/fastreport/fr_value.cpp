/*
 * Holds a report variable's value as one of four kinds and prints it. Each setter calls Clear
 * first, so only the field of the current kind carries a value; FormatValue picks that field
 * through kind().
 */
#include "platform/fastreport/fr_value.h"

#include <QLocale>

#include "platform/rtl/ansi.h"

namespace fr {

void TfrValue::Clear() {
  kind_ = Kind::Unassigned;
  text_.clear();
  number_ = 0;
  integer_ = 0;
}

TfrValue& TfrValue::operator=(std::string text) {
  Clear();
  kind_ = Kind::Text;
  text_ = std::move(text);
  return *this;
}

void TfrValue::SetDateTime(rtl::TDateTime value) {
  Clear();
  kind_ = Kind::DateTime;
  number_ = value;
}

void TfrValue::SetInteger(long long value) {
  Clear();
  kind_ = Kind::Integer;
  integer_ = value;
}

std::string FormatValue(const TfrValue& value, const QString& format) {
  switch (value.kind()) {
    case TfrValue::Kind::Unassigned: return {};
    case TfrValue::Kind::Text: return value.Text();
    case TfrValue::Kind::Integer: return std::to_string(value.Integer());
    case TfrValue::Kind::DateTime: {
      static const QLocale french(QLocale::French, QLocale::France);
      const QDateTime dt = rtl::DateTimeToQDateTime(value.DateTime());
      QString pattern = format;
      // With no format, the time decides: a value at exactly midnight prints as a date only, any
      // other with its seconds too.
      if (pattern.isEmpty())
        pattern = dt.time().msecsSinceStartOfDay() == 0 ? QStringLiteral("dd/MM/yyyy")
                                                        : QStringLiteral("dd/MM/yyyy HH:mm:ss");
      return rtl::ToAnsi(french.toString(dt, pattern));
    }
  }
  return {};
}

}  // namespace fr
