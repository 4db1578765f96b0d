// The line rules of every text file, read the plain way, byte by byte: the
// reference that the fast line walker and the file readers are held to.
#pragma once

#include <string>
#include <vector>

// A line ends at CR LF, at a lone CR or at a lone LF; a NUL byte ends the
// text; a last line without a line end counts.
inline std::vector<std::string> PlainLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t end = text.find('\0');
  if (end == std::string::npos) end = text.size();
  size_t p = 0;
  while (p < end) {
    const size_t s = p;
    while (p < end && text[p] != '\r' && text[p] != '\n') ++p;
    lines.push_back(text.substr(s, p - s));
    if (p < end && text[p] == '\r') ++p;
    if (p < end && text[p] == '\n') ++p;
  }
  return lines;
}

// What stands before the first `separator` of each line.
inline std::vector<std::string> PlainFirstFields(const std::string& text, char separator = ';') {
  std::vector<std::string> fields;
  for (const std::string& l : PlainLines(text)) fields.push_back(l.substr(0, l.find(separator)));
  return fields;
}
