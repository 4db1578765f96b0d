// Date-time values as the program keeps them: a double count of days, the
// fraction being the time of day, 0 standing for 30 December 1899. Also the
// file dates of the file system, in the packed form of the run-time library.
#pragma once

#include <QDate>
#include <QDateTime>
#include <string>

namespace rtl {

using TDateTime = double;

// Whole days of a date as a date-time value.
TDateTime DateToDateTime(const QDate& date);
QDate DateTimeToDate(TDateTime value);
// A local date and time (milliseconds kept) as a date-time value.
TDateTime QDateTimeToDateTime(const QDateTime& dt);
QDateTime DateTimeToQDateTime(TDateTime value);

// Builds a date-time from its parts; raises EConvertError with the
// date-encoding text for parts that make no valid date or time.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms = 0);

// A file's last-write time in local time, as a packed file date: year since
// 1980 (7 bits), month, day, hour, minute, seconds / 2. -1 when the file
// doesn't exist, is a folder, or its year lies outside 1980 to 2107.
int FileAge(const std::string& nativePath);
// Turns a packed file date into a date-time value; raises EConvertError with
// the date-encoding text for -1 or any packed value that is no valid date.
TDateTime FileDateToDateTime(int fileDate);

}  // namespace rtl
