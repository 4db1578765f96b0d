#include "platform/rtl/clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

namespace rtl {
namespace {
IClock* g_clock = nullptr;
SystemClock& Default() {
  static SystemClock c;
  return c;
}
}  // namespace

QDateTime SystemClock::Now() { return QDateTime::currentDateTime(); }

void SystemClock::Sleep(int ms) {
  if (ms <= 0) return;
  QDeadlineTimer deadline(ms);
  if (!QCoreApplication::instance()) {
    QThread::msleep(static_cast<unsigned long>(ms));
    return;
  }
  // Paint events and the desktop's requests run; input waits in the queue.
  while (!deadline.hasExpired()) {
    const qint64 left = deadline.remainingTime();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents,
                                    static_cast<int>(std::min<qint64>(left, 50)));
  }
}

IClock& Clock() { return g_clock ? *g_clock : Default(); }

void SetClock(IClock* clock) { g_clock = clock; }

QDate Today() { return Clock().Now().date(); }

unsigned TimeOfDayMs() {
  return static_cast<unsigned>(Clock().Now().toUTC().time().msecsSinceStartOfDay());
}

}  // namespace rtl
