// The about window: the author, the version, the e-mail link, and the
// version history that rises through the window.
#pragma once

#include <QTextEdit>
#include <QWidget>
#include <string>

#include "platform/vcl/classes.h"
#include "platform/vcl/extctrls.h"
#include "ui_aprop.h"

class TApropos : public QWidget, public Ui::TApropos {
  Q_OBJECT

 public:
  // Loads the layout, then runs FormCreate; the window stays hidden. The
  // style of the layout (fonts, colours) and the sizing of the labels to
  // their text wait for the first show (Prepare): nothing of them is seen
  // before, and most runs never show the window.
  explicit TApropos(QWidget* parent = nullptr);
  // Runs FormDestroy.
  ~TApropos() override;

  // The memo of the two lines that invite comments; made by Prepare, at the
  // first show (null before).
  QTextEdit* Memo1 = nullptr;

  // Event handlers.
  void Button1Click(QObject* Sender);
  void Label3Click(QObject* Sender);
  void Label3MouseEnter(QObject* Sender);
  void Label3MouseLeave(QObject* Sender);
  void FormCreate(QObject* Sender);
  void FormDestroy(QObject* Sender);

  // Shows the window without making it modal and brings it to the front.
  void Show();
  // The caption as the program's text (Windows-1252).
  std::string Caption() const;
  // True while the version history plays.
  bool Animating() const { return animating_; }
  // Applies the layout's style, sets the memo's lines and sizes the labels
  // to their text; once, at the latest when the window is first shown.
  void Prepare();
  bool Prepared() const { return prepared_; }

  void setVisible(bool visible) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  // A label takes the size of its text; a right-aligned one keeps its right
  // edge, any other its left edge.
  static void AutoSize(QLabel* label);
  void SetLabelText(QLabel* label, const std::string& text);

  bool prepared_ = false;
  // Centres the frame anew once the desktop has told its size.
  void VoirCadre();
  void CentreAvecCadre();

  bool shownOnce_ = false;
  bool centreAvecCadre_ = false;
  bool cadreAVoir_ = false;
  bool animating_ = false;
  bool linkPressed_ = false;
};

// The about window; assigned before its construction runs FormCreate.
extern TApropos* Apropos;

// The version-history lines; created by FormCreate, freed by FormDestroy.
extern vcl::TStringList* ListeHisto;

// The e-mail link: "mailto:", the link address and "?subject=", then the
// subject that the last click on the link put behind them (Windows-1252).
extern std::string AdresseMail;
// The part of AdresseMail that never changes.
const std::string& PrefixeMail();
