// A window class whose procedure records what it receives and can be told how to
// answer, for the window tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dormivue/inspect.h"
#include "dormivue/platform.h"

struct Delivered {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
};

struct RecordingWindow {
  static std::vector<Delivered> delivered;
  // Runs inside the procedure; its result is the procedure's.
  static std::function<MRESULT(HWND, ULONG, MPARAM, MPARAM)> answer;

  static MRESULT procedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
  static std::vector<ULONG> messagesTo(HWND hwnd);
};

// A thread with a message queue and a registered recording class.
class WindowTest : public ::testing::Test {
 protected:
  static constexpr const char* className = "Recording";
  void SetUp() override;
  void TearDown() override;
  HWND create(HWND parent = HWND_DESKTOP, ULONG id = 0);

  HAB hab = 0;
  HMQ hmq = 0;
};
