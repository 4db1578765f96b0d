#include "platform/fastreport/fr_dialogs.h"

#include <QCoreApplication>
#include <algorithm>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/fastreport/fr_preview.h"
#include "platform/rtl/ansi.h"

namespace fr {
namespace {

IReportDialogs* g_dialogs = nullptr;

QtReportDialogs& DefaultDialogs() {
  static QtReportDialogs d;
  return d;
}

std::function<qint64()> g_time;

qint64 NowMs() {
  if (g_time) return g_time();
  static const QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return clock.elapsed();
}

// A progress window. It appears only when the work lasts long enough to be
// seen; from then on it is modal and keeps the program answering: the window
// messages run at every look, 40 ms apart. "Annuler", Escape or closing the
// window asks to cancel.
class ProgressWindow {
 public:
  ProgressWindow(QWidget* parent, const QString& title) : dialog_(parent), start_(NowMs()) {
    dialog_.setWindowTitle(title);
    dialog_.setWindowModality(Qt::ApplicationModal);
    dialog_.setMinimumWidth(340);
    label_ = new QLabel(&dialog_);
    bar_ = new QProgressBar(&dialog_);
    auto* cancel = new QPushButton(QStringLiteral("Annuler"), &dialog_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(&dialog_);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, &dialog_, [this] { cancelled_ = true; });
    QObject::connect(&dialog_, &QDialog::rejected, &dialog_, [this] { cancelled_ = true; });
  }
  ~ProgressWindow() { dialog_.hide(); }

 protected:
  // Whether to look at the window now: not before the delay, nor within
  // 40 ms of the last look, nor once cancelled.
  bool Due() {
    if (cancelled_) return false;
    const qint64 now = NowMs() - start_;
    if (now - lastLook_ < 40) return false;
    lastLook_ = now;
    return dialog_.isVisible() || now >= 300;
  }

  // Shows the text and the bar (max 0: no known end), then lets the window
  // messages run.
  void Show(const QString& text, int value, int max) {
    label_->setText(text);
    bar_->setRange(0, max);
    bar_->setValue(value);
    if (!dialog_.isVisible()) dialog_.show();
    QCoreApplication::processEvents();
  }

  bool cancelled_ = false;

 private:
  QDialog dialog_;
  QLabel* label_ = nullptr;
  QProgressBar* bar_ = nullptr;
  qint64 start_ = 0;
  qint64 lastLook_ = -1000;
};

class QtProgress : public IProgress, ProgressWindow {
 public:
  explicit QtProgress(QWidget* parent) : ProgressWindow(parent, rtl::FromAnsi("Pr\xE9paration du rapport")) {}

  bool Update(int page, int record, int recordCount) override {
    if (!Due()) return !cancelled_;
    QString text = rtl::FromAnsi("Pr\xE9paration de la page ") + QString::number(page) + QChar(0x2026);
    if (recordCount >= 0) {
      text += QStringLiteral("\n") + rtl::FromAnsi("Enregistrement ") + QString::number(std::min(record + 1, recordCount)) +
              QStringLiteral(" sur ") + QString::number(recordCount);
      Show(text, std::min(record, recordCount), std::max(recordCount, 1));
    } else {
      Show(text, 0, 0);
    }
    return !cancelled_;
  }
};

class QtPrintProgress : public IPrintProgress, ProgressWindow {
 public:
  explicit QtPrintProgress(QWidget* parent) : ProgressWindow(parent, QStringLiteral("Impression du rapport")) {}

  bool Update(int sheet, int sheetCount) override {
    if (!Due()) return !cancelled_;
    Show(QStringLiteral("Impression de la page ") + QString::number(sheet) + QStringLiteral(" sur ") +
             QString::number(sheetCount) + QChar(0x2026),
         std::max(0, sheet - 1), std::max(sheetCount, 1));
    return !cancelled_;
  }
};

QString Path(const std::string& nativePath) { return QString::fromUtf8(nativePath.data(), static_cast<qsizetype>(nativePath.size())); }

bool RunFileDialog(const FileRequest& r, std::string& path, QWidget* parent, bool save) {
  QFileDialog dlg(parent, rtl::FromAnsi(r.title), Path(r.initialDir), rtl::FromAnsi(r.filter));
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!r.defaultSuffix.empty()) dlg.setDefaultSuffix(rtl::FromAnsi(r.defaultSuffix));
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  path = dlg.selectedFiles().first().toUtf8().toStdString();
  return true;
}

}  // namespace

IReportDialogs& ReportDialogs() { return g_dialogs ? *g_dialogs : DefaultDialogs(); }

void SetReportDialogs(IReportDialogs* dialogs) { g_dialogs = dialogs; }

void SetProgressTime(std::function<qint64()> now) { g_time = std::move(now); }

std::unique_ptr<IProgress> QtReportDialogs::BeginProgress(QWidget* parent) {
  return std::make_unique<QtProgress>(parent);
}

std::unique_ptr<IPrintProgress> QtReportDialogs::BeginPrintProgress(QWidget* parent) {
  return std::make_unique<QtPrintProgress>(parent);
}

void QtReportDialogs::ShowPreview(TfrPreviewForm& preview) { preview.exec(); }

bool QtReportDialogs::PrintDialog(QPrinter& printer, int pageCount, QWidget* parent) {
  QPrintDialog dlg(&printer, parent);
  dlg.setWindowTitle(QStringLiteral("Imprimer"));
  // Only what the print honours: output to a PDF file, a range of pages,
  // copies collated or not (the dialog always offers copies and the reverse
  // order). No paper choice: every page prints on paper of its own size.
  dlg.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                 QAbstractPrintDialog::PrintCollateCopies);
  dlg.setMinMax(1, pageCount);
  dlg.setFromTo(1, pageCount);
  return dlg.exec() == QDialog::Accepted;
}

bool QtReportDialogs::SaveFile(const FileRequest& request, std::string& path, QWidget* parent) {
  return RunFileDialog(request, path, parent, true);
}

bool QtReportDialogs::OpenFile(const FileRequest& request, std::string& path, QWidget* parent) {
  return RunFileDialog(request, path, parent, false);
}

bool QtReportDialogs::AskFindText(std::string& text, QWidget* parent) {
  QInputDialog dlg(parent);
  dlg.setWindowTitle(QStringLiteral("Rechercher"));
  dlg.setLabelText(rtl::FromAnsi("Texte \xE0 rechercher :"));
  dlg.setTextValue(rtl::FromAnsi(text));
  dlg.setOkButtonText(QStringLiteral("Rechercher"));
  dlg.setCancelButtonText(QStringLiteral("Annuler"));
  if (dlg.exec() != QDialog::Accepted) return false;
  text = rtl::ToAnsi(dlg.textValue());
  return true;
}

}  // namespace fr
