// Prepared pages: items kept compactly read back as they were added, and
// painted as they were before they were kept so (frame lines joined, texts
// clipped only where they run out of their box).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <random>
#include <string>
#include <vector>

#include "platform/fastreport/fr_prepared.h"

namespace {

fr::PreparedText Text(double x, double y, double w, double h, std::string text, double size = 10) {
  fr::PreparedText t;
  t.rect = QRectF(x, y, w, h);
  t.text = std::move(text);
  t.style.fontSize = size;
  return t;
}

// Items added one by one or through the report's looks, texts grown where
// the report puts its number of pages: the page reads back what a plain
// list of items holds, whatever the lengths (their length is kept in front
// of their bytes, and grows a byte at 128).
TEST(PreparedPageStore, ReadsBackWhatWasAddedAndInserted) {
  fr::TfrPreparedReport report;
  fr::PreparedPage& page = report.NewPage(QSizeF(210, 297));
  std::vector<fr::PreparedText> want;
  const std::vector<std::string> texts{"", "0", "Rouen", std::string(127, 'a'), std::string(128, 'b'),
                                       std::string(300, 'c'), std::string("\0x;\r\n", 5), "\xE9t\xE9"};
  std::mt19937 gen(1104);
  fr::ItemLook look;
  look.x = 15;
  look.dy = 2.5;
  look.width = 78;
  look.height = 11;
  look.style.frame = fr::frAll;
  const uint32_t shared = report.Looks().Intern(look);
  for (int k = 0; k < 200; ++k) {
    const std::string& t = texts[gen() % texts.size()];
    const double top = 12 + 11 * static_cast<double>(gen() % 5);
    if (gen() % 2) {
      page.Add(shared, top, t);
      want.push_back(fr::PreparedText{QRectF(look.x, top + look.dy, look.width, look.height), t, look.style});
    } else {
      want.push_back(Text(gen() % 100, top, 40, 8, t, 8 + gen() % 3));
      page.Add(want.back());
    }
    if (gen() % 4 == 0) {
      const int i = static_cast<int>(gen() % want.size());
      const std::string more = texts[gen() % texts.size()];
      const size_t at = gen() % (want[static_cast<size_t>(i)].text.size() + 1);
      page.InsertText(i, at, more);
      want[static_cast<size_t>(i)].text.insert(at, more);
    }
  }
  ASSERT_EQ(page.Count(), static_cast<int>(want.size()));
  EXPECT_EQ(page.Items(), want);
  for (int i = 0; i < page.Count(); i += 7) {
    EXPECT_EQ(page.Item(i), want[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(page.Text(i), want[static_cast<size_t>(i)].text) << i;
  }
  // Looks are shared: the report holds one per distinct look.
  EXPECT_LE(report.Looks().Size(), 1u + 3 * 100);
  // And the file form gives the same page back.
  report.pages.front().ShrinkToFit();
  const fr::TfrPreparedReport back = fr::TfrPreparedReport::Parse(report.Serialize());
  ASSERT_EQ(back.PageCount(), 1);
  EXPECT_EQ(back.pages.front().Items(), want);
}

// Paints at 10 pixels a millimetre, where these boxes and lines fall on
// whole pixels: pictures painted in two ways can be compared pixel for
// pixel.
QImage Paint(const std::function<void(QPainter&)>& paint) {
  QImage image(600, 400, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  paint(p);
  return image;
}

// Frame lines joined and drawn together paint what each box's own lines
// painted: boxes side by side and one below the other, sides left out,
// widths that differ, a filled box that covers the lines before it.
TEST(PreparedPagePainting, FrameLinesPaintAsEachBoxsOwn) {
  fr::PreparedPage page;
  page.size = QSizeF(60, 40);
  const auto box = [&](double x, double y, double w, double h, unsigned frame, double width, bool fill = false) {
    fr::PreparedText t = Text(x, y, w, h, "");
    t.style.frame = frame;
    t.style.frameWidth = width;
    t.style.hasFill = fill;
    t.style.fill = qRgb(0x80, 0xC0, 0xFF);
    page.Add(t);
  };
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) box(2 + 15 * col, 2 + 6 * row, 15, 6, fr::frAll, 0.2);
  box(50, 2, 8, 6, fr::frTop | fr::frBottom, 0.4);
  box(50, 8, 8, 6, fr::frLeft, 0.4);
  box(2, 22, 20, 6, fr::frBottom, 0.2);
  box(22, 22, 20, 6, fr::frBottom, 0.2);
  box(10, 25, 20, 6, 0, 0.2, true);  // covers some of the lines above
  box(2, 32, 20, 6, fr::frRight, 0.6);

  const QImage joined = Paint([&](QPainter& p) { fr::RenderPage(p, page, 10); });
  const QImage own = Paint([&](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 0, 600, 400), Qt::white);
    for (const fr::PreparedText& t : page.Items()) {
      const QRectF r(t.rect.x() * 10, t.rect.y() * 10, t.rect.width() * 10, t.rect.height() * 10);
      if (t.style.hasFill) p.fillRect(r, QColor::fromRgba(t.style.fill));
      QPen pen(Qt::black, t.style.frameWidth * 10);
      pen.setCapStyle(Qt::SquareCap);
      p.setPen(pen);
      if (t.style.frame & fr::frLeft) p.drawLine(r.topLeft(), r.bottomLeft());
      if (t.style.frame & fr::frTop) p.drawLine(r.topLeft(), r.topRight());
      if (t.style.frame & fr::frRight) p.drawLine(r.topRight(), r.bottomRight());
      if (t.style.frame & fr::frBottom) p.drawLine(r.bottomLeft(), r.bottomRight());
    }
  });
  EXPECT_EQ(joined, own);
}

// A text that runs out of its box is cut at the box's edge; one that fits
// shows whole.
TEST(PreparedPagePainting, OnlyATextThatRunsOutOfItsBoxIsCut) {
  struct Case {
    const char* name;
    std::string text;
    bool wrap;
  };
  const Case cases[] = {{"one long word", std::string(60, 'W'), true},
                        {"a line too long, not wrapped", "WWW WWW WWW WWW WWW WWW WWW WWW", false},
                        {"lines too many for the box", "WW WW WW WW WW WW WW WW WW WW WW WW", true},
                        {"a line break", "W\nW\nW\nW\nW\nW", true}};
  for (const Case& c : cases) {
    fr::PreparedPage page;
    page.size = QSizeF(60, 40);
    fr::PreparedText t = Text(5, 5, 20, 5, c.text, 12);
    t.style.wrap = c.wrap;
    page.Add(t);
    const QImage image = Paint([&](QPainter& p) { fr::RenderPage(p, page, 10); });
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        if (qGray(image.pixel(x, y)) > 160) continue;
        (QRect(50, 50, 200, 50).contains(x, y) ? inside : outside)++;
      }
    EXPECT_GT(inside, 0) << c.name;
    EXPECT_EQ(outside, 0) << c.name;
  }
}

}  // namespace
