#include "platform/vcl/classes.h"

#include <algorithm>
#include <new>

#include "platform/rtl/sysutils.h"

namespace vcl {

std::string_view TStringList::View(int i) const {
  if (i < 0 || i >= Count()) throw rtl::EStringListError(i);
  const Line& l = index_[static_cast<size_t>(i)];
  return std::string_view(text_).substr(l.start, l.size);
}

void TStringList::Add(std::string_view line) {
  index_.push_back({text_.size(), line.size()});
  text_.append(line);
}

void TStringList::Delete(int i) {
  if (i < 0 || i >= Count()) throw rtl::EStringListError(i);
  index_.erase(index_.begin() + i);
  // The bytes of deleted lines stay until the list is empty.
  if (index_.empty()) text_.clear();
}

void TStringList::Clear() {
  index_.clear();
  text_.clear();
}

void TStringList::Reserve(size_t lines, size_t bytes) {
  // Only a hint: capped, and no error when the memory isn't there.
  constexpr size_t kMax = size_t{1} << 28;
  try {
    index_.reserve(index_.size() + std::min(lines, kMax / sizeof(Line)));
    text_.reserve(text_.size() + std::min(bytes, kMax));
  } catch (const std::bad_alloc&) {
  }
}

void TStringList::ShrinkToFit() {
  if (index_.capacity() > index_.size() + index_.size() / 4 + 1024) index_.shrink_to_fit();
  if (text_.capacity() > text_.size() + text_.size() / 4 + 8192) text_.shrink_to_fit();
}

void TStringList::LoadFromFile(const std::string& nativePath) {
  const std::string data = ReadFileBytes(nativePath);
  SetText(data);
}

void TStringList::SetText(std::string_view text) {
  TStringList lines;
  ForEachLine(text, [&](std::string_view l) { lines.Add(l); });
  *this = std::move(lines);
}

std::string TStringList::Text() const {
  std::string out;
  out.reserve(text_.size() + 2 * index_.size());
  for (int i = 0; i < Count(); ++i) {
    out += View(i);
    out += "\r\n";
  }
  return out;
}

void TStringList::SaveToFile(const std::string& nativePath) const { WriteFileAtomic(nativePath, Text()); }

std::vector<std::string> TStringList::Lines() const {
  std::vector<std::string> out;
  out.reserve(index_.size());
  for (int i = 0; i < Count(); ++i) out.emplace_back(View(i));
  return out;
}

void TStringList::SetLines(const std::vector<std::string>& lines) {
  Clear();
  for (const auto& l : lines) Add(l);
}

}  // namespace vcl
