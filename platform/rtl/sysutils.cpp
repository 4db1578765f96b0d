/*
 * Builds the French texts of the platform's errors, turning native paths to Windows-1252 with
 * PathToAnsi before joining them. CurrentExceptionText rethrows the error being handled so it can
 * be sorted by type. The text helpers work on string views byte by byte.
 */
#include "platform/rtl/sysutils.h"

#include <climits>
#include <cstdint>
#include <new>

#include "platform/rtl/ansi.h"

namespace rtl {

EFOpenError::EFOpenError(const std::string& nativePath)
    : Exception("Impossible d'ouvrir le fichier " + PathToAnsi(nativePath)) {}

EFCreateError::EFCreateError(const std::string& nativePath)
    : Exception("Impossible de cr\xE9" "er le fichier " + PathToAnsi(nativePath)) {}

EWriteError::EWriteError() : Exception("Erreur d'\xE9" "criture dans le flux") {}

EIniFileException::EIniFileException(const std::string& nativePath)
    : Exception("Impossible d'\xE9" "crire dans " + PathToAnsi(nativePath)) {}

EStringListError::EStringListError(long long index)
    : Exception("Indice de liste hors limites (" + std::to_string(index) + ")") {}

std::string DateEncodeErrorText() { return "Argument incorrect pour l'encodage de date"; }

std::string OutOfMemoryText() { return "M\xE9moire insuffisante"; }

std::string CurrentExceptionText() {
  try {
    // Rethrowing is how the current error's type is found. With no error being handled, this calls
    // std::terminate.
    throw;
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::bad_alloc&) {
    return OutOfMemoryText();
  } catch (const std::exception& e) {
    return ToAnsi(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    return "Erreur inattendue";
  }
}

namespace {
// Only A to Z change, so bytes above 127 must match exactly.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

std::string_view FieldOf(std::string_view line, int n, char separator) {
  if (n < 0) return {};
  size_t start = 0;
  for (int k = 0; k < n; ++k) {
    const size_t sep = line.find(separator, start);
    if (sep == std::string_view::npos) return {};
    start = sep + 1;
  }
  // With no later separator, find returns npos and substr stops at the line's end.
  // FieldOf("a;b;c", 1, ';') starts at 2 and returns "b".
  return line.substr(start, line.find(separator, start) - start);
}

std::string ErrorBoxText(const std::string& message) {
  // The unsigned cast makes bytes above 127 sort after '.': "Erreur" becomes "Erreur.", while a
  // text ending in ")" stays as it is.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

bool TryStrToInt(std::string_view text, int& value) {
  auto hexDigit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string_view hex;
  if (!text.empty() && text[0] == '$')
    hex = text.substr(1);
  else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    hex = text.substr(2);
  else {
    size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
      negative = text[0] == '-';
      i = 1;
    }
    if (i == text.size()) return false;
    long long n = 0;
    for (; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      n = n * 10 + (text[i] - '0');
      // The limit is one past INT_MAX, so "-2147483648" still parses, and a long run of digits
      // can't overflow n.
      if (n > 2147483648LL) return false;
    }
    if (negative) n = -n;
    // A positive 2147483648 passed the loop and is rejected here.
    if (n > INT_MAX) return false;
    value = static_cast<int>(n);
    return true;
  }
  if (hex.empty()) return false;
  std::uint64_t n = 0;
  for (const char c : hex) {
    const int d = hexDigit(c);
    if (d < 0) return false;
    n = n * 16 + static_cast<unsigned>(d);
    if (n > 0xFFFFFFFFull) return false;
  }
  // The 32 bits are read as two's complement: "$FFFFFFFF" gives -1.
  value = static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(n)));
  return true;
}

}  // namespace rtl
