/*
 * Builds the program's French exception messages, each path passed through PathToAnsi. "\xE9" is
 * cut from the next literal because a hex escape runs on through hex digits: "\xE9" "er" keeps é
 * then "er", where "\xE9er" would take the e into the escape.
 */
#include "platform/vcl/sysutils.h"

#include "platform/vcl/ansi.h"

namespace vcl {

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

// Adds a period unless the message is empty or its last byte, read unsigned, is at most '.':
// "Erreur" becomes "Erreur.", while "Fin." and "Fini!" ('!' is below '.') stay; a final é (0xE9)
// gets one.
std::string ErrorBoxText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

}  // namespace vcl
