// Test programs of the session core own one QCoreApplication for all their
// tests: the timers, the socket notices and the event loop need no windows.

#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
