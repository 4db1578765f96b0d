// Test seam: a clock that records pauses without sleeping, and whose time
// moves only by those pauses or when the test sets it.
#pragma once

#include <QDateTime>
#include <functional>
#include <vector>

#include "platform/rtl/clock.h"

class FakeClock : public rtl::IClock {
 public:
  explicit FakeClock(QDateTime now = QDateTime(QDate(2026, 12, 14), QTime(10, 0))) : now_(std::move(now)) {
    rtl::SetClock(this);
  }
  ~FakeClock() override { rtl::SetClock(nullptr); }

  std::vector<int> pauses;
  // Called at every pause, after the time has moved on.
  std::function<void(int)> onSleep;

  QDateTime Now() override { return now_; }
  void Sleep(int ms) override {
    pauses.push_back(ms);
    now_ = now_.addMSecs(ms);
    if (onSleep) onSleep(ms);
  }
  void Set(const QDateTime& now) { now_ = now; }

 private:
  QDateTime now_;
};
