// Test entry: a Qt application on the offscreen platform, then GoogleTest.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("KORVANE_SOURCE_DIR")) qputenv("KORVANE_SOURCE_DIR", KORVANE_SOURCE_DIR);
  if (qEnvironmentVariableIsEmpty("KORVANE_BUILD_DIR")) qputenv("KORVANE_BUILD_DIR", KORVANE_BUILD_DIR);
  std::signal(SIGXFSZ, SIG_IGN);
  // The file writer's recovery files go to a state folder of the test
  // program's own (others may pass through it: see Unprivileged).
  QTemporaryDir state;
  ::chmod(QFile::encodeName(state.path()).constData(), 0755);
  qputenv("XDG_STATE_HOME", QFile::encodeName(state.path() + QStringLiteral("/state")));
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
