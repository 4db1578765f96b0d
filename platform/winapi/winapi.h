// The few operating-system calls the program makes.
#pragma once

namespace winapi {

// Blocking pause of the GUI thread (through the clock in use).
void Sleep(int ms);

}  // namespace winapi
