// The main window: the draw grid, the menu and every command of it.
#pragma once

#include <QMainWindow>
#include <string>

#include "platform/fastreport/fr_report.h"
#include "platform/indy/idhttp.h"
#include "platform/rtl/datetime.h"
#include "platform/vcl/classes.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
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
  // The report's data source, one record per grid row below the headings,
  // and the report component.
  fr::TfrUserDataset frUserDataset1{"frUserDataset1"};
  fr::TfrReport frReport1;
  // The HTTP client of the new-version check.
  indy::TIdHTTP IdHTTP1;

  // Event handlers, in declaration order.
  void Quitter1Click(QObject* Sender);
  void FormCreate(QObject* Sender);
  void FormResize(QObject* Sender);
  void Nepasvrifierlamisejour1Click(QObject* Sender);
  void FormDestroy(QObject* Sender);
  void Chargement1Click(QObject* Sender);
  void orvane2Click(QObject* Sender);
  void orvane1Click(QObject* Sender);
  // The report's value event: the teams and label of the current record,
  // the date and time of the draw.
  void frReport1GetValue(const std::string& ParName, fr::TfrValue& ParValue);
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
  void moveEvent(QMoveEvent* event) override;
  bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  void Connect(QAction* action, void (TKorF_Pgr::*handler)(QObject*));
  void SuitCadre();
  // The declared outer size, 500 x 500, and the place in the middle of the
  // screen, until the desktop has framed the window.
  vcl::TFormFrame cadre_{this, QSize(500, 500), [this] { SuitCadre(); }};
  // The outer width that the columns were last sized from.
  int largeurVue_ = -1;

  // Gives the report components their layout settings.
  void RegleComposantsImpression();
};

// The main window; assigned before its construction runs FormCreate.
extern TKorF_Pgr* KorF_Pgr;

// The team names of the last load; created by FormCreate, freed by FormDestroy.
extern vcl::TStringList* ListeEquipes;

// The columns of the draw grid SG_korvane; row 0 holds the headings.
constexpr int kColRecevante = 0;  // home team
constexpr int kColVisiteuse = 1;  // visiting team
constexpr int kColLibelle = 2;    // match label

// Results file: write the grid's drawn rows, read them back, its date.
void SauveQMX();
void ChargeQMX();
rtl::TDateTime DateQMX();
// Undoes a saving of the results file of `dossier` that was cut short, then
// starts reading the file, when it is long, on a
// thread of its own, so that the start-up's ChargeQMX finds its rows read
// while the window was being built; OubliePrelectureQMX drops what the next
// ChargeQMX hasn't taken (the start-up calls it once its own reading is
// past).
void PrelitQMX(const std::string& dossier);
void OubliePrelectureQMX();

// --- Settings file and new-version check

// Base address of the update site: scheme and host, without a trailing "/".
// Empty: no request is ever sent.
extern std::string SiteMaj;

// One GET of the address through the main window's HTTP client: true exactly
// when the reply's status is 200, false for every failure. Shows nothing.
bool VerifPage(const std::string& adresse);

// --- Loading the teams

// Fills ListeEquipes from a ";"-separated team file: one team per line, named
// by its field 0, lines whose field 0 is empty or "0" skipped. The list is
// replaced only once the whole file has been read; EFOpenError when the file
// can't be opened (the list is then untouched).
void ChargeCSV(const std::string& FileName);

// Fills ListeEquipes from a saved team-list page (UTF-8): the page is
// recognised by its heading, and each team row by the markup line that opens
// it, the team's name standing six lines below. An unrecognised page empties
// the list. EFOpenError when the file can't be opened; EStringListError
// ("Indice de liste hors limites (N)") when the last row's name line lies past
// the end of the file. The list is replaced only when the whole page has been
// scanned: on either error it keeps what it held.
void ChargeHTM(const std::string& FileName);

// True when at least one line of Page (the bytes of a page as read; lines cut
// as every text file's, a NUL byte ending the text), with its blanks (0x20)
// removed, contains Marker.
bool TrouveTitre(std::string_view Page, std::string_view Marker);

// The team name that one page line holds: leading blanks dropped, character
// references and the bytes that follow them skipped up to the next two-byte
// letter, and the two-byte forms of é, è, ç, î and É turned into their
// Windows-1252 bytes (other forms beginning with C3 vanish).
std::string DecodeNom(std::string_view Line);
