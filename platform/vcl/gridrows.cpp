#include "platform/vcl/gridrows.h"

#include <cstring>
#include <limits>
#include <new>

#include "platform/rtl/sysutils.h"
#include "platform/vcl/lengthcode.h"
#include "platform/vcl/storehints.h"

namespace vcl {

// A record starts with a length (see lengthcode.h): for cells, twice their
// count, then each cell's length and bytes; for a line, twice its length
// plus one, then its bytes.
namespace {

template <class Bytes>
void PutNumber(Bytes& out, uint64_t n) {
  char buf[lengthcode::kMaxSize];
  out.append(buf, static_cast<size_t>(lengthcode::Put(buf, n) - buf));
}

}  // namespace

void TGridRows::Reserve(size_t rows, size_t bytes) {
  ReserveHint(rows_, rows);
  ReserveHint(bytes_, bytes);
}

void TGridRows::ShrinkToFit() {
  ShrinkHint(rows_, 1024);
  ShrinkHint(bytes_, 8192);
}

void TGridRows::CheckRoom() const {
  // A grid counts its rows, the heading row included, in an int.
  if (rows_.size() >= static_cast<size_t>(std::numeric_limits<int>::max() - 1)) throw std::bad_alloc();
}

void TGridRows::Add(const std::string_view* cells, size_t count) {
  CheckRoom();
  rows_.push_back(AddRecord(cells, count));
}

void TGridRows::AddLine(std::string_view line) {
  CheckRoom();
  char head[lengthcode::kMaxSize];
  const size_t headSize = static_cast<size_t>(lengthcode::Put(head, 2 * uint64_t{line.size()} + 1) - head);
  // A line like the one before it shares that row's record; it is compared
  // before being copied.
  if (last_ != kNoRecord && bytes_.size() - last_ == headSize + line.size()) {
    const char* prev = bytes_.data() + last_;
    if (std::memcmp(prev, head, headSize) == 0 &&
        (line.empty() || std::memcmp(prev + headSize, line.data(), line.size()) == 0)) {
      rows_.push_back(last_);
      return;
    }
  }
  const size_t at = bytes_.size();
  bytes_.append(head, headSize);
  bytes_.append(line);
  last_ = at;
  rows_.push_back(at);
}

uint64_t TGridRows::Shared(size_t at) {
  // A row like the one before it shares that row's record.
  if (last_ != kNoRecord && bytes_.size() - at == at - last_ &&
      std::memcmp(bytes_.data() + last_, bytes_.data() + at, at - last_) == 0) {
    bytes_.resize(at);
    return last_;
  }
  last_ = at;
  return at;
}

uint64_t TGridRows::AddRecord(const std::string_view* cells, size_t count) {
  while (count > 0 && cells[count - 1].empty()) --count;
  if (count == 0) return kNoRecord;
  const size_t at = bytes_.size();
  PutNumber(bytes_, 2 * uint64_t{count});
  for (size_t c = 0; c < count; ++c) {
    PutNumber(bytes_, cells[c].size());
    bytes_.append(cells[c]);
  }
  return Shared(at);
}

uint64_t TGridRows::CopyRecord(const TGridRows& from, uint64_t at) {
  if (at == kNoRecord) return kNoRecord;
  const size_t start = bytes_.size();
  bytes_.append(from.bytes_, static_cast<size_t>(at), from.RecordSize(at));
  return Shared(start);
}

bool TGridRows::IsLine(uint64_t at) const {
  if (at == kNoRecord) return false;
  const char* p = bytes_.data() + at;
  return lengthcode::Get(p) & 1;
}

std::string_view TGridRows::Cell(uint64_t at, int col) const {
  if (at == kNoRecord || col < 0) return {};
  const char* p = bytes_.data() + at;
  const uint64_t head = lengthcode::Get(p);
  if (head & 1) {
    // A line: field `col`, or the text of an empty field.
    if (col >= fields_) return {};
    const std::string_view field = rtl::FieldOf(std::string_view(p, head >> 1), col, separator_);
    return field.empty() ? std::string_view(empty_) : field;
  }
  const uint64_t count = head >> 1;
  if (static_cast<uint64_t>(col) >= count) return {};
  for (int c = 0; c < col; ++c) p += lengthcode::Get(p);
  const uint64_t size = lengthcode::Get(p);
  return std::string_view(p, size);
}

size_t TGridRows::RecordSize(uint64_t at) const {
  if (at == kNoRecord) return 0;
  const char* p = bytes_.data() + at;
  const uint64_t head = lengthcode::Get(p);
  if (head & 1) {
    p += head >> 1;
  } else {
    for (uint64_t count = head >> 1; count > 0; --count) p += lengthcode::Get(p);
  }
  return static_cast<size_t>(p - (bytes_.data() + at));
}

}  // namespace vcl
