#include "aprop.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QTextDocument>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <algorithm>
#include <vector>

#include "Kor_config.h"
#include "Kor_dec.h"
#include "platform/rtl/ansi.h"
#include "platform/shell/shell.h"
#include "platform/vcl/forms.h"
#include "platform/winapi/winapi.h"

using vcl::Application;

TApropos* Apropos = nullptr;
vcl::TStringList* ListeHisto = nullptr;

const std::string& PrefixeMail() {
  static const std::string prefix =
      "mailto:" + rtl::ToAnsi(QString::fromUtf8(korvane::kMailLien)) + "?subject=";
  return prefix;
}

std::string AdresseMail = PrefixeMail();

namespace {

// The subject of a mail is at most this many characters of the caption.
constexpr size_t kLongueurSujet = 38;

// The version history, line by line; leading blanks belong to the lines.
const char* const kHistorique[] = {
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
    "",
    "",
    "",
    "",
    "",
    "",
};

// The animation's pace: one frame, and the hold of the last picture.
constexpr int kPauseImage = 55;
constexpr int kPauseFin = 2000;
// The hold is made of short pauses, with the messages handled after each.
constexpr int kPasPauseFin = 50;

}  // namespace

TApropos::TApropos(QWidget* parent) : QWidget(parent) {
  Q_INIT_RESOURCE(aprop);
  Apropos = this;
  setupUi(this);
  // A dialog frame of fixed size: a title bar with its close button only.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(323, 184);

  // The displayed address is a build setting.
  Label3->setText(QString::fromUtf8(korvane::kMailAffiche));

  connect(Button1, &QPushButton::clicked, this, [this] { Application->Run([this] { Button1Click(Button1); }); });
  Label3->installEventFilter(this);

  Application->Run([this] { FormCreate(this); });
}

TApropos::~TApropos() {
  FormDestroy(this);
  if (Apropos == this) Apropos = nullptr;
}

void TApropos::setVisible(bool visible) {
  if (visible) Prepare();
  QWidget::setVisible(visible);
}

void TApropos::Prepare() {
  if (prepared_) return;
  prepared_ = true;
  // The layout declares each control's style sheet in its "feuilleStyle"
  // property; the sheets, then the fonts and colours that they give, take
  // effect now, before any sizing.
  for (QWidget* w : findChildren<QWidget*>()) {
    const QVariant sheet = w->property("feuilleStyle");
    if (sheet.isValid()) w->setStyleSheet(sheet.toString());
  }
  ensurePolished();

  // The memo: an edit control is costly to make (its text layout loads a
  // font), so it is made here, with the settings that the layout would give
  // it: below the panel, before the button in the tab order, read-only,
  // borderless, lime on red, two lines.
  Memo1 = new QTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(8, 152, 305, 33);
  Memo1->setStyleSheet(QStringLiteral(
      "QTextEdit { background-color: rgb(255, 0, 0); color: rgb(0, 255, 0); font: 12px \"Century Schoolbook\"; "
      "border: none; }"));
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setReadOnly(true);
  Memo1->setAcceptRichText(false);
  Memo1->setPlainText(rtl::FromAnsi("Toutes critiques afin d'am\xE9liorer ce programme \n"
                                    "seront les bienvenues ainsi que les encouragements."));
  Memo1->stackUnder(Button1);
  setTabOrder(Memo1, Button1);
  Memo1->ensurePolished();

  // The memo's lines are centred, without margins, one font height apart
  // (no extra leading between them), as in an edit control.
  QTextDocument* doc = Memo1->document();
  doc->setDocumentMargin(0);
  QTextCursor all(doc);
  all.select(QTextCursor::Document);
  QTextBlockFormat lines;
  lines.setAlignment(Qt::AlignHCenter);
  lines.setLineHeight(QFontMetrics(Memo1->font()).height(), QTextBlockFormat::FixedHeight);
  all.mergeBlockFormat(lines);

  for (QLabel* l : {nom, Label1, Version, Label3, Label2}) AutoSize(l);
}

void TApropos::AutoSize(QLabel* label) {
  label->ensurePolished();
  const QSize s = label->sizeHint();
  if (label->alignment() & Qt::AlignRight) {
    const int right = label->x() + label->width();
    label->setGeometry(right - s.width(), label->y(), s.width(), s.height());
  } else {
    label->resize(s);
  }
}

void TApropos::SetLabelText(QLabel* label, const std::string& text) {
  label->setText(rtl::FromAnsi(text));
  // Before the first show, the sizing waits for the fonts (Prepare).
  if (prepared_) AutoSize(label);
}

std::string TApropos::Caption() const { return rtl::ToAnsi(windowTitle()); }

void TApropos::FormCreate(QObject*) {
  setWindowTitle(rtl::FromAnsi(Caption() + NumVersion));
  SetLabelText(Version, "Version : " + NumVersion);
  ListeHisto = new vcl::TStringList;
  for (const char* line : kHistorique) ListeHisto->Add(line);
}

void TApropos::FormDestroy(QObject*) {
  delete ListeHisto;
  ListeHisto = nullptr;
}

void TApropos::Show() {
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void TApropos::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  // Centred on the screen the first time; later it keeps its place.
  vcl::CentreOnScreen(this, frameGeometry().size());
}

bool TApropos::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
  // The desktop's frame comes with no event of Qt's: after the first show,
  // any property change is followed by a look at the frame.
  if (vcl::IsPropertyChange(eventType, message)) VoirCadre();
  return QWidget::nativeEvent(eventType, message, result);
}

void TApropos::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // The desktop placing the window as it frames it.
  VoirCadre();
}

// Once Qt has handled what came, a look at the frame, until the window has
// been centred with it.
void TApropos::VoirCadre() {
  if (!shownOnce_ || centreAvecCadre_ || cadreAVoir_) return;
  cadreAVoir_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        cadreAVoir_ = false;
        CentreAvecCadre();
      },
      Qt::QueuedConnection);
}

// The first centring knew no frame yet; once the frame has come, the window
// is centred once more with it. A frame that Qt measured while the desktop
// was still building it (a side of it negative, or as large as the window)
// is not the real one, which follows.
void TApropos::CentreAvecCadre() {
  if (centreAvecCadre_ || !isVisible() || !windowHandle()) return;
  const QMargins m = windowHandle()->frameMargins();
  if (m.isNull()) return;
  if (vcl::PassingFrame(m, size())) return;
  centreAvecCadre_ = true;
  vcl::CentreOnScreen(this, size().grownBy(m));
}

bool TApropos::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label3) {
    switch (event->type()) {
      case QEvent::Enter:
        Application->Run([this] { Label3MouseEnter(Label3); });
        break;
      case QEvent::Leave:
        Application->Run([this] { Label3MouseLeave(Label3); });
        break;
      case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) linkPressed_ = true;
        break;
      case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton && linkPressed_) {
          linkPressed_ = false;
          if (Label3->rect().contains(me->position().toPoint()))
            Application->Run([this] { Label3Click(Label3); });
        }
        break;
      }
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TApropos::Label3MouseEnter(QObject*) { setCursor(Qt::PointingHandCursor); }

void TApropos::Label3MouseLeave(QObject*) { unsetCursor(); }

namespace {

// The mail program could not take the link.
void AvertitMail() {
  vcl::ShowMessageBox("Avertissement",
                      "Le courier \xE9" "lectronique par d\xE9" "faut\r\rn'est pas install\xE9" " correctement",
                      vcl::MsgIcon::Warning, vcl::MsgButtons::Yes);
}

}  // namespace

void TApropos::Label3Click(QObject*) {
  // The subject is the caption's first characters, unencoded; the link is
  // made anew at each click.
  AdresseMail = PrefixeMail() + Caption().substr(0, kLongueurSujet);
  // A mail program that fails only once the click has returned is told of
  // in the same way, when it ends.
  shell::LateFailure tard{this, [](int) { Application->Run(AvertitMail); }};
  const int result = shell::ShellExecuteA(Application->MainForm, "Open", AdresseMail, nullptr, nullptr,
                                          shell::SW_SHOW, std::move(tard));
  if (result <= 32) AvertitMail();
}

void TApropos::Button1Click(QObject*) {
  // One run at a time: a start while the history plays is refused.
  if (animating_) return;
  animating_ = true;
  struct Fin {
    TApropos* w;
    ~Fin() {
      w->Panel1->hide();
      w->PaintBox1->Clear();
      w->animating_ = false;
    }
  } fin{this};

  // The panel covers the whole window; the paint box fills the panel.
  Panel1->AlignToParentClient();
  Panel1->show();
  Panel1->raise();
  const bool shown = isVisible();

  const int n = ListeHisto ? ListeHisto->Count() : 0;
  const int pbw = PaintBox1->width();
  const int pbh = PaintBox1->height();
  QImage bitmap;
  if (pbw > 0 && pbh > 0) {
    bitmap = QImage(pbw, pbh, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
  }

  // "Arial", 10 points at the screen's resolution.
  const QScreen* sc = screen() ? screen() : QGuiApplication::primaryScreen();
  const double dpi = sc ? sc->logicalDotsPerInchY() : 96.0;
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(std::max(1, qRound(10.0 * dpi / 72.0)));
  const QFontMetrics fm(font);
  const int th = fm.size(Qt::TextSingleLine, QStringLiteral("Q")).height();
  const int h = std::max(th * n, pbh);

  std::vector<QString> lines;
  std::vector<int> widths;
  for (int i = 0; i < n; ++i) {
    lines.push_back(rtl::FromAnsi((*ListeHisto)[i]));
    widths.push_back(fm.horizontalAdvance(lines.back()));
  }
  // Draws every line of frame k in one colour, each over its white cells.
  auto drawLines = [&](int k, const QColor& colour) {
    if (bitmap.isNull()) return;
    QPainter p(&bitmap);
    p.setFont(font);
    p.setPen(colour);
    for (int i = 0; i < n; ++i) {
      const int y = pbh - k + i * th;
      if (lines[i].isEmpty() || y >= pbh || y + th <= 0) continue;
      p.fillRect(1, y, widths[i], th, Qt::white);
      p.drawText(1, y + fm.ascent(), lines[i]);
    }
  };

  bool stopped = false;
  for (int k = 1; k <= h; ++k) {
    drawLines(k, Qt::blue);
    PaintBox1->Draw(bitmap);
    winapi::Sleep(kPauseImage);
    Application->ProcessMessages();
    // Closing the window stops the history.
    if (shown && !isVisible()) {
      stopped = true;
      break;
    }
    // The last picture is never erased.
    if (k < h) drawLines(k, Qt::white);
    PaintBox1->Draw(bitmap);
  }
  // The last picture stays; messages are still handled at the frames' pace
  // meanwhile, so that a close ends the hold at once too.
  for (int reste = stopped ? 0 : kPauseFin; reste > 0; reste -= kPasPauseFin) {
    winapi::Sleep(std::min(reste, kPasPauseFin));
    Application->ProcessMessages();
    if (shown && !isVisible()) break;
  }
}
