// A main window started in a folder of its own, with scripted dialogs and a
// fake clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Kor_Pgr.h"
#include "platform/vcl/forms.h"
#include "support/fake_clock.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

// Rows of the draw grid, each as its three cells.
using RowList = std::vector<std::vector<std::string>>;

class MainWindowTest : public ::testing::Test {
 protected:
  // Starts the program "from" the temporary folder.
  void Start() {
    vcl::Application->ExeName = dir.File("Korvane");
    vcl::Application->ResetTerminated();
    window = std::make_unique<TKorF_Pgr>();
  }
  void TearDown() override {
    window.reset();
    vcl::Application->ResetTerminated();
  }
  vcl::TStringGrid* Grid() const { return window->SG_korvane; }
  // The grid's rows below the headings.
  RowList Rows() const {
    RowList out;
    for (int r = 1; r < Grid()->RowCount(); ++r)
      out.push_back({Grid()->Cells(0, r), Grid()->Cells(1, r), Grid()->Cells(2, r)});
    return out;
  }

  TempDir dir;
  ScriptedDialogs dialogs;
  FakeClock clock;
  std::unique_ptr<TKorF_Pgr> window;
};
