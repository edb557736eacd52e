// An exact, brute-force account of which site pairs the Delaunay triangulation joins,
// to hold the module's floating-point search against.
#pragma once

#include <vector>

#include "journal_scene.h"

enum class DelaunayEdge {
  never,     // every circle through the pair holds another site strictly inside
  possible,  // some circle through it holds none inside, but others lie on it
  certain,   // some circle through it has every other site strictly outside
};

// How the pair i, j of `sites` stands; exact integer arithmetic throughout.
DelaunayEdge classifyEdge(const std::vector<Point>& sites, size_t i, size_t j);
