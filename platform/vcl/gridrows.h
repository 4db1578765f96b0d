// The data rows of a string grid, kept compactly apart from the grid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/bigmem.h"

namespace vcl {

// The data rows of a grid (grid rows 1 and on), kept compactly: each row is
// one record in one block of bytes, a row without text has no record, and a
// row like the one before it shares its record. A record holds either the
// row's cells, or a line of fields from which the cells are read (see
// AddLine). Built apart, the rows go into a grid in one step
// (TStringGrid::SetRows).
class TGridRows {
 public:
  TGridRows() = default;
  // For rows given as lines (AddLine): each line gives `fields` cells, its
  // fields from the first, separated by `separator`; a field that is empty,
  // or missing from a shorter line, reads as `empty`.
  TGridRows(char separator, std::string empty, int fields)
      : separator_(separator), empty_(std::move(empty)), fields_(fields) {}

  size_t Count() const { return rows_.size(); }
  // Room for `rows` more rows holding `bytes` more bytes of records; a hint,
  // capped, that asks for no memory that isn't there.
  void Reserve(size_t rows, size_t bytes);
  // Gives back the room reserved beyond what the rows use.
  void ShrinkToFit();
  // Appends a row whose cells, from column 0, hold these texts.
  void Add(std::initializer_list<std::string_view> cells) { Add(cells.begin(), cells.size()); }
  void Add(const std::string_view* cells, size_t count);
  // Appends a row whose cells are read from the fields of `line`, as told
  // to the constructor; the line is kept as it is.
  void AddLine(std::string_view line);

 private:
  friend class TStringGridModel;
  static constexpr uint64_t kNoRecord = ~uint64_t{0};
  // Cell `col` of the record that starts at `at`.
  std::string_view Cell(uint64_t at, int col) const;
  // The size in bytes of the record that starts at `at`.
  size_t RecordSize(uint64_t at) const;
  bool IsLine(uint64_t at) const;
  // Appends the record of these cells (`count` of them, the last ones
  // empty ones dropped), or gives kNoRecord for a row without text.
  uint64_t AddRecord(const std::string_view* cells, size_t count);
  // Appends a copy of record `at` of `from`.
  uint64_t CopyRecord(const TGridRows& from, uint64_t at);
  // The record just appended from `at` on, or the one before it if it is the
  // same.
  uint64_t Shared(size_t at);
  void CheckRoom() const;

  // Long stores, on huge pages once they are large.
  using Bytes = std::basic_string<char, std::char_traits<char>, rtl::BigAllocator<char>>;
  using Rows = std::vector<uint64_t, rtl::BigAllocator<uint64_t>>;

  Bytes bytes_;                  // the records
  Rows rows_;                    // per row, where its record starts, or kNoRecord
  uint64_t last_ = kNoRecord;    // the record last appended, that the next row may share
  char separator_ = ';';
  std::string empty_;
  int fields_ = 0;
};

}  // namespace vcl
