// A pointer of the test's own on a wlroots compositor (zwlr_virtual_pointer_v1): moved
// to points of one output, as a mouse on that monitor would be. It runs in the test
// process, which reaches the compositor's socket by its path.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace dvtest {

// Moves a new pointer on the output named `output` through `points` (thousandths of
// the output's width and height), each in a frame of its own, then removes it. Whether
// the compositor took every motion.
bool movePointerOn(const std::string& socketPath, const std::string& output,
                   const std::vector<std::pair<int, int>>& points);

}  // namespace dvtest
