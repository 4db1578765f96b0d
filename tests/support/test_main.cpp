// Test entry: a Qt application on the offscreen platform, then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <csignal>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("KORVANE_SOURCE_DIR")) qputenv("KORVANE_SOURCE_DIR", KORVANE_SOURCE_DIR);
  if (qEnvironmentVariableIsEmpty("KORVANE_BUILD_DIR")) qputenv("KORVANE_BUILD_DIR", KORVANE_BUILD_DIR);
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
