// Conversions between the program's single-byte Windows-1252 texts and Qt's
// Unicode strings. Texts stay bytes everywhere; they become QString only
// where they are shown or typed.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace rtl {

// Windows-1252 bytes to Unicode. The five codes that Windows-1252 leaves
// unassigned map to the C1 control of the same value.
QString FromAnsi(std::string_view ansi);

// Unicode to Windows-1252; characters that have no single-byte form become '?'.
std::string ToAnsi(const QString& text);

// A file-system path (UTF-8 bytes on this system) as a Windows-1252 text,
// for messages that name a file.
std::string PathToAnsi(std::string_view nativePath);

}  // namespace rtl
