// The about window: its layout, its creation, the e-mail link and the
// pointer over the link.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QFontInfo>
#include <QMouseEvent>
#include <QTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <functional>
#include <memory>

#include "Kor_dec.h"
#include "aprop.h"
#include "platform/shell/shell.h"
#include "platform/rtl/ansi.h"
#include "platform/vcl/forms.h"
#include "support/fake_clock.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_shell.h"

namespace {

// The window's title in Windows-1252; its 32 characters are fewer than the link's 38, so the link
// keeps it whole.
const char kCaption[] = "A propos Korvane au Sort 2.22.02";
// The warning text, compared byte for byte with what each failing click shows.
const char kAvertissement[] =
    "Le courier \xE9" "lectronique par d\xE9" "faut\r\rn'est pas install\xE9" " correctement";

class AboutTest : public ::testing::Test {
 protected:
  // Building the window also sets the global Apropos to it, as the first test checks.
  void SetUp() override { about = std::make_unique<TApropos>(); }
  // The window goes first, then MainForm is cleared: a link test points MainForm at a widget on
  // its own stack, gone once the test body ends, and the next test must not see that pointer.
  void TearDown() override {
    about.reset();
    vcl::Application->MainForm = nullptr;
  }
  // The title is held as a Qt string, so the Windows-1252 bytes are converted first; each é in k38
  // then counts as one character.
  void SetCaption(const std::string& ansi) { about->setWindowTitle(rtl::FromAnsi(ansi)); }
  // A left click on the link, as the mouse gives it.
  void ClickLink(QPoint releaseAt = QPoint(5, 5)) {
    // Press at (5, 5) inside the label, release at `releaseAt`; sendEvent delivers both at once,
    // so any shell request is recorded before this returns, and a release outside the label, such
    // as (-10, 5), makes no click.
    QLabel* l = about->Label3;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), l->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(l, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(releaseAt), l->mapToGlobal(QPointF(releaseAt)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(l, &release);
  }

  // Declared before `about`, so these exist for the window's whole life: members are built in
  // declaration order and destroyed in the reverse order.
  ScriptedDialogs dialogs;
  FakeClock clock;
  ScriptedShell shellSeam;
  std::unique_ptr<TApropos> about;
};

// ---------------------------------------------------------------------------
// Creation

TEST_F(AboutTest, CreationCompletesCaptionVersionAndHistory) {
  // Creation alone sets the global, leaves the window hidden and shows no message.
  EXPECT_EQ(Apropos, about.get());
  EXPECT_FALSE(about->isVisible());
  EXPECT_EQ(about->Caption(), kCaption);
  EXPECT_EQ(rtl::ToAnsi(about->Version->text()), "Version : " + NumVersion);
  EXPECT_TRUE(dialogs.messages.empty());

  // 18 lines; the 10 empty ones, counted again below, are two after each of the first two entries
  // and six at the end.
  const std::vector<std::string> expected = {
      "Version 0.16 : 2016",
      "  Cr\xE9" "ation du logiciel apr\xE8" "s arbitrage de la Finale",
      "    de Comit\xE9 de la  Dozev av Odadiz 2016",
      "",
      "",
      "Version 1.19.10 : 2019",
      "  Adaptation \xE0 ZELM",
      "",
      "",
      "Version 2.22.02 : 2022",
      "  Korvane des matchs KO ou Matchs avec rep\xEA" "chages",
      "            Poule de 2               Poule de 4",
      "", "", "", "", "", ""};
  ASSERT_NE(ListeHisto, nullptr);
  EXPECT_EQ(ListeHisto->Lines(), expected);
  int empty = 0;
  for (const auto& l : ListeHisto->Lines()) empty += l.empty() ? 1 : 0;
  EXPECT_EQ(empty, 10);
}

TEST_F(AboutTest, ShowAndCloseCyclesChangeNothing) {
  // The list's address and lines are taken before any show, the Version geometry only after the
  // first show, since the sizing waits for it (see the preparation test).
  const vcl::TStringList* histo = ListeHisto;
  const std::vector<std::string> lines = histo->Lines();
  about->Show();
  const QRect versionGeometry = about->Version->geometry();
  // Each of three show and close cycles must keep the title, the version text and geometry, and
  // the very same history list with the same lines.
  for (int i = 0; i < 3; ++i) {
    about->Show();
    EXPECT_TRUE(about->isVisible());
    // true means the close was accepted; the window only hides.
    EXPECT_TRUE(about->close());
    EXPECT_FALSE(about->isVisible());
    EXPECT_EQ(about->Caption(), kCaption);
    EXPECT_EQ(rtl::ToAnsi(about->Version->text()), "Version : 2.22.02");
    EXPECT_EQ(about->Version->geometry(), versionGeometry);
    EXPECT_EQ(ListeHisto, histo);
    EXPECT_EQ(ListeHisto->Lines(), lines);
  }
  // Closing the about window doesn't end the program.
  EXPECT_FALSE(vcl::Application->Terminated());
}

// The style and the sizing of the labels wait for the first show, whatever
// shows the window; the texts are complete from the start.
TEST(AboutPreparation, StyleAndSizingWaitForTheFirstShow) {
  ScriptedDialogs dialogs;
  // Three ways to show a window; each turn builds a fresh window, so that every way is tried on a
  // first show.
  const std::vector<std::pair<const char*, std::function<void(TApropos&)>>> ways = {
      {"Show", [](TApropos& w) { w.Show(); }},
      {"show", [](TApropos& w) { w.show(); }},
      {"setVisible", [](TApropos& w) { w.setVisible(true); }}};
  for (const auto& [name, showIt] : ways) {
    TApropos about;
    EXPECT_FALSE(about.Prepared()) << name;
    // The memo, costly to make, is made at the first show.
    EXPECT_EQ(about.Memo1, nullptr) << name;
    // Before any show none of these widgets is polished or has a style sheet.
    for (QWidget* w : std::initializer_list<QWidget*>{&about, about.nom, about.Version, about.Label3, about.Panel1}) {
      EXPECT_FALSE(w->testAttribute(Qt::WA_WState_Polished)) << name << " " << w->objectName().toStdString();
      EXPECT_TRUE(w->styleSheet().isEmpty()) << name << " " << w->objectName().toStdString();
    }
    // 246 x 32 is the declared size; after the show it becomes the text's size hint.
    EXPECT_EQ(about.Version->geometry(), QRect(56, 88, 246, 32)) << name << ": the declared size, unsized yet";
    EXPECT_EQ(rtl::ToAnsi(about.Version->text()), "Version : 2.22.02") << name;
    EXPECT_EQ(about.Caption(), kCaption) << name;

    showIt(about);
    EXPECT_TRUE(about.Prepared()) << name;
    ASSERT_NE(about.Memo1, nullptr) << name;
    EXPECT_TRUE(about.Memo1->isVisible()) << name;
    EXPECT_EQ(about.Memo1->parentWidget(), &about) << name;
    EXPECT_EQ(about.Version->font().pixelSize(), 27) << name;
    EXPECT_EQ(about.Version->size(), about.Version->sizeHint()) << name;
    // 279 is the right edge at 103 + 176, kept whatever the width of the text.
    EXPECT_EQ(about.Label3->x() + about.Label3->width(), 279) << name;
    // Once is enough: a second show keeps what the first one set.
    const QRect label3 = about.Label3->geometry();
    // Hiding, calling Prepare once more and showing again must leave Label3 where the first show
    // put it.
    about.hide();
    about.Prepare();
    showIt(about);
    EXPECT_EQ(about.Label3->geometry(), label3) << name;
  }
}

// Leaving the scope destroys the window, whose destructor resets both globals to null.
TEST(AboutLifetime, DestructionFreesTheHistory) {
  ScriptedDialogs dialogs;
  {
    TApropos about;
    EXPECT_NE(ListeHisto, nullptr);
  }
  EXPECT_EQ(ListeHisto, nullptr);
  EXPECT_EQ(Apropos, nullptr);
}

// ---------------------------------------------------------------------------
// Layout

TEST_F(AboutTest, WindowIsAFixedRedDialog) {
  // Minimum, maximum and current size are all 323 x 184, so the window can't be resized; its title
  // bar offers only the close button.
  EXPECT_EQ(about->size(), QSize(323, 184));
  EXPECT_EQ(about->minimumSize(), QSize(323, 184));
  EXPECT_EQ(about->maximumSize(), QSize(323, 184));
  const Qt::WindowFlags f = about->windowFlags();
  EXPECT_EQ(f & Qt::WindowType_Mask, Qt::Dialog);
  EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(about->palette().color(QPalette::Window), QColor(255, 0, 0));
  EXPECT_TRUE(about->autoFillBackground());
  // The picture on the window as it is drawn: red where no control stands.
  about->Show();
  // grab() renders the shown window; (5, 100) and (318, 5) lie where no control stands, so red
  // there proves the background is filled.
  const QImage shot = about->grab().toImage();
  EXPECT_EQ(shot.pixelColor(5, 100), QColor(255, 0, 0));
  EXPECT_EQ(shot.pixelColor(318, 5), QColor(255, 0, 0));
}

// One label's expected look; `left` holds the right edge when the label is right-aligned.
struct LabelCase {
  const char* name;
  int left, top;
  int pixelSize;
  bool bold, underline;
  QRgb colour;
  Qt::Alignment align;
  const char* text;  // Windows-1252; nullptr: set elsewhere
};

// Lets gtest name a failing case by its label.
void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.name; }

class AboutLabelTest : public AboutTest, public ::testing::WithParamInterface<LabelCase> {};

// Each named label must be a direct child of the window with its font, colour and horizontal
// alignment, and sized to its text once shown.
TEST_P(AboutLabelTest, LabelHasItsPlaceFontColourAndTextSize) {
  const LabelCase& c = GetParam();
  about->Show();
  auto* l = about->findChild<QLabel*>(c.name);
  ASSERT_NE(l, nullptr) << c.name;
  EXPECT_EQ(l->parentWidget(), about.get());
  if (c.text) {
    EXPECT_EQ(rtl::ToAnsi(l->text()), c.text);
  }
  const QFont f = l->font();
  EXPECT_EQ(f.family(), QStringLiteral("Century Schoolbook"));
  EXPECT_EQ(f.pixelSize(), c.pixelSize);
  EXPECT_EQ(f.bold(), c.bold);
  EXPECT_EQ(f.underline(), c.underline);
  EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(c.colour));
  // Only the horizontal part of the alignment is compared.
  EXPECT_EQ(l->alignment() & (Qt::AlignHorizontal_Mask), c.align);
  // Sized to the text; the right-justified label keeps its right edge.
  EXPECT_EQ(l->size(), l->sizeHint());
  EXPECT_EQ(l->y(), c.top);
  if (c.align & Qt::AlignRight) {
    EXPECT_EQ(l->x() + l->width(), c.left);
  } else {
    EXPECT_EQ(l->x(), c.left);
  }
}

// The last argument names each instance after its label, as in
// Labels/AboutLabelTest.LabelHasItsPlaceFontColourAndTextSize/nom.
INSTANTIATE_TEST_SUITE_P(
    Labels, AboutLabelTest,
    ::testing::Values(LabelCase{"nom", 96, 8, 27, true, false, qRgb(0, 255, 0), Qt::AlignLeft, "DRAVONET"},
                      LabelCase{"Label1", 96, 48, 27, true, false, qRgb(0, 255, 0), Qt::AlignLeft, "Lorian"},
                      LabelCase{"Version", 56, 88, 27, true, false, qRgb(0, 255, 0), Qt::AlignHCenter,
                                "Version : 2.22.02"},
                      // Right edge at 103 + 176.
                      LabelCase{"Label3", 279, 128, 16, true, true, qRgb(0, 0, 255), Qt::AlignRight, nullptr},
                      LabelCase{"Label2", 16, 128, 16, true, false, qRgb(0, 255, 0), Qt::AlignLeft, "E-mail "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AboutTest, MemoButtonPictureAndPanelAsDeclared) {
  about->Show();
  // The memo: two centred lines, lime on red, borderless and read-only.
  QTextEdit* m = about->Memo1;
  EXPECT_EQ(m->geometry(), QRect(8, 152, 305, 33));
  EXPECT_EQ(m->document()->blockCount(), 2);
  EXPECT_EQ(rtl::ToAnsi(m->document()->findBlockByNumber(0).text()),
            "Toutes critiques afin d'am\xE9liorer ce programme ");
  EXPECT_EQ(rtl::ToAnsi(m->document()->findBlockByNumber(1).text()),
            "seront les bienvenues ainsi que les encouragements.");
  EXPECT_TRUE(m->isReadOnly());
  EXPECT_EQ(m->frameShape(), QFrame::NoFrame);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(m->document()->findBlockByNumber(i).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
  EXPECT_EQ(m->font().family(), QStringLiteral("Century Schoolbook"));
  EXPECT_EQ(m->font().pixelSize(), 12);
  EXPECT_FALSE(m->font().bold());
  EXPECT_EQ(m->palette().color(QPalette::Text), QColor(0, 255, 0));
  // Red at the memo's corners: it shows the window's red, not a background of its own.
  const QImage memoShot = m->grab().toImage();
  EXPECT_EQ(memoShot.pixelColor(2, 2), QColor(255, 0, 0));
  EXPECT_EQ(memoShot.pixelColor(303, 31), QColor(255, 0, 0));
  // Both lines show: lime text in the upper and in the lower half.
  auto limeIn = [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < memoShot.width(); ++x)
        if (memoShot.pixelColor(x, y).green() > 200 && memoShot.pixelColor(x, y).blue() < 60) return true;
    return false;
  };
  // Rows 0 to 15 and rows 17 to 29 must each hold a lime pixel (green above 200, blue below 60),
  // so both lines are drawn.
  EXPECT_TRUE(limeIn(0, 16));
  EXPECT_TRUE(limeIn(17, 30));

  // The button: the window's font, after the memo in the tab order.
  QPushButton* b = about->Button1;
  EXPECT_EQ(b->geometry(), QRect(224, 56, 75, 25));
  EXPECT_EQ(b->text(), QStringLiteral("Historique"));
  EXPECT_EQ(b->font(), about->font());
  EXPECT_EQ(QFontInfo(about->font()).pixelSize(), 11);
  // Follows the focus chain from the memo past widgets that take no Tab focus; the first that does
  // must be the button, and the walk stops if it comes back to the memo.
  QWidget* next = m->nextInFocusChain();
  while (next && next != m && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
  EXPECT_EQ(next, b);

  // The picture: a 16-colour 60 x 60 bitmap of 2,038 bytes, unscaled, top left.
  QLabel* img = about->Image2;
  // The label is 65 x 65 but the 60 x 60 picture is neither scaled nor centred, so 5 pixels stay
  // empty at its right and bottom.
  EXPECT_EQ(img->geometry(), QRect(16, 8, 65, 65));
  EXPECT_FALSE(img->hasScaledContents());
  EXPECT_EQ(img->alignment(), Qt::AlignLeft | Qt::AlignTop);
  EXPECT_EQ(img->pixmap().size(), QSize(60, 60));
  QFile bmp(QStringLiteral(":/about/Image2.bmp"));
  ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
  const QByteArray bytes = bmp.readAll();
  // 2,038 bytes fits 60 x 60 pixels at 4 bits: rows of 30 bytes padded to 32 give 1,920, plus a
  // 14-byte file header, a 40-byte info header and 16 colours of 4 bytes.
  EXPECT_EQ(bytes.size(), 2038);
  EXPECT_EQ(bytes.left(2), QByteArray("BM"));
  EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 4);  // bits per pixel
  EXPECT_EQ(static_cast<unsigned char>(bytes[30]), 0);  // not compressed
  EXPECT_LE(QImage::fromData(bytes).colorCount(), 16);

  // The panel: hidden, above every other control, with its frame.
  vcl::TPanel* p = about->Panel1;
  EXPECT_FALSE(p->isVisibleTo(about.get()));
  // Qt stacks children in their list order, so the last child is drawn above the others.
  EXPECT_EQ(about->children().last(), p);
  // The memo lies where the layout puts it: right under the button.
  EXPECT_EQ(about->children().indexOf(m) + 1, about->children().indexOf(b));
  EXPECT_EQ(p->bevelInner(), vcl::TPanel::bvLowered);
  EXPECT_EQ(p->bevelOuter(), vcl::TPanel::bvRaised);
  EXPECT_EQ(p->bevelWidth(), 3);
  EXPECT_TRUE(p->borderSingle());
  EXPECT_EQ(p->FrameWidth(), 8);
  EXPECT_EQ(p->font().family(), QStringLiteral("Arial"));
  EXPECT_EQ(p->font().pixelSize(), 11);
  // PaintBox1 fills the panel; PaintBox2 has a fixed 105 x 105 size inside it.
  EXPECT_TRUE(about->PaintBox1->alignClient());
  EXPECT_EQ(about->PaintBox1->parentWidget(), p);
  EXPECT_EQ(about->PaintBox2->parentWidget(), p);
  EXPECT_EQ(about->PaintBox2->size(), QSize(105, 105));
}

// ---------------------------------------------------------------------------
// The e-mail link

TEST(AboutMail, PrefixIsTheLinkAddressSetting) {
  const std::string& p = PrefixeMail();
  // At least one byte between "mailto:" and "?subject=" (16 characters together), which also keeps
  // the nine-character substr below in range; the address must hold an @, and AdresseMail starts
  // with the prefix.
  ASSERT_GT(p.size(), std::string("mailto:?subject=").size());
  EXPECT_EQ(p.rfind("mailto:", 0), 0u);
  EXPECT_EQ(p.substr(p.size() - 9), "?subject=");
  EXPECT_NE(p.find('@'), std::string::npos);
  EXPECT_EQ(AdresseMail.rfind(p, 0), 0u);
}

// One link case: the caption set before the click and the subject expected after the prefix.
struct LinkCase {
  const char* label;
  std::string caption;  // ignored for the "real" case, which keeps the window's own
  std::string subject;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.label; }

class AboutLinkTest : public AboutTest, public ::testing::WithParamInterface<LinkCase> {};

// The link is PrefixeMail() followed by at most the first 38 characters of the caption, as they
// stand: "longer" keeps only k38, "reserved" keeps &, =, ?, # and % unencoded, "empty" gives the
// bare prefix.
TEST_P(AboutLinkTest, LinkIsPrefixAndFirst38CharactersOfTheCaption) {
  const LinkCase& c = GetParam();
  if (std::string(c.label) != "real") SetCaption(c.caption);
  // The application's window owns whatever the shell shows.
  QWidget mainStandIn;
  vcl::Application->MainForm = &mainStandIn;

  ClickLink();
  ASSERT_EQ(shellSeam.requests.size(), 1u);
  const shell::ShellRequest r = shellSeam.requests[0];
  EXPECT_EQ(r.file, PrefixeMail() + c.subject);
  EXPECT_EQ(AdresseMail, r.file);
  EXPECT_EQ(r.operation, "Open");
  EXPECT_EQ(r.owner, &mainStandIn);
  EXPECT_FALSE(r.parameters.has_value());
  EXPECT_FALSE(r.directory.has_value());
  EXPECT_EQ(r.showCmd, 5);
  EXPECT_TRUE(dialogs.messages.empty());

  // A second click gives the same link: the subject replaces itself.
  ClickLink();
  ASSERT_EQ(shellSeam.requests.size(), 2u);
  EXPECT_EQ(shellSeam.requests[1].file, r.file);
}

// 38 bytes, each é being one byte in Windows-1252: 10 digits, a blank, 10 letters, a blank, 10
// letters, a blank, then é, t, é and two !.
const std::string k38 = "0123456789 abcdefghij ABCDEFGHIJ \xE9t\xE9!!";  // 38 characters
INSTANTIATE_TEST_SUITE_P(
    Captions, AboutLinkTest,
    ::testing::Values(LinkCase{"real", "", kCaption},  // 32 characters, blanks unencoded
                      LinkCase{"exactly38", k38, k38},
                      LinkCase{"longer", k38 + "XYZ and more", k38},
                      LinkCase{"one", "A", "A"},
                      LinkCase{"empty", "", ""},
                      LinkCase{"reserved", "a&b=c?d#e%20", "a&b=c?d#e%20"}),
    [](const auto& info) { return std::string(info.param.label); });

// The caption is read at each click, not kept from the first: the first link holds only k38, the
// second follows "court".
TEST_F(AboutTest, LinkIsMadeAnewAfterTheCaptionChanges) {
  SetCaption(k38 + "tail");
  ClickLink();
  SetCaption("court");
  ClickLink();
  ASSERT_EQ(shellSeam.requests.size(), 2u);
  EXPECT_EQ(shellSeam.requests[0].file, PrefixeMail() + k38);
  EXPECT_EQ(shellSeam.requests[1].file, PrefixeMail() + "court");
}

// Pressed on the label but released to its left, outside it: no request.
TEST_F(AboutTest, ReleaseOutsideTheLinkIsNoClick) {
  ClickLink(QPoint(-10, 5));
  EXPECT_TRUE(shellSeam.requests.empty());
}

// The shell's result for the click, and whether the warning is expected.
struct ResultCase {
  int result;
  bool warns;
};
void PrintTo(const ResultCase& c, std::ostream* os) { *os << "result " << c.result; }

class AboutLinkResultTest : public AboutTest, public ::testing::WithParamInterface<ResultCase> {};

// Both clicks fail alike, so two identical warnings come, one per click, and the window stays
// shown.
TEST_P(AboutLinkResultTest, FailureShowsTheWarningOncePerClick) {
  shellSeam.result = GetParam().result;
  about->Show();
  ClickLink();
  ClickLink();
  ASSERT_EQ(shellSeam.requests.size(), 2u);
  if (!GetParam().warns) {
    EXPECT_TRUE(dialogs.messages.empty());
    return;
  }
  ASSERT_EQ(dialogs.messages.size(), 2u);
  for (const auto& m : dialogs.messages) {
    EXPECT_EQ(m.title, "Avertissement");
    EXPECT_EQ(m.text, kAvertissement);
    EXPECT_EQ(m.icon, vcl::MsgIcon::Warning);
    EXPECT_EQ(m.buttons, vcl::MsgButtons::Yes);
  }
  // The window stays open and unchanged.
  EXPECT_TRUE(about->isVisible());
  EXPECT_EQ(about->Caption(), kCaption);
}

// Results 0 to 32 warn and 33 doesn't; each instance is named after its result, as result0 or
// result33.
INSTANTIATE_TEST_SUITE_P(Results, AboutLinkResultTest,
                         ::testing::Values(ResultCase{0, true}, ResultCase{2, true}, ResultCase{31, true},
                                           ResultCase{32, true}, ResultCase{33, false},
                                           ResultCase{shell::kOpened, false}),
                         [](const auto& info) { return "result" + std::to_string(info.param.result); });

// A mail program that fails only after the click has returned (the shell
// counted it as opened) gets the same warning, once, when it fails; not once
// the window is gone.
TEST_F(AboutTest, MailProgramFailingLaterWarnsOnce) {
  // Both clicks first succeed with no message; FailLater then makes request 0 fail after the fact.
  about->Show();
  ClickLink();
  ClickLink();
  ASSERT_EQ(shellSeam.requests.size(), 2u);
  EXPECT_TRUE(dialogs.messages.empty());
  shellSeam.FailLater(0, shell::SE_ERR_NOASSOC);
  // One warning, the same in title, text, icon and buttons as for a click that fails at once.
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "Avertissement");
  EXPECT_EQ(dialogs.messages[0].text, kAvertissement);
  EXPECT_EQ(dialogs.messages[0].icon, vcl::MsgIcon::Warning);
  EXPECT_EQ(dialogs.messages[0].buttons, vcl::MsgButtons::Yes);
  EXPECT_TRUE(about->isVisible());

  // Once the window is destroyed, request 1 failing shows nothing more.
  about.reset();
  shellSeam.FailLater(1, shell::SE_ERR_NOASSOC);
  EXPECT_EQ(dialogs.messages.size(), 1u);
}

// ---------------------------------------------------------------------------
// The pointer over the link

TEST_F(AboutTest, HandOverTheLinkOnTheWindowNotTheLabel) {
  // Entering the label puts the hand on the window (WA_SetCursor set there) and leaves the label's
  // own cursor unset; leaving brings back the arrow. The second turn checks the same after a first
  // leave.
  QLabel* l = about->Label3;
  EXPECT_EQ(about->cursor().shape(), Qt::ArrowCursor);
  for (int i = 0; i < 2; ++i) {
    // The enter event carries the point in the label, in the window and on the screen.
    QEnterEvent enter(QPointF(3, 3), l->mapTo(about.get(), QPointF(3, 3)), l->mapToGlobal(QPointF(3, 3)));
    QCoreApplication::sendEvent(l, &enter);
    EXPECT_TRUE(about->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(about->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(l->testAttribute(Qt::WA_SetCursor));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(l, &leave);
    EXPECT_EQ(about->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(l->testAttribute(Qt::WA_SetCursor));
  }
}

}  // namespace
