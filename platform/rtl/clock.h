// Time as the program sees it: the current local date and time, and the
// pauses it makes. Tests install their own clock, so that no test sleeps.
#pragma once

#include <QDateTime>

namespace rtl {

class IClock {
 public:
  virtual ~IClock() = default;
  // The local date and time now.
  virtual QDateTime Now() = 0;
  // A pause of `ms` milliseconds of the calling (GUI) thread.
  virtual void Sleep(int ms) = 0;
};

// The real clock. Its pause keeps the windows painted and the program
// answering the desktop, but holds mouse and key input back until the pause
// is over.
class SystemClock : public IClock {
 public:
  QDateTime Now() override;
  void Sleep(int ms) override;
};

// The clock in use; never null.
IClock& Clock();
// Installs a clock (not owned); nullptr restores the system clock.
void SetClock(IClock* clock);

// Today's date (local), without time of day.
QDate Today();
// Milliseconds since midnight UTC, the seed of the random generator.
unsigned TimeOfDayMs();

}  // namespace rtl
