// A small black screen and a presentation space on it, with helpers to read it back.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "dormivue/graphics.h"
#include "dormivue/host/screen.h"
#include "dormivue/inspect.h"
#include "dormivue/window.h"

using Pel = std::pair<int32_t, int32_t>;
using PelSet = std::set<Pel>;

// Each test gets a presentation space of its own on a blank screen of 40 by 30 pels. Points are
// pairs (x, y) with y = 0 in the bottom row.
class ScreenTest : public ::testing::Test {
 protected:
  static constexpr int32_t width = 40;
  static constexpr int32_t height = 30;

  void SetUp() override {
    ASSERT_TRUE(dv::setScreenSize(width, height));
    hps = dv::openScreenPresentationSpace();
    ASSERT_NE(hps, 0u);
    blank();
  }
  void TearDown() override { dv::closeScreenPresentationSpace(hps); }

  void blank() {
    // A RECTL leaves out its right and top edges, so 40 and 30 here take in column 39 and row 29.
    const RECTL all{0, 0, width, height};
    WinFillRect(hps, &all, CLR_BLACK);
    // Drops the rectangles marked so far, so that a test asking for them later finds those of its
    // own drawing.
    dv::takeDirtyRects();
  }

  void line(POINTL from, POINTL to, LONG colour = CLR_WHITE) {
    GpiSetColor(hps, colour);
    GpiMove(hps, &from);
    GpiLine(hps, &to);
  }

  // The pels that are not black.
  static PelSet painted() {
    PelSet pels;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        if (dv::readPixel(x, y) != 0) pels.insert({x, y});
      }
    }
    return pels;
  }

  // Compares the whole value, so pels drawn in CLR_RED are found with 0xFF0000.
  static PelSet pelsOf(uint32_t rgb) {
    PelSet pels;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        if (dv::readPixel(x, y) == rgb) pels.insert({x, y});
      }
    }
    return pels;
  }

  HPS hps = 0;
};
