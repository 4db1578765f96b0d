#include "platform/vcl/classes.h"

#include "platform/rtl/sysutils.h"

namespace vcl {

const std::string& TStringList::Strings(int i) const {
  if (i < 0 || i >= Count()) throw rtl::EStringListError(i);
  return lines_[static_cast<size_t>(i)];
}

void TStringList::Delete(int i) {
  if (i < 0 || i >= Count()) throw rtl::EStringListError(i);
  lines_.erase(lines_.begin() + i);
}

void TStringList::LoadFromFile(const std::string& nativePath) {
  const std::string data = ReadFileBytes(nativePath);
  SetText(data);
}

void TStringList::SetText(std::string_view text) {
  std::vector<std::string> lines;
  ForEachLine(text, [&](std::string_view l) { lines.emplace_back(l); });
  lines_ = std::move(lines);
}

std::string TStringList::Text() const {
  size_t size = 0;
  for (const auto& l : lines_) size += l.size() + 2;
  std::string out;
  out.reserve(size);
  for (const auto& l : lines_) {
    out += l;
    out += "\r\n";
  }
  return out;
}

void TStringList::SaveToFile(const std::string& nativePath) const { WriteFileAtomic(nativePath, Text()); }

}  // namespace vcl
