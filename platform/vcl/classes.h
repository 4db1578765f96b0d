// Lists of text lines that load and save text files, as every reader and
// writer of the program uses them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// Reads a whole file as raw bytes. Raises EFOpenError when it can't be opened
// for reading (missing, a folder, access refused).
std::string ReadFileBytes(const std::string& nativePath);

// Cuts a text into lines: a line ends at CR LF, at a lone CR or at a lone LF
// (after a line end one CR, then one LF, is skipped, so LF CR gives an extra
// empty line); a NUL byte ends the text; a last line without a line end
// counts; an empty text gives no line. Nothing is converted, a byte-order
// mark stays. Calls `line` for every line, in order; the views point into
// `text`.
void SplitLines(std::string_view text, const std::function<void(std::string_view)>& line);

// The same, as a template for hot loops.
template <class F>
void ForEachLine(std::string_view text, F&& line) {
  const char* p = text.data();
  const char* end = p + text.size();
  // A NUL byte ends the text.
  for (const char* q = p; q < end; ++q) {
    if (*q == '\0') {
      end = q;
      break;
    }
  }
  while (p < end) {
    const char* s = p;
    while (p < end && *p != '\r' && *p != '\n') ++p;
    line(std::string_view(s, static_cast<size_t>(p - s)));
    if (p < end && *p == '\r') ++p;
    if (p < end && *p == '\n') ++p;
  }
}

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
  // the file once complete, so the former file stays whole on any failure.
  // Raises EFCreateError when the file can't be created, EWriteError when
  // writing fails.
  void SaveToFile(const std::string& nativePath) const;

  const std::vector<std::string>& Lines() const { return lines_; }
  std::vector<std::string>& Lines() { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// Writes `bytes` as the whole new content of a file, atomically as
// TStringList::SaveToFile does, with the same errors.
void WriteFileAtomic(const std::string& nativePath, std::string_view bytes);

}  // namespace vcl
