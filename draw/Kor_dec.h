// What the program's modules share: the version text, the program's folder,
// the date read from the settings file, and the field splitter.
#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/datetime.h"

// The program's version as the user sees it.
extern const std::string NumVersion;
// The folder of the running program, ending with its separator. Native path
// bytes. Set once at start-up.
extern std::string RepProg;
// The day read from the settings file at start-up (0 until then).
extern rtl::TDateTime DateMaj;

// Field n (from 0) of a ";"-separated line; "0" for an empty or missing
// field or a negative n. Nothing is trimmed or unquoted.
std::string LireChamp(std::string_view line, int n);
