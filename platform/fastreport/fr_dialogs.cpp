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

// The progress window. It appears only when the preparation lasts long
// enough to be seen; from then on it is modal and keeps the program
// answering.
class QtProgress : public IProgress {
 public:
  explicit QtProgress(QWidget* parent) : dialog_(parent) {
    dialog_.setWindowTitle(rtl::FromAnsi("Pr\xE9paration du rapport"));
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
    timer_.start();
  }
  ~QtProgress() override { dialog_.hide(); }

  bool Update(int page, int record, int recordCount) override {
    const qint64 now = timer_.elapsed();
    if (now - lastPump_ < 40) return !cancelled_;
    lastPump_ = now;
    if (!dialog_.isVisible()) {
      if (now < 300) return !cancelled_;
      dialog_.show();
    }
    QString text = rtl::FromAnsi("Pr\xE9paration de la page ") + QString::number(page) + QChar(0x2026);
    if (recordCount >= 0) {
      text += QStringLiteral("\n") + rtl::FromAnsi("Enregistrement ") + QString::number(std::min(record + 1, recordCount)) +
              QStringLiteral(" sur ") + QString::number(recordCount);
      bar_->setRange(0, std::max(recordCount, 1));
      bar_->setValue(std::min(record, recordCount));
    } else {
      bar_->setRange(0, 0);
    }
    label_->setText(text);
    QCoreApplication::processEvents();
    return !cancelled_;
  }

 private:
  QDialog dialog_;
  QLabel* label_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QElapsedTimer timer_;
  qint64 lastPump_ = -1000;
  bool cancelled_ = false;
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

std::unique_ptr<IProgress> QtReportDialogs::BeginProgress(QWidget* parent) {
  return std::make_unique<QtProgress>(parent);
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
