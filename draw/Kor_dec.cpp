#include "Kor_dec.h"

const std::string NumVersion = "2.22.02";
std::string RepProg;
rtl::TDateTime DateMaj = 0;

std::string LireChamp(std::string_view line, int n) {
  std::string result;
  if (n >= 0) {
    // Field n runs from the n-th ";" to the next one or to the end of the line.
    int sep = 0;
    size_t start = 0;
    for (size_t i = 0; i <= line.size(); ++i) {
      if (i == line.size() || line[i] == ';') {
        if (sep == n) {
          result.assign(line.substr(start, i - start));
          break;
        }
        ++sep;
        start = i + 1;
      }
    }
  }
  if (result.empty()) result = "0";
  return result;
}
