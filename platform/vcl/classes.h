// Lists of text lines that load and save text files, as every reader and
// writer of the program uses them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/bigmem.h"
#include "platform/rtl/pages.h"
#include "platform/vcl/filewriter.h"
#include "platform/vcl/textfile.h"

namespace vcl {

// An unsorted list of single-byte text lines that keeps duplicates. The
// lines are kept one after the other in one block of text, each with its
// length in front, and the list of where they start takes 4 bytes a line
// (8 once the text passes 4 GiB): a long list costs little more than its
// bytes, and adding a line seldom allocates.
class TStringList {
 public:
  TStringList() = default;

  int Count() const { return static_cast<int>(wide_ ? starts64_.size() : starts32_.size()); }
  // Line i; raises EStringListError for an index outside 0..Count()-1.
  std::string Strings(int i) const { return std::string(View(i)); }
  std::string operator[](int i) const { return Strings(i); }
  // The bytes of line i, valid until the list next changes; raises
  // EStringListError as Strings does.
  std::string_view View(int i) const;
  void Add(std::string_view line) {
    // The common case at once: a short line, into room already there (so a
    // line of this list's own stays where it is while it is copied).
    const size_t n = line.size();
    if (n < 0x80 && !wide_ && text_.Free() > n && starts32_.size() < starts32_.capacity() &&
        text_.size() + n + 10 <= UINT32_MAX) {
      const auto start = static_cast<uint32_t>(text_.size());
      char* const at = text_.Extend(n + 1);
      at[0] = static_cast<char>(n);
      if (n != 0) std::memcpy(at + 1, line.data(), n);
      starts32_.push_back(start);
      return;
    }
    AddGrowing(line);
  }
  // Removes line i, the lines behind it moving up one place.
  void Delete(int i);
  void Clear();
  // Room for `lines` more lines holding `bytes` more bytes in all, so that a
  // list filled in one go grows in one step. A hint, capped, that asks for no
  // memory that isn't there.
  void Reserve(size_t lines, size_t bytes);
  // Gives back the room reserved beyond what the lines use.
  void ShrinkToFit();
  // The room reserved and not used yet, where the next lines will go: their
  // bytes, then their places. Valid until the list next changes.
  std::vector<rtl::Room> Spare() const;

  // Replaces the list by the lines of the file (see ForEachLine). Raises
  // EFOpenError when the file can't be opened; the list is then unchanged.
  void LoadFromFile(const std::string& nativePath);
  // Replaces the list by the lines of a text (see ForEachLine).
  void SetText(std::string_view text);
  // The lines, each followed by CR LF.
  std::string Text() const;
  // Creates the file or replaces its whole content with Text(). The new
  // content goes to a temporary file of the same folder that is renamed over
  // the file once complete, so the former file stays whole on any failure;
  // an existing file keeps its permissions, and a link is written through.
  // Raises EFCreateError when the file can't be created or may not be
  // written, EWriteError when writing fails.
  void SaveToFile(const std::string& nativePath) const;

  // A copy of the lines, and the list made of the lines given.
  std::vector<std::string> Lines() const;
  void SetLines(const std::vector<std::string>& lines);

 private:
  uint64_t Start(size_t i) const { return wide_ ? starts64_[i] : starts32_[i]; }
  // Add for any line, the list growing as needed.
  void AddGrowing(std::string_view line);

  // A block of bytes that grows at its end, in place where the system can,
  // on huge pages once it is large.
  class Bytes {
   public:
    Bytes() = default;
    Bytes(const Bytes& other);
    Bytes(Bytes&& other) noexcept;
    Bytes& operator=(Bytes other) noexcept;
    ~Bytes();
    const char* data() const { return p_; }
    size_t size() const { return size_; }
    size_t capacity() const { return cap_; }
    size_t Free() const { return cap_ - size_; }
    void clear() { size_ = 0; }
    void Truncate(size_t size) { size_ = std::min(size, size_); }
    // Room for `n` more bytes at the end, which the block now counts as its
    // own; raises std::bad_alloc when the memory isn't there.
    char* Extend(size_t n) {
      if (cap_ - size_ < n) Grow(n);
      char* at = p_ + size_;
      size_ += n;
      return at;
    }
    void reserve(size_t capacity);  // std::bad_alloc as above
    void shrink_to_fit();

   private:
    void Grow(size_t n);
    void Resize(size_t capacity);
    char* p_ = nullptr;
    size_t size_ = 0, cap_ = 0;
  };

  Bytes text_;                      // each line's length (see lengthcode.h), then its bytes
  std::vector<uint32_t, rtl::BigAllocator<uint32_t>> starts32_;  // where each line starts in text_, in their order
  std::vector<uint64_t, rtl::BigAllocator<uint64_t>> starts64_;  // the same once text_ is too long for the above
  bool wide_ = false;
};

}  // namespace vcl
