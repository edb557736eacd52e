// The maps a drawing thread's journal shows: dots, pink edges, cyan outlines, filled
// regions and the waits between them, one record per map.
#pragma once

#include <string>
#include <vector>

#include "dormivue/types.h"
#include "journal_reader.h"

struct Point {
  long long x = 0, y = 0;
  bool operator==(const Point&) const = default;
  auto operator<=>(const Point&) const = default;
};

struct Fill {
  int region = 0;  // by its outline's place in the cyan outlines, from 1; 0: no match
  std::vector<Point> outline;
  long long colour = 0;
  long long delayBefore = 0;  // ms of DosSleep(10) right before its GpiSetColor
  double t = 0;
};

struct Wait {
  long long ms = 0;  // the sum of a run of DosSleep(10)
  double since = 0;  // the run's first entry
  double end = 0;
};

struct MapScene {
  double start = 0;          // the black fill
  std::vector<Point> sites;  // the dots; region r is sites[r - 1]
  std::vector<std::pair<Point, Point>> pinkEdges;
  std::vector<std::vector<Point>> outlines;  // cyan, region order, border left out
  std::vector<Point> border;
  std::vector<Fill> fills;
  std::vector<Wait> waits;  // every run of DosSleep(10), in order
  int yields = 0;           // DosSleep(1) calls
  int otherSleeps = 0;      // sleeps of any other length
  bool complete = false;    // the next map began after it
};

// Splits the drawing thread's lines into maps, each beginning at a black fill of the
// whole width x height screen.
std::vector<MapScene> readMaps(const std::vector<JournalEntry>& drawing, long long width,
                               long long height);

// Regions adjacent on the screen: their outlines share a corner strictly inside it.
std::vector<std::vector<bool>> adjacency(const std::vector<std::vector<Point>>& outlines,
                                         long long width, long long height);
