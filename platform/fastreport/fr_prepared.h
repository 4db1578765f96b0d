// Prepared reports: the finished pages, each a list of placed texts, as the
// preview shows them, the printer prints them and a file keeps them.
#pragma once

#include <QFont>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/fastreport/fr_template.h"
#include "platform/rtl/sysutils.h"
#include "platform/vcl/lengthcode.h"

class QPainter;
class QPagedPaintDevice;

namespace fr {

struct PreparedText {
  QRectF rect;       // mm, from the paper's top-left corner
  std::string text;  // Windows-1252, as printed
  TextStyle style;

  bool operator==(const PreparedText&) const = default;
};

// How an item looks and where it stands from its band's top: one for all
// the items printed from the same template object.
struct ItemLook {
  TextStyle style;
  double x = 0, dy = 0, width = 0, height = 0;  // mm: x from the paper's left edge, dy below the band's top

  bool operator==(const ItemLook&) const = default;
};

// The looks of a report's items, shared by its pages. Looks are only ever
// added, so a page's items keep theirs.
class LookTable {
 public:
  const ItemLook& operator[](uint32_t i) const { return looks_[i]; }
  size_t Size() const { return looks_.size(); }
  // The look's number, the look added if it is new.
  uint32_t Intern(const ItemLook& look);

 private:
  std::vector<ItemLook> looks_;
  std::unordered_multimap<size_t, uint32_t> index_;  // by a hash of the look
};

// A page: its size and its items, kept compactly in one block of bytes, one
// after the other. An item takes its look's number and its text (with their
// lengths in front, see lengthcode.h); the top of the band it stands in
// (8 bytes) is written once before the first item of the band.
class PreparedPage {
 public:
  QSizeF size{210, 297};  // mm, as oriented

  int Count() const { return count_; }
  // Item i (from 0), and all of them in order: copies.
  PreparedText Item(int i) const;
  std::vector<PreparedText> Items() const;
  std::string_view Text(int i) const;
  // Appends an item.
  void Add(const PreparedText& item);
  // Appends an item of look `look` (of the table this page was made with),
  // in a band whose top is `top` (mm).
  void Add(uint32_t look, double top, std::string_view text);
  // Inserts `text` into the text of item i at `offset`.
  void InsertText(int i, size_t offset, std::string_view text);
  // Room for `bytes` bytes of items, and the room given back that they don't
  // use.
  void Reserve(size_t bytes) { bytes_.reserve(bytes); }
  void ShrinkToFit() { bytes_.shrink_to_fit(); }
  size_t ByteSize() const { return bytes_.size(); }

  const std::shared_ptr<LookTable>& Looks() const { return looks_; }
  void SetLooks(std::shared_ptr<LookTable> looks) { looks_ = std::move(looks); }

  // Calls item(look, top, text) with each item in order: the number of its
  // look in Looks(), the top of its band, its text.
  template <class F>
  void ForEach(F&& item) const;

  bool operator==(const PreparedPage& other) const;

 private:
  static constexpr uint64_t kTop = 0;  // a band's top follows; a look's number n is written as n + 1
  // Reads the items in order, calling item(look, top, lengthAt, text), where
  // `lengthAt` is where the item's length is written; stops when it returns
  // false.
  template <class F>
  void Walk(F&& item) const;
  std::shared_ptr<LookTable> looks_;
  std::string bytes_;
  int count_ = 0;
  double lastTop_ = std::numeric_limits<double>::quiet_NaN();
};

class TfrPreparedReport {
 public:
  std::string title;
  std::vector<PreparedPage> pages;

  int PageCount() const { return static_cast<int>(pages.size()); }
  void Clear() {
    title.clear();
    pages.clear();
    looks_.reset();
  }
  // Appends a page of this size whose items share the report's looks.
  PreparedPage& NewPage(QSizeF size);
  // The report's looks, shared by the pages it made.
  LookTable& Looks();

  // The file form (a binary format of this engine), and back. Parse raises
  // EPreparedFormatError for anything that is not such a file.
  QByteArray Serialize() const;
  static TfrPreparedReport Parse(const QByteArray& bytes);

  // Writes the file whole, or leaves the former one untouched; raises the
  // platform's file errors.
  void SaveToFile(const std::string& nativePath) const;
  // Raises EFOpenError or EPreparedFormatError.
  static TfrPreparedReport LoadFromFile(const std::string& nativePath);

 private:
  std::shared_ptr<LookTable> looks_;
};

class EPreparedFormatError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

template <class F>
void PreparedPage::Walk(F&& item) const {
  const char* p = bytes_.data();
  const char* const end = p + bytes_.size();
  double top = 0;
  while (p < end) {
    const uint64_t tag = vcl::lengthcode::Get(p);
    if (tag == kTop) {
      std::memcpy(&top, p, sizeof top);
      p += sizeof top;
      continue;
    }
    const char* const lengthAt = p;
    const auto n = static_cast<size_t>(vcl::lengthcode::Get(p));
    if (!item(static_cast<uint32_t>(tag - 1), top, lengthAt, std::string_view(p, n))) return;
    p += n;
  }
}

template <class F>
void PreparedPage::ForEach(F&& item) const {
  Walk([&](uint32_t look, double top, const char*, std::string_view text) {
    item(look, top, text);
    return true;
  });
}

// Paints a page with its top-left corner at the painter's origin, at
// `pxPerMm` device pixels per millimetre. `highlight` marks one item (the
// hit of a search), -1 none.
void RenderPage(QPainter& painter, const PreparedPage& page, double pxPerMm, int highlight = -1);

// The same for many pages on one painter: each look's font is made once.
class PageRenderer {
 public:
  PageRenderer(QPainter& painter, double pxPerMm);
  ~PageRenderer();
  PageRenderer(const PageRenderer&) = delete;
  PageRenderer& operator=(const PageRenderer&) = delete;
  void Render(const PreparedPage& page, int highlight = -1);

 private:
  struct Built;
  Built& Get(const LookTable& table, uint32_t look);
  QPainter& painter_;
  double scale_, fontScale_;
  const LookTable* table_ = nullptr;
  std::vector<std::unique_ptr<Built>> built_;  // per look of table_, once made
  std::vector<QFont> fonts_;                   // the fonts made, each once
};

// The paper of a page, with no margins.
QPageLayout PageLayoutOf(const PreparedPage& page);

// What a print asks for: the pages `from` to `to` (counted from 1, cut to
// the report's pages), first to last or last to first, `copies` times;
// collated copies are whole runs of the pages one after the other, copies
// not collated repeat each page before the next.
struct PrintOptions {
  int from = 1;
  int to = std::numeric_limits<int>::max();
  int copies = 1;
  bool collate = true;
  bool reverse = false;
};

// Calls `sheet` with each page (counted from 0) in the order it goes to
// paper.
void ForEachPrintedPage(int pageCount, const PrintOptions& options, const std::function<void(int)>& sheet);
// The same order as a list.
std::vector<int> PrintSequence(int pageCount, const PrintOptions& options);

// Told before each sheet goes to paper: the sheet (from 1) and the number of
// sheets of the print; false stops the print there.
using PrintStep = std::function<bool(int sheet, int sheetCount)>;

// Prints on a printer or a PDF writer, each page on paper of its own size,
// telling `step` (if any) before each sheet. When `step` stops it, or the
// device fails, a printer's job is aborted and the PDF file of a printer that
// prints to one is removed: no part of a print is left to pass for the
// whole. False when `step` stopped it. Raises rtl::Exception when the device
// can't be painted on.
bool PaintPages(QPagedPaintDevice& device, const TfrPreparedReport& report, const PrintOptions& options,
                const PrintStep& step = {});
// Pages `from` to `to` (counted from 1), `copies` collated copies.
void PaintPages(QPagedPaintDevice& device, const TfrPreparedReport& report, int from, int to, int copies = 1);

// Where a text is found: page and item, counted from 0.
struct Hit {
  int page = 0;
  int item = 0;
  bool operator==(const Hit&) const = default;
};
// Every item whose text holds `text`, capitals ignored, in page order.
std::vector<Hit> FindAll(const TfrPreparedReport& report, const QString& text);

}  // namespace fr
