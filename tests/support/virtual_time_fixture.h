// Every test starts from a reset platform in virtual time, the caller as thread 1.
#pragma once

#include <gtest/gtest.h>

#include "dormivue/host/clock.h"
#include "dormivue/inspect.h"
#include "dormivue/platform.h"

class VirtualTime : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dv::setClockMode(dv::ClockMode::virtualTime));
    ASSERT_TRUE(dv::resetPlatform());
    dv::setCallCostMicros(20);
    dv::setVirtualStartTime(0);
  }
  void TearDown() override { dv::setClockMode(dv::ClockMode::real); }
};
