#include "platform/rtl/clock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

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
  QAbstractEventDispatcher* dispatcher =
      QCoreApplication::instance() ? QAbstractEventDispatcher::instance() : nullptr;
  if (!dispatcher) {
    QThread::msleep(static_cast<unsigned long>(ms));
    return;
  }
  // Paint events, timers and the desktop's requests (its "are you still
  // there?" pings included) run, so the windows stay painted and the program
  // is never taken for hung; mouse and key input, and a request to close a
  // window, wait in the queue until the pause is over. The dispatcher is
  // asked directly and blocks until something comes: a time-limited
  // processEvents never blocks and would keep the processor busy for the whole
  // pause, and a nested event loop would return at once once the program has
  // been asked to quit.
  bool over = false;
  QDeadlineTimer deadline(ms, Qt::PreciseTimer);
  QTimer wake;
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
  QObject::connect(&wake, &QTimer::timeout, [&over] { over = true; });
  wake.start(ms);
  while (!over && !deadline.hasExpired())
    dispatcher->processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

IClock& Clock() { return g_clock ? *g_clock : Default(); }

void SetClock(IClock* clock) { g_clock = clock; }

QDate Today() { return Clock().Now().date(); }

unsigned TimeOfDayMs() {
  return static_cast<unsigned>(Clock().Now().toUTC().time().msecsSinceStartOfDay());
}

}  // namespace rtl
