/*
 * Stores a prepared report's pages compactly, writes and reads them as a versioned binary file,
 * and paints them on screen or to a printer. Each item of a page is kept in the page's byte stream
 * as an index into a LookTable (style, x, size), plus its top and its text. Pages made by NewPage
 * share the report's table, so a style repeated across pages is stored once. Serialize and Parse
 * go through the expanded PreparedText items, so the file holds every item in full and Parse
 * interns the looks again. PageRenderer caches what each look needs for painting and batches frame
 * lines, and PaintPages sends the pages to the device in print order and drops the job on cancel
 * or error.
 */
#include "platform/fastreport/fr_prepared.h"

#include <QDataStream>
#include <QFile>
#include <QFont>
#include <QHash>
#include <QLineF>
#include <QIODevice>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/rtl/ansi.h"
#include "platform/vcl/classes.h"

namespace fr {
namespace {

// The file starts with this mark, then the format's version.
const char kMagic[] = "Rapport-pr\xE9" "par\xE9\r\n\x1A";
// Parse accepts only this value, so any change to the fields that Serialize writes and Parse reads
// needs a new number.
constexpr quint32 kVersion = 1;

// Bits of each item's single flags byte in the file; the values are part of the format, so
// Serialize and Parse must agree on them.
enum StyleFlags : quint8 { fBold = 1, fItalic = 2, fUnderline = 4, fWrap = 8, fFill = 16 };

// Copies exactly size bytes, embedded zeros included, so a text goes into the file unchanged, with
// no encoding step.
QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

// Every format error of Parse ends here, as EPreparedFormatError with the reason given in
// parentheses.
[[noreturn]] void Bad(const char* what) {
  throw EPreparedFormatError(std::string("ce n'est pas un rapport pr\xE9par\xE9 lisible (") + what + ")");
}

// False for NaN and infinities as well as for out-of-range values. For example, Finite(0.5, 1,
// 10000) is false, so a page 0.5 wide is refused.
bool Finite(double d, double min, double max) { return std::isfinite(d) && d >= min && d <= max; }

// Intern uses this value only to find candidates, so two looks that share a hash are still
// compared in full.
size_t HashOf(const ItemLook& l) {
  const TextStyle& st = l.style;
  size_t h = qHash(st.fontFamily);
  const auto mix = [&h](size_t v) { h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2); };
  for (const double d : {st.fontSize, st.frameWidth, l.x, l.dy, l.width, l.height}) mix(std::hash<double>{}(d));
  // Packs the five flag bits, align from bit 5, valign from bit 7 and frame from bit 9 into one
  // value; align and valign fit in two bits because Parse refuses any value above 2.
  mix((st.bold ? 1u : 0u) | (st.italic ? 2u : 0u) | (st.underline ? 4u : 0u) | (st.wrap ? 8u : 0u) |
      (st.hasFill ? 16u : 0u) | static_cast<unsigned>(st.align) << 5 | static_cast<unsigned>(st.valign) << 7 |
      st.frame << 9);
  mix(st.color);
  mix(st.fill);
  return h;
}

}  // namespace

// Returns the index of an equal look already in the table, or else appends the look and returns
// its new index. The multimap maps a hash to every index that has it, so looks that collide each
// keep their own entry. New looks get 0, 1, 2 and so on, in the order they first appear.
uint32_t LookTable::Intern(const ItemLook& look) {
  const size_t h = HashOf(look);
  const auto [from, to] = index_.equal_range(h);
  for (auto it = from; it != to; ++it)
    if (looks_[it->second] == look) return it->second;
  // A full table is reported as std::bad_alloc, like any other failure to grow.
  if (looks_.size() >= UINT32_MAX - 1) throw std::bad_alloc();
  const auto n = static_cast<uint32_t>(looks_.size());
  looks_.push_back(look);
  index_.emplace(h, n);
  return n;
}

// Appends one item: an optional kTop code followed by the raw double top, then look + 1 and the
// text length as length codes, then the text. The top is written only when it differs from the
// previous item's. For example, three items at top 10 and then one at 12 write the top twice.
void PreparedPage::Add(uint32_t look, double top, std::string_view text) {
  char head[2 * vcl::lengthcode::kMaxSize + 1 + sizeof top];
  char* at = head;
  // Written as a negated == so that a NaN top, which equals nothing, is always written out.
  if (!(top == lastTop_)) {
    at = vcl::lengthcode::Put(at, kTop);
    std::memcpy(at, &top, sizeof top);
    at += sizeof top;
  }
  at = vcl::lengthcode::Put(at, uint64_t{look} + 1);
  at = vcl::lengthcode::Put(at, text.size());
  // The head is added with one append and the text with a second.
  bytes_.append(head, static_cast<size_t>(at - head));
  bytes_.append(text);
  lastTop_ = top;
  ++count_;
}

// Interns the item's style, x, width and height with dy fixed at 0, and stores y as the top, so
// items that differ only in their y share one look. The table is created here when the page has
// none.
void PreparedPage::Add(const PreparedText& item) {
  if (!looks_) looks_ = std::make_shared<LookTable>();
  const ItemLook look{item.style, item.rect.x(), 0, item.rect.width(), item.rect.height()};
  Add(looks_->Intern(look), item.rect.y(), item.text);
}

// Decodes the items in order until the i-th one, so the cost grows with i; Walk stops when the
// callback returns false. An i out of range gives a default PreparedText.
PreparedText PreparedPage::Item(int i) const {
  PreparedText out;
  int k = 0;
  Walk([&](uint32_t look, double top, const char*, std::string_view text) {
    if (k++ != i) return true;
    const ItemLook& l = (*looks_)[look];
    out.rect = QRectF(l.x, top + l.dy, l.width, l.height);
    out.text = std::string(text);
    out.style = l.style;
    return false;
  });
  return out;
}

// Rebuilds each item's rectangle from its look and its top, with top + dy as y; Serialize and
// operator== both work on this expanded list.
std::vector<PreparedText> PreparedPage::Items() const {
  std::vector<PreparedText> out;
  out.reserve(static_cast<size_t>(count_));
  ForEach([&](uint32_t look, double top, std::string_view text) {
    const ItemLook& l = (*looks_)[look];
    out.push_back(PreparedText{QRectF(l.x, top + l.dy, l.width, l.height), std::string(text), l.style});
  });
  return out;
}

// The view points into the page's bytes, so it holds only until the page changes, for example
// through Add or InsertText. An i out of range gives an empty view.
std::string_view PreparedPage::Text(int i) const {
  std::string_view out;
  int k = 0;
  Walk([&](uint32_t, double, const char*, std::string_view text) {
    if (k++ != i) return true;
    out = text;
    return false;
  });
  return out;
}

// Inserts text into item i at offset; an offset past the end is clamped to the item's length, and
// an i past the last item changes nothing. The at that Walk passes is where the item's length code
// starts, so the block is rewritten from that point.
void PreparedPage::InsertText(int i, size_t offset, std::string_view text) {
  const char* lengthAt = nullptr;  // of item i, once found
  std::string_view item;
  int k = 0;
  Walk([&](uint32_t, double, const char* at, std::string_view t) {
    if (k++ != i) return true;
    lengthAt = at;
    item = t;
    return false;
  });
  if (!lengthAt) return;
  // The item's length and text are written anew, into a block of the exact
  // new size (a page keeps no spare room).
  const char* const base = bytes_.data();
  const char* const p = item.data();
  const size_t n = item.size();
  // For example, an item "ABC" with offset 10 and text "D" becomes "ABCD", and its length code
  // becomes 4.
  const size_t at = std::min(offset, n);
  char head[vcl::lengthcode::kMaxSize];
  // The new length may need a longer code than the old one, which is why the whole block is
  // rebuilt instead of patched in place.
  const size_t headSize = static_cast<size_t>(vcl::lengthcode::Put(head, n + text.size()) - head);
  std::string fresh;
  // The old size, minus the old length code, plus the new code and the inserted text: exactly the
  // final size.
  fresh.reserve(bytes_.size() - static_cast<size_t>(p - lengthAt) + headSize + text.size());
  fresh.append(base, static_cast<size_t>(lengthAt - base));
  fresh.append(head, headSize);
  fresh.append(p, at);
  fresh.append(text);
  fresh.append(p + at, static_cast<size_t>(base + bytes_.size() - (p + at)));
  // Views returned earlier by Text, and item, lengthAt and base, all pointed into the old block
  // and are no longer valid after this line.
  bytes_ = std::move(fresh);
}

// Pages with the same table and the same bytes are equal at once. Otherwise their expanded items
// are compared, so pages built on different look tables can still compare equal.
bool PreparedPage::operator==(const PreparedPage& other) const {
  if (size != other.size || count_ != other.count_) return false;
  if (looks_ == other.looks_ && bytes_ == other.bytes_) return true;
  return Items() == other.Items();
}

// The report's table is made first so that the new page gets it through SetLooks rather than
// making one of its own.
PreparedPage& TfrPreparedReport::NewPage(QSizeF size) {
  Looks();
  PreparedPage& page = pages.emplace_back();
  page.size = size;
  page.SetLooks(looks_);
  return page;
}

// Made on first use; there is one table per report, and NewPage hands it to each page.
LookTable& TfrPreparedReport::Looks() {
  if (!looks_) looks_ = std::make_shared<LookTable>();
  return *looks_;
}


// Describes the paper in millimetres with no margins: the smaller side by the larger, turned to
// landscape when the page is wider than tall. For example, a 297 x 210 page becomes 210 x 297 in
// landscape. FuzzyMatch lets a size close to a standard one be taken as that standard size.
QPageLayout PageLayoutOf(const PreparedPage& page) {
  QSizeF size = page.size;
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  if (size.width() > size.height()) {
    size.transpose();
    orientation = QPageLayout::Landscape;
  }
  return QPageLayout(QPageSize(size, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch), orientation,
                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Writes the mark, the version, the title and the page count, then each page's width, height and
// item count, then each item's box, text, font, size, flags, colours, alignments, frame sides and
// frame width. Parse must read the same fields in the same order. The stream version is pinned, so
// the encoding does not depend on the Qt version in use.
QByteArray TfrPreparedReport::Serialize() const {
  QByteArray out;
  QDataStream s(&out, QIODevice::WriteOnly);
  s.setVersion(QDataStream::Qt_6_0);
  // Written raw, without the length prefix that << adds to a byte array, so the file starts with
  // the mark itself and Parse can check it as a prefix.
  s.writeRawData(kMagic, static_cast<int>(sizeof kMagic - 1));
  s << kVersion << Bytes(title) << static_cast<quint32>(pages.size());
  for (const PreparedPage& p : pages) {
    s << p.size.width() << p.size.height() << static_cast<quint32>(p.Count());
    for (const PreparedText& t : p.Items()) {
      const TextStyle& st = t.style;
      const quint8 flags = static_cast<quint8>((st.bold ? fBold : 0) | (st.italic ? fItalic : 0) |
                                               (st.underline ? fUnderline : 0) | (st.wrap ? fWrap : 0) |
                                               (st.hasFill ? fFill : 0));
      s << t.rect.x() << t.rect.y() << t.rect.width() << t.rect.height() << Bytes(t.text) << st.fontFamily
        << st.fontSize << flags << static_cast<quint32>(st.color) << static_cast<quint32>(st.fill)
        << static_cast<quint8>(st.align) << static_cast<quint8>(st.valign) << static_cast<quint8>(st.frame)
        << st.frameWidth;
    }
  }
  return out;
}

// Checks the mark before anything else, then reads field by field. A failed read stops both loops,
// and the status check after them reports it as a truncated file. Every number is bounded and
// every enum is checked before use.
TfrPreparedReport TfrPreparedReport::Parse(const QByteArray& bytes) {
  const qsizetype magicLen = static_cast<qsizetype>(sizeof kMagic - 1);
  if (bytes.size() < magicLen || bytes.left(magicLen) != QByteArray(kMagic, magicLen)) Bad("marque absente");
  QDataStream s(bytes);
  s.setVersion(QDataStream::Qt_6_0);
  s.skipRawData(static_cast<int>(magicLen));
  quint32 version = 0;
  s >> version;
  if (s.status() != QDataStream::Ok) Bad("fichier tronqu\xE9");
  if (version != kVersion) Bad("version du format inconnue");
  TfrPreparedReport r;
  QByteArray title;
  quint32 pageCount = 0;
  s >> title >> pageCount;
  r.title = title.toStdString();
  // Testing the status here stops the loop at the first short read, even when the page count read
  // from the file is huge.
  for (quint32 i = 0; i < pageCount && s.status() == QDataStream::Ok; ++i) {
    double w = 0, h = 0;
    quint32 itemCount = 0;
    s >> w >> h >> itemCount;
    if (s.status() != QDataStream::Ok) break;
    // Sizes are in millimetres, as PageLayoutOf reads them, and each must lie between 1 and 10000.
    if (!Finite(w, 1, 10000) || !Finite(h, 1, 10000)) Bad("taille de page incorrecte");
    PreparedPage& p = r.NewPage(QSizeF(w, h));
    for (quint32 j = 0; j < itemCount && s.status() == QDataStream::Ok; ++j) {
      PreparedText t;
      TextStyle& st = t.style;
      double x = 0, y = 0, tw = 0, th = 0;
      QByteArray text;
      quint8 flags = 0, align = 0, valign = 0, frame = 0;
      quint32 color = 0, fill = 0;
      s >> x >> y >> tw >> th >> text >> st.fontFamily >> st.fontSize >> flags >> color >> fill >> align >> valign >>
          frame >> st.frameWidth;
      if (s.status() != QDataStream::Ok) break;
      // Limits of 2 for align and valign match the three cases of HAlign and VAlign; a limit of 15
      // keeps frame to four bits.
      if (!Finite(x, -10000, 10000) || !Finite(y, -10000, 10000) || !Finite(tw, 0, 10000) || !Finite(th, 0, 10000) ||
          !Finite(st.fontSize, 0.1, 1000) || !Finite(st.frameWidth, 0, 100) || align > 2 || valign > 2 || frame > 15)
        Bad("objet incorrect");
      t.rect = QRectF(x, y, tw, th);
      t.text = text.toStdString();
      st.bold = flags & fBold;
      st.italic = flags & fItalic;
      st.underline = flags & fUnderline;
      st.wrap = flags & fWrap;
      st.hasFill = flags & fFill;
      st.color = color;
      st.fill = fill;
      st.align = static_cast<HAlign>(align);
      st.valign = static_cast<VAlign>(valign);
      st.frame = frame;
      // Goes through Add, so the looks are interned again into the report's table.
      p.Add(t);
    }
    p.ShrinkToFit();
  }
  if (s.status() != QDataStream::Ok) Bad("fichier tronqu\xE9");
  // A file with bytes after its last page is refused rather than partly read.
  if (!s.atEnd()) Bad("donn\xE9" "es en trop");
  return r;
}

// The whole file is built in memory first and then handed to WriteFileAtomic in one call.
void TfrPreparedReport::SaveToFile(const std::string& nativePath) const {
  const QByteArray bytes = Serialize();
  vcl::WriteFileAtomic(nativePath, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

// Format errors come from Parse as EPreparedFormatError.
TfrPreparedReport TfrPreparedReport::LoadFromFile(const std::string& nativePath) {
  const std::string bytes = vcl::ReadWholeFile(nativePath);
  return Parse(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// What a look needs to be painted, made once per painter.
struct PageRenderer::Built {
  QFont font;
  // An index into fonts_, the same for looks whose QFont compares equal, so Render can skip
  // setFont between them.
  int fontId = 0;  // the same for looks of the same font
  QColor color;
  // The alignment and word-wrap flags that drawText takes.
  int flags = 0;
};

namespace {

// Frame lines of one width, as few as paint the same: the sides that
// neighbouring boxes share are drawn once, and lines that continue each
// other along the same row or column become one line (their square caps
// covering what the parts covered).
void JoinLines(std::vector<QLineF>& lines) {
  struct Run {
    double at, from, to;
    // Sorting by position and then by start puts lines that could be joined next to each other.
    bool operator<(const Run& o) const { return at != o.at ? at < o.at : from < o.from; }
  };
  std::vector<Run> rows, columns;
  std::vector<QLineF> other;
  for (const QLineF& l : lines) {
    if (l.y1() == l.y2())
      rows.push_back({l.y1(), std::min(l.x1(), l.x2()), std::max(l.x1(), l.x2())});
    else if (l.x1() == l.x2())
      columns.push_back({l.x1(), std::min(l.y1(), l.y2()), std::max(l.y1(), l.y2())});
    else
      other.push_back(l);
  }
  // Edges computed from different boxes may differ in their last bits.
  constexpr double kSame = 1e-6;
  const auto join = [](std::vector<Run>& runs) {
    std::sort(runs.begin(), runs.end());
    size_t n = 0;
    for (const Run& r : runs) {
      // A run joins the previous one when it lies on the same row or column within kSame and
      // starts no later than the previous one ends. For example, on y 5, runs from 0 to 10 and
      // from 10 to 25 become 0 to 25, while runs from 0 to 10 and from 12 to 20 stay two.
      // Duplicate shared sides merge the same way.
      if (n > 0 && r.at - runs[n - 1].at <= kSame && r.from <= runs[n - 1].to + kSame) {
        runs[n - 1].to = std::max(runs[n - 1].to, r.to);
      } else {
        // Compacts the runs in place; n counts the runs kept so far.
        runs[n++] = r;
      }
    }
    runs.resize(n);
  };
  join(rows);
  join(columns);
  // Slanted lines stay as they are, followed by the joined rows and columns.
  lines = std::move(other);
  for (const Run& r : rows) lines.emplace_back(r.from, r.at, r.to, r.at);
  for (const Run& r : columns) lines.emplace_back(r.at, r.from, r.at, r.to);
}

}  // namespace

// The scale is pixels per millimetre, and fontScale_ turns points into the point size that gives
// the right height on this device. For example, 4 px/mm at 96 dpi gives 25.4 * 4 / 96, about
// 1.058, so a 10 pt font is set to about 10.58. A missing device or a dpi that is not positive
// counts as 96.
PageRenderer::PageRenderer(QPainter& painter, double pxPerMm) : painter_(painter), scale_(pxPerMm) {
  // A font of n points is n/72 inch high whatever the device.
  const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
  fontScale_ = 25.4 * scale_ / (dpi > 0 ? dpi : 96);
}

PageRenderer::~PageRenderer() = default;

namespace {
// The space between an item's box and its text.
constexpr double kPadX = 1.2, kPadY = 0.3;
}  // namespace

// Builds each look's font, colour and flags once, on the first text that needs them. A page from
// another look table drops every cached entry and the font list, because the same indices name
// other looks there.
PageRenderer::Built& PageRenderer::Get(const LookTable& table, uint32_t look) {
  if (table_ != &table) {
    built_.clear();
    fonts_.clear();
    table_ = &table;
  }
  // Grows to the table's size at once; a look added to the table later fails this size check and
  // triggers another resize.
  if (built_.size() <= look) built_.resize(table.Size());
  std::unique_ptr<Built>& b = built_[look];
  if (b) return *b;
  b = std::make_unique<Built>();
  const ItemLook& l = table[look];
  const TextStyle& st = l.style;
  b->font = QFont(st.fontFamily);
  b->font.setPointSizeF(st.fontSize * fontScale_);
  b->font.setBold(st.bold);
  b->font.setItalic(st.italic);
  b->font.setUnderline(st.underline);
  // fonts_ collects distinct fonts, and a look whose font equals an earlier one takes that font's
  // index as its fontId.
  const auto same = std::find(fonts_.begin(), fonts_.end(), b->font);
  b->fontId = static_cast<int>(same - fonts_.begin());
  if (same == fonts_.end()) fonts_.push_back(b->font);
  b->color = QColor::fromRgba(st.color);
  int flags = st.wrap ? Qt::TextWordWrap : 0;
  switch (st.align) {
    case HAlign::Left: flags |= Qt::AlignLeft; break;
    case HAlign::Center: flags |= Qt::AlignHCenter; break;
    case HAlign::Right: flags |= Qt::AlignRight; break;
  }
  switch (st.valign) {
    case VAlign::Top: flags |= Qt::AlignTop; break;
    case VAlign::Middle: flags |= Qt::AlignVCenter; break;
    case VAlign::Bottom: flags |= Qt::AlignBottom; break;
  }
  b->flags = flags;
  return *b;
}

// Paints the page white, then each item in stream order: its fill, the highlight when it is item
// highlight, its text, and its frame sides. A batch of lines is flushed before any fill or
// highlight, so things overlap just as if each frame had been drawn with its own item.
void PageRenderer::Render(const PreparedPage& page, int highlight) {
  QPainter& p = painter_;
  const double s = scale_;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.fillRect(QRectF(0, 0, page.size.width() * s, page.size.height() * s), Qt::white);
  const double padX = kPadX * s;
  const double padY = kPadY * s;
  // Frame lines of one width, drawn together: before a fill that could
  // cover them, and at the end of the page.
  std::vector<QLineF> lines;
  double lineWidth = -1;
  std::optional<QRgb> textPen;  // the colour of the pen, when it is a text's
  // Starting at -1 makes the first text set its font.
  int textFont = -1;
  const auto drawLines = [&] {
    if (lines.empty()) return;
    JoinLines(lines);
    QPen pen(Qt::black, lineWidth * s);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    p.drawLines(lines.data(), static_cast<int>(lines.size()));
    lines.clear();
    // drawLines left a black line pen on the painter, so the next text must set its colour again.
    textPen.reset();
  };
  const LookTable* table = page.Looks().get();
  int index = 0;
  page.ForEach([&](uint32_t look, double top, std::string_view text) {
    const ItemLook& l = (*table)[look];
    const TextStyle& st = l.style;
    const QRectF r(l.x * s, (top + l.dy) * s, l.width * s, l.height * s);
    // index counts every item, with or without text; a highlight below 0 or past the last item
    // marks nothing.
    const bool marked = index++ == highlight;
    if (st.hasFill || marked) drawLines();
    if (st.hasFill) p.fillRect(r, QColor::fromRgba(st.fill));
    if (marked) p.fillRect(r, QColor(255, 214, 0, 170));
    if (!text.empty()) {
      Built& b = Get(*table, look);
      if (textFont != b.fontId) {
        p.setFont(b.font);
        textFont = b.fontId;
      }
      // An empty optional equals no colour, so the first text always sets its pen.
      if (textPen != st.color) {
        p.setPen(b.color);
        textPen = st.color;
      }
      // Only a text that runs out of the room inside its box is clipped, to
      // that room: drawText itself clips it then, and only then.
      p.drawText(r.adjusted(padX, padY, -padX, -padY), b.flags, rtl::FromAnsi(text));
    }
    if (st.frame) {
      // A new width ends the batch, because one QPen draws all the lines of a batch at a single
      // width.
      if (st.frameWidth != lineWidth) drawLines();
      lineWidth = st.frameWidth;
      if (st.frame & frLeft) lines.emplace_back(r.topLeft(), r.bottomLeft());
      if (st.frame & frTop) lines.emplace_back(r.topLeft(), r.topRight());
      if (st.frame & frRight) lines.emplace_back(r.topRight(), r.bottomRight());
      if (st.frame & frBottom) lines.emplace_back(r.bottomLeft(), r.bottomRight());
    }
  });
  // Draws the batch left over after the last item.
  drawLines();
  p.restore();
}

void RenderPage(QPainter& p, const PreparedPage& page, double s, int highlight) {
  PageRenderer(p, s).Render(page, highlight);
}

namespace {

// Calls `sheet` with each page in the order it goes to paper, until it
// answers false; false then.
bool ForEachSheet(int pageCount, const PrintOptions& o, const std::function<bool(int)>& sheet) {
  // Clamps the range to 1..pageCount, while sheet receives page indexes counted from 0. An empty
  // range or fewer than one copy prints nothing and counts as finished.
  const int from = std::max(o.from, 1);
  const int to = std::min(o.to, pageCount);
  if (from > to || o.copies < 1) return true;
  const int n = to - from + 1;
  // For example, pages 2 to 4 in reverse give indexes 3, 2, 1, which are pages 4, 3, 2.
  auto page = [&](int k) { return o.reverse ? to - 1 - k : from - 1 + k; };
  // Collated prints the whole range once per copy (1 2 3 1 2 3); otherwise each page prints all
  // its copies in a row (1 1 2 2 3 3). With one copy the two orders are the same.
  if (o.collate || o.copies == 1) {
    for (int c = 0; c < o.copies; ++c)
      for (int k = 0; k < n; ++k)
        if (!sheet(page(k))) return false;
  } else {
    for (int k = 0; k < n; ++k)
      for (int c = 0; c < o.copies; ++c)
        if (!sheet(page(k))) return false;
  }
  return true;
}

}  // namespace

void ForEachPrintedPage(int pageCount, const PrintOptions& o, const std::function<void(int)>& sheet) {
  ForEachSheet(pageCount, o, [&](int page) {
    sheet(page);
    return true;
  });
}

// The page indexes, counted from 0, in the order PaintPages sends them to paper.
std::vector<int> PrintSequence(int pageCount, const PrintOptions& options) {
  std::vector<int> out;
  ForEachPrintedPage(pageCount, options, [&](int page) { out.push_back(page); });
  return out;
}

// A first pass counts the sheets and finds the first page, whose paper must be set before the
// painter begins. Returns false when step asks to stop, true otherwise, and throws when the device
// fails.
bool PaintPages(QPagedPaintDevice& device, const TfrPreparedReport& report, const PrintOptions& options,
                const PrintStep& step) {
  int firstPage = -1;
  int sheets = 0;
  ForEachPrintedPage(report.PageCount(), options, [&](int page) {
    if (firstPage < 0) firstPage = page;
    ++sheets;
  });
  // With nothing to print, no painter is begun, so no empty job or file is created.
  if (firstPage < 0) return true;
  device.setPageLayout(PageLayoutOf(report.pages[static_cast<size_t>(firstPage)]));
  auto* printer = dynamic_cast<QPrinter*>(&device);
  // The file name is kept so that drop can remove a PDF that was begun.
  const QString pdfFile =
      printer && printer->outputFormat() == QPrinter::PdfFormat ? printer->outputFileName() : QString();
  QPainter p;
  if (!p.begin(&device))
    throw rtl::Exception("Impossible d'imprimer : l'imprimante ou le fichier de sortie n'est pas disponible");
  // A print that doesn't finish: the printer drops the job where its engine
  // can, and the PDF file begun is removed.
  auto drop = [&] {
    if (printer) printer->abort();
    if (p.isActive()) p.end();
    if (!pdfFile.isEmpty()) QFile::remove(pdfFile);
  };
  int sheet = 0;
  bool finished = false;
  // The device's pixels per millimetre.
  PageRenderer renderer(p, device.logicalDpiX() / 25.4);
  QSizeF lastSize = report.pages[static_cast<size_t>(firstPage)].size;
  try {
    finished = ForEachSheet(report.PageCount(), options, [&](int i) {
      ++sheet;
      // step sees sheet numbers from 1 and the total counted above; once it returns false, nothing
      // more is painted.
      if (step && !step(sheet, sheets)) return false;
      const PreparedPage& page = report.pages[static_cast<size_t>(i)];
      // The first sheet uses the layout set before begin; each later sheet needs newPage.
      if (sheet > 1) {
        // The paper is told anew only where it changes.
        if (page.size != lastSize) device.setPageLayout(PageLayoutOf(page));
        lastSize = page.size;
        if (!device.newPage()) throw rtl::Exception("Impossible d'imprimer : l'impression s'est interrompue");
      }
      renderer.Render(page);
      return true;
    });
  } catch (...) {
    // Any failure, whether from step, Render or newPage, drops the job and is rethrown unchanged.
    drop();
    throw;
  }
  if (!finished) {
    drop();
    return false;
  }
  // end can still fail while the output is being finished, and the job is dropped in that case
  // too.
  if (!p.end()) {
    drop();
    throw rtl::Exception("Impossible d'imprimer : l'impression s'est interrompue");
  }
  return true;
}

// Sets only the range and the copies; every other option keeps its default, no step is given, and
// the result is not returned.
void PaintPages(QPagedPaintDevice& device, const TfrPreparedReport& report, int from, int to, int copies) {
  PrintOptions o;
  o.from = from;
  o.to = to;
  o.copies = copies;
  PaintPages(device, report, o);
}

// Lists, as a page index and an item index counted from 0, every item whose text contains the
// search text, ignoring case, after its bytes are turned into a QString with FromAnsi. An empty
// search text finds nothing.
std::vector<Hit> FindAll(const TfrPreparedReport& report, const QString& text) {
  std::vector<Hit> hits;
  if (text.isEmpty()) return hits;
  for (int pg = 0; pg < report.PageCount(); ++pg) {
    int i = 0;
    report.pages[static_cast<size_t>(pg)].ForEach([&](uint32_t, double, std::string_view t) {
      if (rtl::FromAnsi(t).contains(text, Qt::CaseInsensitive)) hits.push_back({pg, i});
      // i counts every item, empty ones included, so it matches the highlight index that Render
      // takes.
      ++i;
    });
  }
  return hits;
}

}  // namespace fr
