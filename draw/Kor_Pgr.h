// The main window: the draw grid, the menu and every command of it.
#pragma once

#include <QMainWindow>
#include <string>

#include "platform/rtl/datetime.h"
#include "platform/vcl/classes.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/grids.h"
#include "ui_Kor_Pgr.h"

class QAction;

class TKorF_Pgr : public QMainWindow, public Ui::TKorF_Pgr {
  Q_OBJECT

 public:
  // Loads the layout, then runs FormCreate and the first FormResize.
  explicit TKorF_Pgr(QWidget* parent = nullptr);
  // Runs FormDestroy before the components go.
  ~TKorF_Pgr() override;

  // Components that the layout file doesn't hold.
  QAction* N1 = nullptr;  // the separator above "Aide"
  vcl::TOpenDialog OD_Charge;

  // Event handlers, in declaration order.
  void Quitter1Click(QObject* Sender);
  void FormCreate(QObject* Sender);
  void FormResize(QObject* Sender);
  void Nepasvrifierlamisejour1Click(QObject* Sender);
  void FormDestroy(QObject* Sender);
  void Chargement1Click(QObject* Sender);
  void orvane2Click(QObject* Sender);
  void orvane1Click(QObject* Sender);
  void Apropos1Click(QObject* Sender);
  void Aidegnrale1Click(QObject* Sender);
  void Aide1Click(QObject* Sender);

  // Steps 3 to 8 of the start-up: the settings file and the new-version check.
  void ReglagesEtMiseAJour();

  // The draw submenu's enabled state (the submenu and its entry in the menu).
  bool Orvane2Enabled() const;
  void SetOrvane2Enabled(bool on);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Connect(QAction* action, void (TKorF_Pgr::*handler)(QObject*));
  bool shownOnce_ = false;

  // --- Members of the settings and new-version check (public ones go above)
  // --- Members of loading the teams
  // --- Members of the draw
  // --- Members of printing
  // --- Members of the help and about commands
};

// The main window; assigned before its construction runs FormCreate.
extern TKorF_Pgr* KorF_Pgr;

// The team names of the last load; created by FormCreate, freed by FormDestroy.
extern vcl::TStringList* ListeEquipes;

// Results file: write the grid's drawn rows, read them back, its date.
void SauveQMX();
void ChargeQMX();
rtl::TDateTime DateQMX();

// --- Settings file and new-version check

// --- Loading the teams

// --- The draw

// --- Printing

// --- Help documents and the about window
