// The locale of the short date format, set for the life of the object.
#pragma once

#include <QLocale>
#include <QString>

#include "platform/rtl/dateformat.h"

class DateLocale {
 public:
  explicit DateLocale(const char* name) : locale_(QString::fromLatin1(name)) { rtl::SetDateLocale(&locale_); }
  ~DateLocale() { rtl::SetDateLocale(nullptr); }
  DateLocale(const DateLocale&) = delete;
  DateLocale& operator=(const DateLocale&) = delete;

 private:
  QLocale locale_;
};
