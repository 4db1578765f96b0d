// The report component: it loads a template, prepares it over a data source,
// asking the program for the value of every variable, and shows the result
// in its modal preview, from which the user prints.
#pragma once

#include <functional>
#include <string>

#include "platform/fastreport/fr_dataset.h"
#include "platform/fastreport/fr_preview.h"
#include "platform/fastreport/fr_prepared.h"
#include "platform/fastreport/fr_template.h"
#include "platform/fastreport/fr_value.h"

class QWidget;

namespace fr {

enum TfrReportType { rtSimple };

// The value event: the name of a variable and its value, unassigned on the
// way in; the handler sets it or leaves it for the report to resolve.
using TDetailEvent = std::function<void(const std::string& ParName, TfrValue& ParValue)>;

class TfrReport {
 public:
  TfrReport() = default;
  TfrReport(const TfrReport&) = delete;
  TfrReport& operator=(const TfrReport&) = delete;

  // The data source of every master data band that names none.
  TfrUserDataset* Dataset = nullptr;
  TfrPreviewZoom InitialZoom = pzDefault;
  TfrPreviewButtons PreviewButtons = pbAll;
  bool ShowProgress = true;
  TfrReportType ReportType = rtSimple;
  // The prepared report's title: the preview's caption and the print job's name.
  std::string Title;
  TDetailEvent OnGetValue;
  // The preview's owner window; null: the application's main window.
  QWidget* PreviewParent = nullptr;

  // Loads a template. False, the report unchanged, when there is no such
  // file (or it names a folder). A file that exists but can't be read raises
  // EFOpenError. A file that is no readable template is reported in an
  // "Erreur" box and leaves the report without pages; false then too.
  bool LoadFromFile(const std::string& nativePath);
  // Prepares the report, with the progress window when ShowProgress is set.
  // True when at least one page was prepared. An error while preparing stops
  // it, is shown in the "Erreur" box, and leaves no page; so does a cancel,
  // without a message.
  bool PrepareReport();
  // Shows the prepared pages in the modal preview, if there are any; returns
  // when it is closed.
  void ShowPreparedReport();
  // Prepares, then shows the preview.
  void ShowReport();

  const ReportTemplate& Pages() const { return template_; }
  TfrPreparedReport& EMFPages() { return prepared_; }

  // The variables the report resolves itself (capitals ignored): PAGE#, the
  // page's number; TOTALPAGES, the number of pages; LINE#, the record's
  // number in its data band, from 1. Any other name prints as nothing.
  static bool IsOwnVariable(const std::string& name);

 private:
  ReportTemplate template_;
  TfrPreparedReport prepared_;
};

}  // namespace fr
