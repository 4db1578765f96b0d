// Lists of text lines that load and save text files, as every reader and
// writer of the program uses them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/textfile.h"

namespace vcl {

// An unsorted list of single-byte text lines that keeps duplicates.
class TStringList {
 public:
  TStringList() = default;

  int Count() const { return static_cast<int>(lines_.size()); }
  // Line i; raises EStringListError for an index outside 0..Count()-1.
  const std::string& Strings(int i) const;
  const std::string& operator[](int i) const { return Strings(i); }
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  void Delete(int i);
  void Clear() { lines_.clear(); }

  // Replaces the list by the lines of the file (see SplitLines). Raises
  // EFOpenError when the file can't be opened; the list is then unchanged.
  void LoadFromFile(const std::string& nativePath);
  // Replaces the list by the lines of a text (see SplitLines).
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

  const std::vector<std::string>& Lines() const { return lines_; }
  std::vector<std::string>& Lines() { return lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace vcl
