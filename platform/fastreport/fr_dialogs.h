// Every modal window of the report engine goes through this seam: the
// progress windows of the preparation and of a print, the preview, the print
// dialog, the file dialogs of the preview and its search prompt. The
// engine's plain message boxes (its "Erreur" box, the preview's help) go
// through vcl::IDialogs. The default shows real Qt windows; tests install their own.
#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>
#include <string>

class QPrinter;
class QWidget;

namespace fr {

class TfrPreviewForm;

// The progress window, open while a report is prepared; closing it (the
// object's end) takes it away.
class IProgress {
 public:
  virtual ~IProgress() = default;
  // Tells how far the preparation is: the page being filled (from 1), the
  // current record (from 0) and the number of records (-1 when unknown).
  // False once the user has asked to cancel.
  virtual bool Update(int page, int record, int recordCount) = 0;
};

// The progress window of a print, open while the pages go to the printer or
// the PDF file; closing it (the object's end) takes it away.
class IPrintProgress {
 public:
  virtual ~IPrintProgress() = default;
  // Tells that sheet `sheet` (from 1) of `sheetCount` is about to be
  // printed. False once the user has asked to cancel.
  virtual bool Update(int sheet, int sheetCount) = 0;
};

// A file dialog. Texts are Windows-1252; paths native.
struct FileRequest {
  std::string title;
  std::string filter;         // Qt form: "Description (*.ext)"
  std::string defaultSuffix;  // added to a name typed without one
  std::string initialDir;
};

class IReportDialogs {
 public:
  virtual ~IReportDialogs() = default;
  virtual std::unique_ptr<IProgress> BeginProgress(QWidget* parent) = 0;
  virtual std::unique_ptr<IPrintProgress> BeginPrintProgress(QWidget* parent) = 0;
  // Shows the preview modally; returns when the user has closed it.
  virtual void ShowPreview(TfrPreviewForm& preview) = 0;
  // The system's print dialog for a report of `pageCount` pages; true when
  // the user chose to print, with the choices in `printer`.
  virtual bool PrintDialog(QPrinter& printer, int pageCount, QWidget* parent) = 0;
  virtual bool SaveFile(const FileRequest& request, std::string& path, QWidget* parent) = 0;
  virtual bool OpenFile(const FileRequest& request, std::string& path, QWidget* parent) = 0;
  // Asks for the text to find, `text` holding the last one; false when cancelled.
  virtual bool AskFindText(std::string& text, QWidget* parent) = 0;
};

// The seam in use; never null.
IReportDialogs& ReportDialogs();
// Installs a seam (not owned); nullptr restores the Qt windows.
void SetReportDialogs(IReportDialogs* dialogs);

// The time, in milliseconds, by which the progress windows wait before they
// show and between two looks at the window messages. The default is a
// monotonic clock; tests install their own (an empty function restores it).
void SetProgressTime(std::function<qint64()> now);

class QtReportDialogs : public IReportDialogs {
 public:
  std::unique_ptr<IProgress> BeginProgress(QWidget* parent) override;
  std::unique_ptr<IPrintProgress> BeginPrintProgress(QWidget* parent) override;
  void ShowPreview(TfrPreviewForm& preview) override;
  bool PrintDialog(QPrinter& printer, int pageCount, QWidget* parent) override;
  bool SaveFile(const FileRequest& request, std::string& path, QWidget* parent) override;
  bool OpenFile(const FileRequest& request, std::string& path, QWidget* parent) override;
  bool AskFindText(std::string& text, QWidget* parent) override;
};

}  // namespace fr
