// The main window of a child run, started offscreen in a given folder (as
// the program in that folder would be) and painted once, as a user first
// sees it. The application object must exist.
#pragma once

#include <QApplication>
#include <memory>
#include <string>

#include "Kor_Pgr.h"
#include "platform/vcl/forms.h"

inline std::unique_ptr<TKorF_Pgr> ShowMainWindow(const std::string& folder) {
  vcl::Application->ExeName = folder + "/Korvane";
  auto window = std::make_unique<TKorF_Pgr>();
  window->show();
  QApplication::processEvents();
  window->SG_korvane->viewport()->repaint();
  return window;
}
