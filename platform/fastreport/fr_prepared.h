// Prepared reports: the finished pages, each a list of placed texts, as the
// preview shows them, the printer prints them and a file keeps them.
#pragma once

#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/fastreport/fr_template.h"
#include "platform/rtl/sysutils.h"

class QPainter;
class QPagedPaintDevice;

namespace fr {

struct PreparedText {
  QRectF rect;       // mm, from the paper's top-left corner
  std::string text;  // Windows-1252, as printed
  TextStyle style;

  bool operator==(const PreparedText&) const = default;
};

struct PreparedPage {
  QSizeF size{210, 297};  // mm, as oriented
  std::vector<PreparedText> items;

  bool operator==(const PreparedPage&) const = default;
};

class TfrPreparedReport {
 public:
  std::string title;
  std::vector<PreparedPage> pages;

  int PageCount() const { return static_cast<int>(pages.size()); }
  void Clear() {
    title.clear();
    pages.clear();
  }

  // The file form (a binary format of this engine), and back. Parse raises
  // EPreparedFormatError for anything that is not such a file.
  QByteArray Serialize() const;
  static TfrPreparedReport Parse(const QByteArray& bytes);

  // Writes the file whole, or leaves the former one untouched; raises the
  // platform's file errors.
  void SaveToFile(const std::string& nativePath) const;
  // Raises EFOpenError or EPreparedFormatError.
  static TfrPreparedReport LoadFromFile(const std::string& nativePath);
};

class EPreparedFormatError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

// Paints a page with its top-left corner at the painter's origin, at
// `pxPerMm` device pixels per millimetre. `highlight` marks one item (the
// hit of a search), -1 none.
void RenderPage(QPainter& painter, const PreparedPage& page, double pxPerMm, int highlight = -1);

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
