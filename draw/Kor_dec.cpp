#include "Kor_dec.h"

const std::string NumVersion = "2.22.02";
std::string RepProg;
rtl::TDateTime DateMaj = 0;

std::string_view ChampBrut(std::string_view line, int n) {
  if (n < 0) return {};
  // Field n runs from the n-th ";" to the next one or to the end of the line.
  size_t start = 0;
  for (int k = 0; k < n; ++k) {
    const size_t sep = line.find(';', start);
    if (sep == std::string_view::npos) return {};
    start = sep + 1;
  }
  size_t end = line.find(';', start);
  if (end == std::string_view::npos) end = line.size();
  return line.substr(start, end - start);
}

std::string LireChamp(std::string_view line, int n) {
  const std::string_view champ = ChampBrut(line, n);
  return champ.empty() ? std::string("0") : std::string(champ);
}
