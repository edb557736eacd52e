// Builds tessmap maps straight on a screen of the test's choosing, without the saver.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "dormivue/host/screen.h"
#include "dormivue/inspect.h"
#include "dormivue/platform.h"
#include "frame/frame.h"
#include "map_model.h"
#include "map_phases.h"
#include "settings_record.h"

class MapTest : public ::testing::Test {
 protected:
  void TearDown() override {
    tessmap::releaseMap();
    tessmap::triangleFound = nullptr;
    if (frame::frameState.presentationSpace != 0) {
      dv::closeScreenPresentationSpace(frame::frameState.presentationSpace);
    }
    frame::frameState = frame::FrameState{};
    dv::clearFaults();
  }

  void useScreen(LONG width, LONG height) {
    if (frame::frameState.presentationSpace != 0) {
      dv::closeScreenPresentationSpace(frame::frameState.presentationSpace);
    }
    dv::setScreenSize(width, height);
    frame::frameState.screenWidth = width;
    frame::frameState.screenHeight = height;
    frame::frameState.stopRequested = 0;
    frame::frameState.presentationSpace = dv::openScreenPresentationSpace();
    blackScreen();
  }

  void blackScreen() {
    const RECTL all{0, 0, frame::frameState.screenWidth, frame::frameState.screenHeight};
    WinFillRect(frame::frameState.presentationSpace, &all, CLR_BLACK);
  }

  // Storage for `points` random sites, as the thread's start allocates it.
  void allocate(LONG points) {
    tessmap::releaseMap();
    tessmap::totalSiteCount = points + 4;
    tessmap::allocateMap(points);
    tessmap::siteCount = points;
    tessmap::slowness = 0;
  }

  // A random map up to its pruned neighbour lists.
  void buildRandomMap(unsigned seed) {
    std::srand(seed);
    blackScreen();
    ASSERT_TRUE(tessmap::scatterSites());
    tessmap::triangulate();
    tessmap::buildRegions();
  }

  // A hand-made map: sites 1..n with the given neighbour lists and no outlines.
  void handMadeMap(const std::vector<std::vector<int>>& lists) {
    allocate(static_cast<LONG>(lists.size()));
    for (LONG s = 0; s <= tessmap::totalSiteCount; ++s) {
      tessmap::neighbours[s][0] = 0;
      tessmap::outlines[s][0] = 0;
    }
    for (size_t s = 0; s < lists.size(); ++s) {
      for (int t : lists[s])
        tessmap::appendToList(tessmap::neighbours[s + 1], static_cast<BYTE>(t));
    }
  }

  static std::vector<int> list(const BYTE* bytes) {
    std::vector<int> out;
    for (; *bytes != 0; ++bytes) out.push_back(*bytes);
    return out;
  }
};
