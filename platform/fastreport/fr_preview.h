// The preview window: the prepared pages one below the other, and a tool
// bar of buttons to zoom, load and save prepared reports, print, find a
// text, get help and leave. Only the pages in view are painted, so a report
// of any length scrolls to its last page.
#pragma once

#include <QDialog>
#include <QList>
#include <optional>
#include <string>
#include <vector>

#include "platform/fastreport/fr_prepared.h"

class QAbstractScrollArea;
class QLabel;
class QMenu;
class QToolButton;

namespace fr {

enum TfrPreviewButton : unsigned {
  pbZoom = 1,
  pbLoad = 2,
  pbSave = 4,
  pbPrint = 8,
  pbFind = 16,
  pbHelp = 32,
  pbExit = 64,
};
using TfrPreviewButtons = unsigned;
constexpr TfrPreviewButtons pbAll = pbZoom | pbLoad | pbSave | pbPrint | pbFind | pbHelp | pbExit;

// The zoom the preview opens with: pzDefault and pzPageWidth fit the page's
// width to the window, pzOnePage shows a whole page.
enum TfrPreviewZoom { pzDefault, pzPageWidth, pzOnePage };

class TfrPreviewForm : public QDialog {
  Q_OBJECT

 public:
  // Shows `report`, which a load replaces.
  TfrPreviewForm(TfrPreparedReport& report, TfrPreviewButtons buttons, TfrPreviewZoom zoom, QWidget* parent = nullptr);
  ~TfrPreviewForm() override;

  // The buttons, left to right, and one of them (null when not shown).
  QList<QToolButton*> Buttons() const;
  QToolButton* Button(TfrPreviewButton which) const;
  // The zoom button's choices.
  QMenu* ZoomMenu() const { return zoomMenu_; }

  // The buttons' commands.
  void SetZoomPageWidth();
  void SetZoomWholePage();
  void SetZoomPercent(int percent);
  void LoadClick();
  void SaveClick();
  void PrintClick();
  void FindClick();
  void HelpClick();

  // 1 shows the pages at their real size.
  double ZoomFactor() const { return zoom_; }
  // The page in the middle of the view, from 0; the last page once the view
  // is scrolled to the end.
  int CurrentPage() const;
  // Brings a page's top to the top of the view (Home and End go to the
  // first and last page).
  void ShowPage(int page);
  // The scrolled area that shows the pages.
  QAbstractScrollArea* PageArea() const;
  // The hit of the last search, if any.
  std::optional<Hit> CurrentHit() const;
  // The status line: page, zoom, search.
  QString StatusText() const;
  TfrPreparedReport& Report() const { return report_; }

  // The help text (Windows-1252).
  std::string HelpText() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  enum class ZoomMode { PageWidth, WholePage, Fixed };
  friend class PageView;

  QToolButton* AddButton(TfrPreviewButton which, const char* text, const char* tip, const QKeySequence& key,
                         void (TfrPreviewForm::*command)());
  void ApplyZoom();
  void ReportChanged();
  void UpdateStatus();
  void ShowHit();
  void UpdateTitle();

  TfrPreparedReport& report_;
  TfrPreviewButtons shown_;
  std::vector<std::pair<TfrPreviewButton, QToolButton*>> buttons_;
  QMenu* zoomMenu_ = nullptr;
  class PageView* view_ = nullptr;
  QLabel* status_ = nullptr;
  ZoomMode zoomMode_ = ZoomMode::PageWidth;
  double zoom_ = 1.0;
  std::string findText_;
  std::vector<Hit> hits_;
  int hitIndex_ = -1;
  std::string lastDir_;
};

}  // namespace fr
