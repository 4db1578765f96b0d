// A scripted stand-in for the report engine's modal windows: it records what
// would have been shown and answers from a script, so that tests never block.
#pragma once

#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/fastreport/fr_dialogs.h"
#include "platform/fastreport/fr_preview.h"

class ScriptedReportDialogs : public fr::IReportDialogs {
 public:
  ScriptedReportDialogs() { fr::SetReportDialogs(this); }
  ~ScriptedReportDialogs() override {
    fr::SetReportDialogs(nullptr);
    fr::SetProgressTime({});
  }

  // Progress windows opened, still open, and every update (page, record, count).
  int progressOpened = 0;
  int progressOpen = 0;
  std::vector<std::tuple<int, int, int>> updates;
  // The update (counted from 0) at which the user presses "Annuler"; -1 never.
  int cancelAtUpdate = -1;

  // Print progress windows opened, still open, and every update (sheet,
  // sheet count); the update (from 0) at which the user cancels, -1 never.
  int printProgressOpened = 0;
  int printProgressOpen = 0;
  std::vector<std::pair<int, int>> printUpdates;
  int cancelPrintAtUpdate = -1;
  // With `realPrintWindow`, each update also goes to the engine's own print
  // progress window, on a clock that moves `msPerSheet` ms per sheet and
  // nothing else (none of the test's time counts); `onPrintUpdate` runs
  // after each of them.
  bool realPrintWindow = false;
  int msPerSheet = 3;
  qint64 printTimeMs = 0;
  std::function<void(int, int)> onPrintUpdate;

  // Previews shown, what each showed (a copy, unless `keepShown` is off,
  // for very long reports), and a hook run while one is open.
  int previews = 0;
  bool keepShown = true;
  std::vector<fr::TfrPreparedReport> shown;
  std::vector<QWidget*> previewParents;
  std::function<void(fr::TfrPreviewForm&)> onPreview;

  // Print dialogs shown; the answer (default: cancelled) may set the printer.
  int printDialogs = 0;
  std::vector<int> printPageCounts;
  std::function<bool(QPrinter&, int)> onPrint;

  // File dialogs: the requests, and the answers (an empty path cancels).
  std::vector<fr::FileRequest> saveRequests, openRequests;
  std::deque<std::string> saveAnswers, openAnswers;

  // Search prompts: the text each one held, and the answers (none: cancel).
  std::vector<std::string> findPrompts;
  std::deque<std::string> findAnswers;

  std::unique_ptr<fr::IProgress> BeginProgress(QWidget*) override {
    ++progressOpened;
    return std::make_unique<Progress>(*this);
  }
  std::unique_ptr<fr::IPrintProgress> BeginPrintProgress(QWidget* parent) override {
    ++printProgressOpened;
    std::unique_ptr<fr::IPrintProgress> real;
    if (realPrintWindow) {
      fr::SetProgressTime([this] { return printTimeMs; });
      real = fr::QtReportDialogs().BeginPrintProgress(parent);
    }
    return std::make_unique<PrintProgress>(*this, std::move(real));
  }
  void ShowPreview(fr::TfrPreviewForm& preview) override {
    ++previews;
    if (keepShown) shown.push_back(preview.Report());
    previewParents.push_back(preview.parentWidget());
    if (onPreview) onPreview(preview);
  }
  bool PrintDialog(QPrinter& printer, int pageCount, QWidget*) override {
    ++printDialogs;
    printPageCounts.push_back(pageCount);
    return onPrint ? onPrint(printer, pageCount) : false;
  }
  bool SaveFile(const fr::FileRequest& r, std::string& path, QWidget*) override {
    saveRequests.push_back(r);
    return Answer(saveAnswers, path);
  }
  bool OpenFile(const fr::FileRequest& r, std::string& path, QWidget*) override {
    openRequests.push_back(r);
    return Answer(openAnswers, path);
  }
  bool AskFindText(std::string& text, QWidget*) override {
    findPrompts.push_back(text);
    if (findAnswers.empty()) return false;
    text = findAnswers.front();
    findAnswers.pop_front();
    return true;
  }

 private:
  class Progress : public fr::IProgress {
   public:
    explicit Progress(ScriptedReportDialogs& d) : d_(d) { ++d_.progressOpen; }
    ~Progress() override { --d_.progressOpen; }
    bool Update(int page, int record, int count) override {
      const int n = static_cast<int>(d_.updates.size());
      d_.updates.emplace_back(page, record, count);
      return n != d_.cancelAtUpdate;
    }

   private:
    ScriptedReportDialogs& d_;
  };

  class PrintProgress : public fr::IPrintProgress {
   public:
    PrintProgress(ScriptedReportDialogs& d, std::unique_ptr<fr::IPrintProgress> real) : d_(d), real_(std::move(real)) {
      ++d_.printProgressOpen;
    }
    ~PrintProgress() override { --d_.printProgressOpen; }
    bool Update(int sheet, int sheetCount) override {
      const int n = static_cast<int>(d_.printUpdates.size());
      d_.printUpdates.emplace_back(sheet, sheetCount);
      bool go = n != d_.cancelPrintAtUpdate;
      if (real_) {
        d_.printTimeMs += d_.msPerSheet;
        go = real_->Update(sheet, sheetCount) && go;
      }
      if (d_.onPrintUpdate) d_.onPrintUpdate(sheet, sheetCount);
      return go;
    }

   private:
    ScriptedReportDialogs& d_;
    std::unique_ptr<fr::IPrintProgress> real_;
  };

  static bool Answer(std::deque<std::string>& answers, std::string& path) {
    if (answers.empty()) return false;
    path = answers.front();
    answers.pop_front();
    return !path.empty();
  }
};

// The text of a PDF file as poppler's pdftotext reads it (pages `first` to
// `last`, 0 for all), or a null string when the tool is missing.
inline QString PdfText(const std::string& path, int first = 0, int last = 0) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (tool.isEmpty()) return QString();
  QStringList args{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
  if (first > 0) args << QStringLiteral("-f") << QString::number(first);
  if (last > 0) args << QStringLiteral("-l") << QString::number(last);
  args << QString::fromStdString(path) << QStringLiteral("-");
  QProcess p;
  p.start(tool, args);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// What poppler's pdfinfo says of a PDF file, or a null string without it.
inline QString PdfInfo(const std::string& path) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
  if (tool.isEmpty()) return QString();
  QProcess p;
  p.start(tool, {QString::fromStdString(path)});
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

inline bool HavePdfTools() {
  return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
         !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}
