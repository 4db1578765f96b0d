/*
 * Passes each pause to rtl::Clock(), the clock in use, rather than sleeping itself.
 */
#include "platform/winapi/winapi.h"

#include "platform/rtl/clock.h"

namespace winapi {

void Sleep(int ms) { rtl::Clock().Sleep(ms); }

}  // namespace winapi
