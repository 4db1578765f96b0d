#include "platform/fastreport/fr_prepared.h"

#include <QDataStream>
#include <QFile>
#include <QFont>
#include <QIODevice>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "platform/rtl/ansi.h"
#include "platform/vcl/classes.h"

namespace fr {
namespace {

// The file starts with this mark, then the format's version.
const char kMagic[] = "Rapport-pr\xE9" "par\xE9\r\n\x1A";
constexpr quint32 kVersion = 1;

enum StyleFlags : quint8 { fBold = 1, fItalic = 2, fUnderline = 4, fWrap = 8, fFill = 16 };

QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

[[noreturn]] void Bad(const char* what) {
  throw EPreparedFormatError(std::string("ce n'est pas un rapport pr\xE9par\xE9 lisible (") + what + ")");
}

bool Finite(double d, double min, double max) { return std::isfinite(d) && d >= min && d <= max; }

}  // namespace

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

QByteArray TfrPreparedReport::Serialize() const {
  QByteArray out;
  QDataStream s(&out, QIODevice::WriteOnly);
  s.setVersion(QDataStream::Qt_6_0);
  s.writeRawData(kMagic, static_cast<int>(sizeof kMagic - 1));
  s << kVersion << Bytes(title) << static_cast<quint32>(pages.size());
  for (const PreparedPage& p : pages) {
    s << p.size.width() << p.size.height() << static_cast<quint32>(p.items.size());
    for (const PreparedText& t : p.items) {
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
  for (quint32 i = 0; i < pageCount && s.status() == QDataStream::Ok; ++i) {
    PreparedPage p;
    double w = 0, h = 0;
    quint32 itemCount = 0;
    s >> w >> h >> itemCount;
    if (s.status() != QDataStream::Ok) break;
    if (!Finite(w, 1, 10000) || !Finite(h, 1, 10000)) Bad("taille de page incorrecte");
    p.size = QSizeF(w, h);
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
      p.items.push_back(std::move(t));
    }
    r.pages.push_back(std::move(p));
  }
  if (s.status() != QDataStream::Ok) Bad("fichier tronqu\xE9");
  if (!s.atEnd()) Bad("donn\xE9" "es en trop");
  return r;
}

void TfrPreparedReport::SaveToFile(const std::string& nativePath) const {
  const QByteArray bytes = Serialize();
  vcl::WriteFileAtomic(nativePath, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

TfrPreparedReport TfrPreparedReport::LoadFromFile(const std::string& nativePath) {
  const std::string bytes = vcl::ReadWholeFile(nativePath);
  return Parse(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

void RenderPage(QPainter& p, const PreparedPage& page, double s, int highlight) {
  // A font of n points is n/72 inch high whatever the device.
  const int dpi = p.device() ? p.device()->logicalDpiY() : 96;
  const double fontScale = 25.4 * s / (dpi > 0 ? dpi : 96);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.fillRect(QRectF(0, 0, page.size.width() * s, page.size.height() * s), Qt::white);
  const double padX = 1.2 * s;
  const double padY = 0.3 * s;
  int index = 0;
  for (const PreparedText& t : page.items) {
    const TextStyle& st = t.style;
    const QRectF r(t.rect.x() * s, t.rect.y() * s, t.rect.width() * s, t.rect.height() * s);
    if (st.hasFill) p.fillRect(r, QColor::fromRgba(st.fill));
    if (index++ == highlight) p.fillRect(r, QColor(255, 214, 0, 170));
    if (!t.text.empty()) {
      QFont f(st.fontFamily);
      f.setPointSizeF(st.fontSize * fontScale);
      f.setBold(st.bold);
      f.setItalic(st.italic);
      f.setUnderline(st.underline);
      p.setFont(f);
      p.setPen(QColor::fromRgba(st.color));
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
      p.save();
      p.setClipRect(r, Qt::IntersectClip);
      p.drawText(r.adjusted(padX, padY, -padX, -padY), flags, rtl::FromAnsi(t.text));
      p.restore();
    }
    if (st.frame) {
      QPen pen(Qt::black, st.frameWidth * s);
      pen.setCapStyle(Qt::SquareCap);
      p.setPen(pen);
      if (st.frame & frLeft) p.drawLine(r.topLeft(), r.bottomLeft());
      if (st.frame & frTop) p.drawLine(r.topLeft(), r.topRight());
      if (st.frame & frRight) p.drawLine(r.topRight(), r.bottomRight());
      if (st.frame & frBottom) p.drawLine(r.bottomLeft(), r.bottomRight());
    }
  }
  p.restore();
}

namespace {

// Calls `sheet` with each page in the order it goes to paper, until it
// answers false; false then.
bool ForEachSheet(int pageCount, const PrintOptions& o, const std::function<bool(int)>& sheet) {
  const int from = std::max(o.from, 1);
  const int to = std::min(o.to, pageCount);
  if (from > to || o.copies < 1) return true;
  const int n = to - from + 1;
  auto page = [&](int k) { return o.reverse ? to - 1 - k : from - 1 + k; };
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

std::vector<int> PrintSequence(int pageCount, const PrintOptions& options) {
  std::vector<int> out;
  ForEachPrintedPage(pageCount, options, [&](int page) { out.push_back(page); });
  return out;
}

bool PaintPages(QPagedPaintDevice& device, const TfrPreparedReport& report, const PrintOptions& options,
                const PrintStep& step) {
  int firstPage = -1;
  int sheets = 0;
  ForEachPrintedPage(report.PageCount(), options, [&](int page) {
    if (firstPage < 0) firstPage = page;
    ++sheets;
  });
  if (firstPage < 0) return true;
  device.setPageLayout(PageLayoutOf(report.pages[static_cast<size_t>(firstPage)]));
  auto* printer = dynamic_cast<QPrinter*>(&device);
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
  try {
    finished = ForEachSheet(report.PageCount(), options, [&](int i) {
      ++sheet;
      if (step && !step(sheet, sheets)) return false;
      const PreparedPage& page = report.pages[static_cast<size_t>(i)];
      if (sheet > 1) {
        device.setPageLayout(PageLayoutOf(page));
        if (!device.newPage()) throw rtl::Exception("Impossible d'imprimer : l'impression s'est interrompue");
      }
      RenderPage(p, page, device.logicalDpiX() / 25.4);
      return true;
    });
  } catch (...) {
    drop();
    throw;
  }
  if (!finished) {
    drop();
    return false;
  }
  if (!p.end()) {
    drop();
    throw rtl::Exception("Impossible d'imprimer : l'impression s'est interrompue");
  }
  return true;
}

void PaintPages(QPagedPaintDevice& device, const TfrPreparedReport& report, int from, int to, int copies) {
  PrintOptions o;
  o.from = from;
  o.to = to;
  o.copies = copies;
  PaintPages(device, report, o);
}

std::vector<Hit> FindAll(const TfrPreparedReport& report, const QString& text) {
  std::vector<Hit> hits;
  if (text.isEmpty()) return hits;
  for (int pg = 0; pg < report.PageCount(); ++pg) {
    const auto& items = report.pages[static_cast<size_t>(pg)].items;
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
      if (rtl::FromAnsi(items[static_cast<size_t>(i)].text).contains(text, Qt::CaseInsensitive)) hits.push_back({pg, i});
  }
  return hits;
}

}  // namespace fr
