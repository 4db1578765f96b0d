/*
 * Defines the shared version, folder and date globals, and the field reader, which gives "0" for
 * an empty field.
 */
#include "Kor_dec.h"

#include "platform/rtl/sysutils.h"

const std::string NumVersion = "2.22.02";
std::string RepProg;
rtl::TDateTime DateMaj = 0;

std::string LireChamp(std::string_view line, int n) {
  const std::string_view champ = rtl::FieldOf(line, n, ';');
  return champ.empty() ? std::string("0") : std::string(champ);
}
