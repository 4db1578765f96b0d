#include "platform/vcl/classes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

#include "platform/rtl/sysutils.h"
#include "platform/vcl/linewalker.h"
#include "platform/vcl/lengthcode.h"
#include "platform/vcl/storehints.h"

namespace vcl {

std::string_view TStringList::View(int i) const {
  if (i < 0 || i >= Count()) throw rtl::EStringListError(i);
  const char* p = text_.data() + Start(static_cast<size_t>(i));
  const auto size = static_cast<size_t>(lengthcode::Get(p));
  return std::string_view(p, size);
}

void TStringList::AddGrowing(std::string_view line) {
  const size_t n = line.size();
  if (n > SIZE_MAX / 4) throw std::bad_alloc();
  const size_t head = lengthcode::Size(n);  // bytes of the length in front of the line
  const uint64_t start = text_.size();
  if (!wide_ && start + n + 10 > UINT32_MAX) {
    starts64_.assign(starts32_.begin(), starts32_.end());
    starts32_ = {};
    wide_ = true;
  }
  // The line may stand in this list's own text: its place is taken before
  // the text grows.
  const char* const base = text_.data();
  const bool own = n != 0 && std::less_equal<>{}(base, line.data()) && std::less<>{}(line.data(), base + text_.size());
  const size_t from = own ? static_cast<size_t>(line.data() - base) : 0;
  char* const at = text_.Extend(head + n);
  lengthcode::Put(at, n);
  if (n != 0) std::memcpy(at + head, own ? text_.data() + from : line.data(), n);
  try {
    if (wide_)
      starts64_.push_back(start);
    else
      starts32_.push_back(static_cast<uint32_t>(start));
  } catch (...) {
    text_.Truncate(start);
    throw;
  }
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
  if (!wide_) ReserveHint(starts32_, lines);
  ReserveHint(text_, bytes + lines);
}

void TStringList::ShrinkToFit() {
  ShrinkHint(starts32_, 1024);
  ShrinkHint(text_, 8192);
}

std::vector<rtl::Room> TStringList::Spare() const {
  const auto room = [](const auto& store) {
    return rtl::Room{store.data() + store.size(), (store.capacity() - store.size()) * sizeof(*store.data())};
  };
  // A list whose text may grow past 4 GiB without moving changes its places
  // to wide ones on the way, giving up the room of the narrow ones: it has
  // no room to ready.
  if (!wide_ && text_.capacity() > UINT32_MAX - 16) return {};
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

// The block of bytes.

TStringList::Bytes::Bytes(const Bytes& other) {
  if (other.size_ == 0) return;
  Resize(other.size_);
  std::memcpy(p_, other.p_, other.size_);
  size_ = other.size_;
}

TStringList::Bytes::Bytes(Bytes&& other) noexcept
    : p_(std::exchange(other.p_, nullptr)), size_(std::exchange(other.size_, 0)), cap_(std::exchange(other.cap_, 0)) {}

TStringList::Bytes& TStringList::Bytes::operator=(Bytes other) noexcept {
  std::swap(p_, other.p_);
  std::swap(size_, other.size_);
  std::swap(cap_, other.cap_);
  return *this;
}

TStringList::Bytes::~Bytes() { rtl::BigFree(p_); }

void TStringList::Bytes::Grow(size_t n) {
  if (n > SIZE_MAX / 2 - size_) throw std::bad_alloc();
  Resize(std::max({size_ + n, cap_ + cap_ / 2, size_t{64}}));
}

void TStringList::Bytes::reserve(size_t capacity) {
  if (capacity > cap_) Resize(capacity);
}

void TStringList::Bytes::shrink_to_fit() {
  if (size_ == 0) {
    rtl::BigFree(p_);
    p_ = nullptr;
    cap_ = 0;
  } else if (cap_ > size_) {
    Resize(size_);
  }
}

void TStringList::Bytes::Resize(size_t capacity) {
  // A large block grows or shrinks where it stands, without a copy, when
  // the system can.
  void* p = rtl::BigRealloc(p_, cap_, capacity);
  if (!p) throw std::bad_alloc();
  p_ = static_cast<char*>(p);
  cap_ = capacity;
}

}  // namespace vcl
