// Dates as text in the user's short date format, and such texts read back
// as dates.
#pragma once

#include <QLocale>
#include <QString>
#include <string>
#include <string_view>

#include "platform/rtl/datetime.h"

namespace rtl {

// The user's short date format, as a Qt date pattern: the order of day, month
// and year and the separators of the locale in use, always with a four-digit
// year (a two-digit year would read back a century off), and without the
// characters that a Windows-1252 text can't hold.
QString ShortDateFormat();
// Today's date, or any date, as text in the short date format (Windows-1252,
// Latin digits).
std::string DateToStr(TDateTime value);
// Reads a text written in the short date format; the whole text must be one
// valid date. In a format of digits, days and months may have one or two
// digits and years four, or one or two: such a year is taken in the hundred
// years that begin 50 years before the current year (in 2026: "75" is 2075,
// "76" is 1976). False, `value` unchanged, for anything else.
bool TryStrToDate(std::string_view text, TDateTime& value);

// The locale whose date format is used: the system's unless one is set
// (nullptr: back to the system's). The object is not owned.
void SetDateLocale(const QLocale* locale);

}  // namespace rtl
