// The panel (its frame of border and bevels, its client-aligned children)
// and the paint box.
#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>
#include <QWidget>

#include "platform/vcl/extctrls.h"

namespace {

using vcl::TPanel;

struct FrameCase {
  bool single;
  TPanel::Bevel outer, inner;
  int bevelWidth;
  int frame;
};

TEST(Panel, FrameIsTheBorderPlusEachBevel) {
  // The frame is 2 for a single border plus bevelWidth for each bevel that is not bvNone: border,
  // raised and lowered at width 3 give 2+3+3 = 8; two bevels of 2 without border give 4; width 0
  // adds nothing.
  const FrameCase cases[] = {
      {false, TPanel::bvRaised, TPanel::bvNone, 1, 1},  {false, TPanel::bvNone, TPanel::bvNone, 5, 0},
      {true, TPanel::bvNone, TPanel::bvNone, 5, 2},     {true, TPanel::bvRaised, TPanel::bvLowered, 3, 8},
      {false, TPanel::bvLowered, TPanel::bvRaised, 2, 4}, {true, TPanel::bvRaised, TPanel::bvRaised, 0, 2},
  };
  for (const FrameCase& c : cases) {
    TPanel p;
    p.setBorderSingle(c.single);
    p.setBevelOuter(c.outer);
    p.setBevelInner(c.inner);
    p.setBevelWidth(c.bevelWidth);
    EXPECT_EQ(p.FrameWidth(), c.frame) << c.single << c.outer << c.inner << c.bevelWidth;
    // The frame is also set as equal contents margins on each side, which is what keeps children
    // inside it.
    EXPECT_EQ(p.contentsMargins(), QMargins(c.frame, c.frame, c.frame, c.frame));
  }
  TPanel p;
  // A negative width is clamped to 0.
  p.setBevelWidth(-4);
  EXPECT_EQ(p.bevelWidth(), 0);
}

TEST(Panel, ClientAlignedChildrenFillTheInsideOfTheFrame) {
  QWidget parent;
  parent.resize(200, 100);
  parent.setContentsMargins(1, 2, 3, 4);
  auto* panel = new TPanel(&parent);
  auto* client = new vcl::TPaintBox(panel);
  client->setAlignClient(true);
  auto* placed = new QWidget(panel);
  placed->setGeometry(5, 6, 7, 8);

  // The panel fills the parent's contents rectangle: at (1,2), 200-1-3 = 196 wide and 100-2-4 = 94
  // tall; the client child fills the panel inside its frame of 1 (194 by 92 at (1,1)), and the
  // child without client alignment keeps its geometry.
  panel->AlignToParentClient();
  EXPECT_EQ(panel->geometry(), QRect(1, 2, 196, 94));
  EXPECT_EQ(client->geometry(), QRect(1, 1, 194, 92));
  EXPECT_EQ(placed->geometry(), QRect(5, 6, 7, 8));

  // The child follows the frame, hidden or not, and the panel's size on
  // screen.
  panel->setBorderSingle(true);
  // The single border adds 2, so the frame is 3: 196-6 = 190 and 94-6 = 88.
  EXPECT_EQ(client->geometry(), QRect(3, 3, 190, 88));
  parent.show();
  panel->resize(50, 40);
  // 50-6 = 44 and 40-6 = 34.
  EXPECT_EQ(client->geometry(), QRect(3, 3, 44, 34));
  panel->setBevelOuter(TPanel::bvNone);
  // With the outer bevel gone the frame is 2: 50-4 = 46 and 40-4 = 36.
  EXPECT_EQ(client->geometry(), QRect(2, 2, 46, 36));
}

TEST(Panel, PaintsTheBorderThenTheBevelsAroundTheFace) {
  TPanel panel;
  QPalette pal;
  pal.setColor(QPalette::Button, Qt::gray);
  pal.setColor(QPalette::Dark, Qt::darkBlue);
  pal.setColor(QPalette::Light, Qt::yellow);
  pal.setColor(QPalette::Shadow, Qt::black);
  pal.setColor(QPalette::Midlight, Qt::cyan);
  panel.setPalette(pal);
  panel.setBorderSingle(true);
  panel.setBevelOuter(TPanel::bvRaised);
  panel.setBevelInner(TPanel::bvLowered);
  panel.setBevelWidth(1);
  panel.resize(20, 20);
  const QImage img = panel.grab().toImage();
  // Outer border ring, inner border ring, raised bevel, lowered bevel, face.
  const std::pair<int, QColor> topLeft[] = {
      {0, Qt::darkBlue}, {1, Qt::black}, {2, Qt::yellow}, {3, Qt::darkBlue}, {4, Qt::gray}};
  const std::pair<int, QColor> bottomRight[] = {
      {19, Qt::yellow}, {18, Qt::cyan}, {17, Qt::darkBlue}, {16, Qt::yellow}, {15, Qt::gray}};
  // Row 10 is read from the left edge inward and column 10 from the bottom edge upward; each role
  // has a colour of its own, so each pixel names the role that painted it: the raised bevel is
  // Light at top-left and Dark at bottom-right, the lowered one the reverse.
  for (const auto& [at, colour] : topLeft) EXPECT_EQ(img.pixelColor(at, 10), colour) << at;
  for (const auto& [at, colour] : bottomRight) EXPECT_EQ(img.pixelColor(10, at), colour) << at;
}

TEST(PaintBox, ShowsTheLastPictureOverWhatLiesBehind) {
  QWidget parent;
  parent.resize(10, 10);
  QPalette pal;
  pal.setColor(QPalette::Window, Qt::red);
  parent.setPalette(pal);
  parent.setAutoFillBackground(true);
  auto* box = new vcl::TPaintBox(&parent);
  box->setGeometry(0, 0, 10, 10);

  EXPECT_EQ(parent.grab().toImage().pixelColor(5, 5), QColor(Qt::red)) << "nothing of its own";
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  box->Draw(picture);
  // Each Draw counts as one copy, so two calls give 2; Clear drops the picture but not the count.
  box->Draw(picture);
  EXPECT_EQ(box->CopyCount(), 2);
  EXPECT_EQ(box->Picture(), picture);
  QImage shown = parent.grab().toImage();
  EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_EQ(shown.pixelColor(3, 3), QColor(Qt::blue));
  // The 4 by 4 picture is drawn from the top-left at its own size, not stretched over the 10 by 10
  // box, so (5,5) still shows the parent's red.
  EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::red));

  box->Clear();
  EXPECT_TRUE(box->Picture().isNull());
  EXPECT_EQ(box->CopyCount(), 2);
  EXPECT_EQ(parent.grab().toImage().pixelColor(0, 0), QColor(Qt::red));
}

}  // namespace
