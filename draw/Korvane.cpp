// Program entry: application title, the two windows, the message loop.
#include <QApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <csignal>
#include <cstdio>
#include <memory>

#include "Kor_Pgr.h"
#include "aprop.h"
#include "platform/vcl/forms.h"

int main(int argc, char** argv) {
  // A write past a file-size limit fails with an error instead of ending the
  // program.
  std::signal(SIGXFSZ, SIG_IGN);
  // A desktop program needs a display; say so plainly when there is none.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    std::fprintf(stderr,
                 "Korvane : aucun \xC3\xA9" "cran graphique n'est disponible (DISPLAY n'est pas d\xC3\xA9" "fini).\n"
                 "Lancez Korvane depuis une session graphique, ou sous xvfb-run.\n");
    return 1;
  }
  QApplication app(argc, argv);
  // The platform's own dialogs (open dialog, print dialog) speak French too.
  QTranslator qtFrancais;
  if (qtFrancais.load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(&qtFrancais);
  vcl::Application->Title = "Korvane";
  vcl::Application->ExeName = QCoreApplication::applicationFilePath().toUtf8().toStdString();
  app.setQuitOnLastWindowClosed(false);

  auto main = std::make_unique<TKorF_Pgr>();
  // The about window is created here, hidden, right after the main window.
  auto about = std::make_unique<TApropos>();

  int rc = 0;
  if (!vcl::Application->Terminated()) {
    main->show();
    rc = vcl::Application->Exec();
  }
  // Windows go in the reverse order of their creation.
  about.reset();
  main.reset();
  return rc;
}
