// Tests that drive the lights of an Xvfb display of their own, with the lock and
// state files in a runtime folder of their own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "xvfb_server.h"

// Xlib's own header defines macros that clash with the test framework's names.
struct _XDisplay;

class X11Display : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The display as the test sees it, through a connection of its own.
  unsigned ledMask();
  unsigned lockedMods();
  bool indicatorOn(const char* name);
  unsigned numLockMask();
  // Locks Caps and Num Lock as asked and lights Scroll Lock directly.
  void setStartState(bool caps, bool num, bool scroll);

  static std::string stateFile();
  static bool stateFileExists();

  _XDisplay* display_ = nullptr;

 private:
  static std::unique_ptr<dvtest::XvfbServer> server_;
  static std::string startError_;
};
