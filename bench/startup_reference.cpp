// The yardstick of the start-up benchmark: the least Qt program of the same
// shape as Korvane's main window (a main window of 500 x 500 with a menu
// bar and a table of three columns), shown, then the message loop.
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Reference"));
  QMenu* file = window.menuBar()->addMenu(QStringLiteral("Fichier"));
  file->addAction(QStringLiteral("Ouvrir"));
  file->addSeparator();
  QAction* quit = file->addAction(QStringLiteral("Quitter"));
  QObject::connect(quit, &QAction::triggered, &app, &QApplication::quit);
  window.menuBar()->addAction(QStringLiteral("Imprimer"));
  auto* table = new QTableWidget(50, 3, &window);
  table->setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("B"), QString()});
  window.setCentralWidget(table);
  window.resize(500, 500);
  window.show();
  return app.exec();
}
