#include "platform/vcl/classes.h"

#include <algorithm>
#include <functional>
#include <new>

#include "platform/rtl/sysutils.h"

namespace vcl {

std::string_view TStringList::View(int i) const {
  if (i < 0 || i >= Count()) throw rtl::EStringListError(i);
  const char* p = text_.data() + Start(static_cast<size_t>(i));
  size_t size = 0;
  for (int shift = 0;; shift += 7) {
    const auto b = static_cast<unsigned char>(*p++);
    size |= static_cast<size_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) break;
  }
  return std::string_view(p, size);
}

void TStringList::Add(std::string_view line) {
  const uint64_t start = text_.size();
  if (!wide_ && start + line.size() + 10 > UINT32_MAX) {
    starts64_.assign(starts32_.begin(), starts32_.end());
    starts32_ = {};
    wide_ = true;
  }
  if (wide_)
    starts64_.push_back(start);
  else
    starts32_.push_back(static_cast<uint32_t>(start));
  // The line may stand in this list's own text: its place is taken before
  // the text grows.
  const char* const base = text_.data();
  const bool own = !line.empty() && std::less_equal<>{}(base, line.data()) &&
                   std::less<>{}(line.data(), base + text_.size());
  const size_t from = own ? static_cast<size_t>(line.data() - base) : 0;
  for (size_t n = line.size();; n >>= 7) {
    text_ += static_cast<char>((n & 0x7F) | (n >= 0x80 ? 0x80 : 0));
    if (n < 0x80) break;
  }
  if (own)
    text_.append(text_, from, line.size());
  else
    text_.append(line);
}

void TStringList::Delete(int i) {
  if (i < 0 || i >= Count()) throw rtl::EStringListError(i);
  if (wide_)
    starts64_.erase(starts64_.begin() + i);
  else
    starts32_.erase(starts32_.begin() + i);
  // The bytes of deleted lines stay until the list is empty.
  if (Count() == 0) Clear();
}

void TStringList::Clear() {
  text_.clear();
  starts32_.clear();
  starts64_ = {};
  wide_ = false;
}

void TStringList::Reserve(size_t lines, size_t bytes) {
  // Only a hint: capped, and no error when the memory isn't there.
  constexpr size_t kMax = size_t{1} << 28;
  try {
    if (!wide_) starts32_.reserve(starts32_.size() + std::min(lines, kMax / sizeof(uint32_t)));
    text_.reserve(text_.size() + std::min(bytes + lines, kMax));
  } catch (const std::bad_alloc&) {
  }
}

void TStringList::ShrinkToFit() {
  if (starts32_.capacity() > starts32_.size() + starts32_.size() / 4 + 1024) starts32_.shrink_to_fit();
  if (text_.capacity() > text_.size() + text_.size() / 4 + 8192) text_.shrink_to_fit();
}

std::vector<rtl::Room> TStringList::Spare() const {
  const auto room = [](const auto& store) {
    return rtl::Room{store.data() + store.size(), (store.capacity() - store.size()) * sizeof(*store.data())};
  };
  return {room(text_), wide_ ? room(starts64_) : room(starts32_)};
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
  out.reserve(text_.size() + 2 * static_cast<size_t>(Count()));
  for (int i = 0; i < Count(); ++i) {
    out += View(i);
    out += "\r\n";
  }
  return out;
}

void TStringList::SaveToFile(const std::string& nativePath) const { WriteFileAtomic(nativePath, Text()); }

std::vector<std::string> TStringList::Lines() const {
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(Count()));
  for (int i = 0; i < Count(); ++i) out.emplace_back(View(i));
  return out;
}

void TStringList::SetLines(const std::vector<std::string>& lines) {
  Clear();
  for (const auto& l : lines) Add(l);
}

}  // namespace vcl
