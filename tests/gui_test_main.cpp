#include <gtest/gtest.h>

#include <QApplication>

// Widget tests share one QApplication on the offscreen platform, unless a run names another (the
// perspective views' tests run on a virtual X server).
int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
