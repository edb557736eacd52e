// Pseudo-random values given in advance, so that a rule's every draw can be checked.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

class ScriptedRandom {
 public:
  ScriptedRandom(std::initializer_list<int> values) : values_(values) {}
  int operator()() {
    EXPECT_LT(next_, values_.size()) << "more values drawn than scripted";
    return next_ < values_.size() ? values_[next_++] : 0;
  }
  size_t drawn() const { return next_; }

 private:
  std::vector<int> values_;
  size_t next_ = 0;
};
