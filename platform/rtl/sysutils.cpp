#include "platform/rtl/sysutils.h"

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

namespace {
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

std::string LowerCaseAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

std::string_view FieldOf(std::string_view line, int n, char separator) {
  if (n < 0) return {};
  size_t start = 0;
  for (int k = 0; k < n; ++k) {
    const size_t sep = line.find(separator, start);
    if (sep == std::string_view::npos) return {};
    start = sep + 1;
  }
  return line.substr(start, line.find(separator, start) - start);
}

std::string ErrorBoxText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

}  // namespace rtl
