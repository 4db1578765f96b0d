// The version history that rises through the about window ("Historique"),
// checked on the pixels of the pictures that reach the paint box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <memory>
#include <optional>

#include "aprop.h"
#include "platform/rtl/ansi.h"
#include "support/fake_clock.h"
#include "support/scripted_dialogs.h"

namespace {

bool IsWhite(QRgb c) { return (c & 0xFFFFFF) == 0xFFFFFF; }

// Bounding box of the ink (non-white pixels) inside rows [top, bottom).
std::optional<QRect> InkBox(const QImage& img, int top, int bottom) {
  top = std::max(top, 0);
  bottom = std::min(bottom, img.height());
  int l = img.width(), r = -1, t = -1, b = -1;
  for (int y = top; y < bottom; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      if (IsWhite(line[x])) continue;
      l = std::min(l, x);
      r = std::max(r, x);
      if (t < 0) t = y;
      b = y;
    }
  }
  if (r < 0) return std::nullopt;
  return QRect(QPoint(l, t), QPoint(r, b));
}

bool AllWhite(const QImage& img) { return !InkBox(img, 0, img.height()).has_value(); }

// Every drawn pixel is blue on white: pure blue or a blend of blue and white.
bool BlueOnWhite(const QImage& img) {
  for (int y = 0; y < img.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if (qBlue(line[x]) != 255 || qRed(line[x]) != qGreen(line[x])) return false;
  }
  return true;
}

// "Arial" at 10 points on a 96-dpi screen: 13 pixels.
QFont HistoryFont() {
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(13);
  return f;
}

// One line drawn alone at (1, 0), blue on white, in a box of the given width.
QImage Reference(const std::string& ansiLine, int width, int th) {
  QImage img(width, th, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setFont(HistoryFont());
  p.setPen(Qt::blue);
  p.drawText(1, QFontMetrics(HistoryFont()).ascent(), rtl::FromAnsi(ansiLine));
  return img;
}

// The last picture's hold: 2 s in pauses of 50 ms, the messages handled
// after each.
void AppendHold(std::vector<int>& pauses) { pauses.insert(pauses.end(), 40, 50); }
bool EndsWithTheHold(const std::vector<int>& pauses) {
  std::vector<int> hold;
  AppendHold(hold);
  return pauses.size() >= hold.size() && std::equal(hold.begin(), hold.end(), pauses.end() - 40);
}

class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    about = std::make_unique<TApropos>();
    about->Show();
    about->PaintBox1->installEventFilter(&copies);
    clock.onSleep = [this](int ms) {
      if (ms == 55) {
        ++frame;
        frames.push_back(about->PaintBox1->Picture());
        if (onFrame) onFrame(frame);
      }
    };
  }
  void TearDown() override { about.reset(); }

  // Keeps the pictures of the frames that a test asks for.
  void Run() { about->Button1Click(about->Button1); }
  std::vector<int> Pauses55() const {
    return std::vector<int>(static_cast<size_t>(std::count(clock.pauses.begin(), clock.pauses.end(), 55)), 55);
  }
  void SetHistory(const std::vector<std::string>& lines) {
    ListeHisto->Clear();
    for (const auto& l : lines) ListeHisto->Add(l);
  }
  // The paint box is the window's client area less 8 pixels of frame on
  // each side; a test can change its height through the window's.
  void SetPaintBoxHeight(int h) { about->setFixedSize(323, h + 16); }

  // Checks one frame: each line of the history where the formula puts it,
  // as its reference rendering shows it, and white everywhere else.
  void ExpectFrame(const QImage& img, int k, int th) {
    const int pbh = img.height();
    int covered = 0;  // rows below this one belong to no line
    for (int i = 0; i < ListeHisto->Count(); ++i) {
      const int y = pbh - k + i * th;
      const QImage ref = Reference((*ListeHisto)[i], img.width(), th);
      std::optional<QRect> want;
      if (auto box = InkBox(ref, std::max(0, -y), std::min(th, pbh - y))) want = box->translated(0, y);
      EXPECT_EQ(InkBox(img, y, y + th), want) << "frame " << k << ", line " << i + 1 << " at y = " << y;
      covered = std::max(covered, y + th);
    }
    EXPECT_FALSE(InkBox(img, std::max(covered, 0), pbh).has_value()) << "frame " << k << " below the lines";
    EXPECT_TRUE(BlueOnWhite(img)) << "frame " << k;
  }

  // Counts the copies that reach the screen, and whether each was all white.
  struct CopyWatcher : QObject {
    TApropos** about = nullptr;
    std::vector<bool> white;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Paint) {
        const QImage& pic = static_cast<vcl::TPaintBox*>(o)->Picture();
        if (!pic.isNull()) white.push_back(AllWhite(pic));
      }
      return false;
    }
  } copies;

  ScriptedDialogs dialogs;
  FakeClock clock;
  std::unique_ptr<TApropos> about;
  int frame = 0;
  std::vector<QImage> frames;
  std::function<void(int)> onFrame;
};

TEST(HistoryFont, ArialTenPointsIsFifteenPixelsHigh) {
  ASSERT_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInchY(), 96.0);
  const QFontMetrics fm(HistoryFont());
  EXPECT_EQ(fm.size(Qt::TextSingleLine, QStringLiteral("Q")).height(), 15);
}

TEST_F(HistoryTest, WorkedExampleEighteenLines) {
  QRect panel, box;
  bool panelOnTop = false;
  onFrame = [&](int k) {
    if (k != 1) return;
    panel = about->Panel1->geometry();
    box = about->PaintBox1->geometry();
    const QPoint overButton = about->Button1->geometry().center();
    QWidget* top = about->childAt(overButton);
    panelOnTop = top == about->PaintBox1 || top == about->Panel1;
  };
  Run();

  // The panel lies over the whole window, the paint box inside its frame.
  EXPECT_EQ(panel, QRect(0, 0, 323, 184));
  EXPECT_EQ(box, QRect(8, 8, 307, 168));
  EXPECT_TRUE(panelOnTop);

  // 270 frames of 55 ms, then the 2 s hold; the panel is hidden again.
  std::vector<int> want(270, 55);
  AppendHold(want);
  EXPECT_EQ(clock.pauses, want);
  EXPECT_FALSE(about->Panel1->isVisible());
  EXPECT_EQ(about->Panel1->geometry(), QRect(0, 0, 323, 184));
  EXPECT_FALSE(about->Animating());

  ASSERT_EQ(frames.size(), 270u);
  for (const QImage& f : frames) ASSERT_EQ(f.size(), QSize(307, 168));
  for (int k : {1, 2, 3, 15, 16, 100, 168, 169, 269, 270}) ExpectFrame(frames[k - 1], k, 15);

  // The last picture: line 7 shows its lowest three rows, line 10 stands at
  // y = 33, and below line 12 (y = 63) everything is white; line 18, empty,
  // stands at y = 153.
  const QImage& last = frames.back();
  EXPECT_TRUE(InkBox(last, 0, 3).has_value());
  EXPECT_EQ(InkBox(last, 33, 48), InkBox(Reference("Version 2.22.02 : 2022", 307, 15), 0, 15)->translated(0, 33));
  EXPECT_FALSE(InkBox(last, 78, 168).has_value());
}

TEST_F(HistoryTest, EachFrameIsErasedButTheLast) {
  SetHistory({"Une ligne", "Deux lignes"});
  Run();
  const int h = 168;
  ASSERT_EQ(copies.white.size(), static_cast<size_t>(2 * h));
  // Copy 2k-1 shows frame k, copy 2k the erased bitmap, except for the
  // last frame, which stays.
  for (int k = 1; k < h; ++k) ASSERT_TRUE(copies.white[2 * k - 1]) << "frame " << k << " not erased";
  EXPECT_FALSE(copies.white[2 * h - 2]);
  EXPECT_FALSE(copies.white[2 * h - 1]);
  EXPECT_EQ(about->PaintBox1->CopyCount(), 2 * h);
}

TEST_F(HistoryTest, LinesThatFitEndAtTheTop) {
  SetHistory({"Version 9 : 2030", "  Essai", "    avec des blancs"});
  Run();
  ASSERT_EQ(frames.size(), 168u);  // H = PBH
  EXPECT_TRUE(EndsWithTheHold(clock.pauses));
  ExpectFrame(frames.back(), 168, 15);
  // Line 1 stands at y = 0, white below the last line.
  EXPECT_EQ(InkBox(frames.back(), 0, 15), InkBox(Reference("Version 9 : 2030", 307, 15), 0, 15));
  EXPECT_FALSE(InkBox(frames.back(), 45, 168).has_value());
  // Leading blanks are kept: the indented lines start further right.
  EXPECT_GT(InkBox(frames.back(), 30, 45)->left(), InkBox(frames.back(), 15, 30)->left());
  EXPECT_GT(InkBox(frames.back(), 15, 30)->left(), InkBox(frames.back(), 0, 15)->left());
}

TEST_F(HistoryTest, LinesAsTallAsTheBox) {
  SetPaintBoxHeight(150);
  std::vector<std::string> lines;
  for (int i = 1; i <= 10; ++i) lines.push_back("Ligne " + std::to_string(i) + " jpgQ");
  SetHistory(lines);
  Run();
  ASSERT_EQ(frames.size(), 150u);
  ExpectFrame(frames.back(), 150, 15);
  EXPECT_EQ(InkBox(frames.back(), 0, 15), InkBox(Reference(lines[0], 307, 15), 0, 15));
  EXPECT_EQ(InkBox(frames.back(), 135, 150),
            InkBox(Reference(lines[9], 307, 15), 0, 15)->translated(0, 135));
}

TEST_F(HistoryTest, EmptyHistoryGivesWhiteFrames) {
  SetHistory({});
  Run();
  ASSERT_EQ(frames.size(), 168u);
  for (const QImage& f : frames) ASSERT_TRUE(AllWhite(f));
  EXPECT_TRUE(EndsWithTheHold(clock.pauses));
  EXPECT_FALSE(about->Panel1->isVisible());
}

TEST_F(HistoryTest, NoFrameWhenThereIsNothingToScroll) {
  SetHistory({});
  SetPaintBoxHeight(0);
  Run();
  EXPECT_TRUE(frames.empty());
  std::vector<int> hold;
  AppendHold(hold);
  EXPECT_EQ(clock.pauses, hold);
  EXPECT_FALSE(about->Panel1->isVisible());
  EXPECT_FALSE(about->Animating());
}

TEST_F(HistoryTest, MessagesRunOncePerFrame) {
  // An event posted during a frame's pause is handled before the next frame.
  struct Counter : QObject {
    int n = 0;
    bool event(QEvent* e) override {
      if (e->type() == QEvent::User) {
        ++n;
        return true;
      }
      return QObject::event(e);
    }
  } counter;
  std::vector<int> seen;
  onFrame = [&](int k) {
    seen.push_back(counter.n);
    if (k <= 3) QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
  };
  Run();
  ASSERT_GE(seen.size(), 5u);
  EXPECT_EQ(seen[0], 0);
  EXPECT_EQ(seen[1], 1);
  EXPECT_EQ(seen[2], 2);
  EXPECT_EQ(seen[3], 3);
  EXPECT_EQ(seen[4], 3);
}

TEST_F(HistoryTest, SecondStartWhileRunningIsRefused) {
  onFrame = [&](int k) {
    if (k == 5) {
      EXPECT_TRUE(about->Animating());
      about->Button1Click(about->Button1);
      EXPECT_TRUE(about->Panel1->isVisible());
    }
  };
  Run();
  std::vector<int> want(270, 55);
  AppendHold(want);
  EXPECT_EQ(clock.pauses, want);
  // A later start runs again, from a white bitmap, with the same frames.
  ASSERT_EQ(frames.size(), 270u);
  const QImage firstLast = frames.back();
  frames.clear();
  onFrame = nullptr;
  Run();
  ASSERT_EQ(frames.size(), 270u);
  EXPECT_EQ(frames.back(), firstLast);
}

TEST_F(HistoryTest, ClosingTheWindowStopsIt) {
  onFrame = [&](int k) {
    if (k == 10) about->close();
  };
  Run();
  EXPECT_EQ(clock.pauses, std::vector<int>(10, 55));
  EXPECT_FALSE(about->Panel1->isVisible());
  EXPECT_FALSE(about->Animating());
  // Shown again, the window is as before.
  about->Show();
  EXPECT_FALSE(about->Panel1->isVisible());
  EXPECT_TRUE(about->Button1->isVisible());
}

// A close during the hold of the last picture ends the hold too.
TEST_F(HistoryTest, ClosingTheWindowDuringTheHoldEndsIt) {
  SetHistory({"Une ligne"});
  int holdPauses = 0;
  clock.onSleep = [&](int ms) {
    if (ms == 50 && ++holdPauses == 3) about->close();
  };
  Run();
  std::vector<int> want(168, 55);
  want.insert(want.end(), 3, 50);
  EXPECT_EQ(clock.pauses, want);
  EXPECT_FALSE(about->Panel1->isVisible());
  EXPECT_FALSE(about->Animating());
}

}  // namespace
