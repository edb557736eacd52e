/*
 * Rebuilds the maps a run drew from its journal of drawing calls and sleeps. readMaps() feeds the
 * entries in order to a SceneReader, which tracks colour, position and open path and sums 10 ms
 * sleeps into waits. A black fill of the whole screen opens a new map, and later entries go to the
 * newest one. finish() must come last: it files the open wait and gives each fill its region by
 * comparing outlines. adjacency() works on outlines alone and joins regions that share a corner.
 */
#include "journal_scene.h"

#include <map>

namespace {

constexpr long long white = -2, black = -1, pink = 3, cyan = 5;

Point pointOf(const JournalEntry& e) {
  return Point{e.number("x"), e.number("y")};
}

class SceneReader {
 public:
  SceneReader(long long width, long long height) : width_(width), height_(height) {}

  void read(const JournalEntry& e) {
    const std::string& op = e.op();
    if (op == "DosSleep") {
      sleep(e);
      return;
    }
    if (op == "threadEnd" || op == "GpiQueryPel") return;
    // Comes before fillRect() can open a new map, so that the pause after a map is filed with that
    // map.
    closeWait();
    if (op == "WinFillRect") {
      fillRect(e);
    } else if (maps_.empty()) {
      return;
    } else if (op == "GpiSetColor") {
      colour_ = e.number("colour");
      // Taken here because the path calls that follow clear lastWait_: after a 120 ms run,
      // GpiSetColor notes 120 and the later GpiFillPath uses it.
      delayBeforeColour_ = lastWait_;
    } else if (op == "GpiBeginPath") {
      inPath_ = true;
      path_.clear();
    } else if (op == "GpiEndPath") {
      inPath_ = false;
    } else if (op == "GpiFillPath") {
      map().fills.push_back(Fill{0, path_, colour_, delayBeforeColour_, e.millis()});
    } else if (op == "GpiMove") {
      move(pointOf(e));
    } else if (op == "GpiLine") {
      line(pointOf(e));
    }
    lastWait_ = 0;
  }

  std::vector<MapScene> finish() {
    closeWait();
    for (size_t i = 0; i < maps_.size(); ++i) {
      MapScene& m = maps_[i];
      // Only the start of a later map shows that this one ran its course, so the last is never
      // complete.
      m.complete = i + 1 < maps_.size();
      if (!m.outlines.empty()) {
        // The last outline is the border, so it is taken off before the rest are numbered from 1.
        m.border = m.outlines.back();
        m.outlines.pop_back();
      }
      std::map<std::vector<Point>, int> regionOf;
      for (size_t r = 0; r < m.outlines.size(); ++r)
        regionOf[m.outlines[r]] = static_cast<int>(r + 1);
      for (Fill& f : m.fills) {
        const auto found = regionOf.find(f.outline);
        f.region = found != regionOf.end() ? found->second : 0;
      }
    }
    return maps_;
  }

 private:
  MapScene& map() { return maps_.back(); }

  void sleep(const JournalEntry& e) {
    // A wait is thus only counted once a map exists, which closeWait() relies on.
    if (maps_.empty()) return;
    const long long ms = e.number("ms");
    if (ms == 10) {
      if (wait_.ms == 0) wait_.since = std::atof(e.text("since").c_str());
      wait_.ms += 10;
      wait_.end = e.millis();
      return;
    }
    // Any other length ends the run and does not count as a delay before the next colour.
    closeWait();
    lastWait_ = 0;
    if (ms == 1) {
      ++map().yields;
    } else {
      ++map().otherSleeps;
    }
  }

  void closeWait() {
    if (wait_.ms == 0) return;
    map().waits.push_back(wait_);
    lastWait_ = wait_.ms;
    wait_ = Wait{};
  }

  void fillRect(const JournalEntry& e) {
    const long long x0 = e.number("xLeft"), y0 = e.number("yBottom");
    const long long x1 = e.number("xRight"), y1 = e.number("yTop");
    const long long colour = e.number("colour");
    if (colour == black && x0 == 0 && y0 == 0 && x1 == width_ && y1 == height_) {
      maps_.push_back(MapScene{});
      map().start = e.millis();
    } else if (colour == white && x1 - x0 == 3 && y1 - y0 == 3 && !maps_.empty()) {
      // The site is the middle of the 3 by 3 dot: xLeft 10 and xRight 13 give x = 11.
      map().sites.push_back(Point{x0 + 1, y0 + 1});
    }
  }

  void move(Point p) {
    if (inPath_) {
      // Path and outline both begin with the move's point, so that finish() can match them as
      // equal vectors.
      path_.push_back(p);
    } else if (colour_ == cyan) {
      map().outlines.push_back({p});
    }
    at_ = p;
  }

  void line(Point p) {
    if (inPath_) {
      path_.push_back(p);
    } else if (colour_ == pink) {
      map().pinkEdges.push_back({at_, p});
    } else if (colour_ == cyan && !map().outlines.empty()) {
      map().outlines.back().push_back(p);
    }
    at_ = p;
  }

  long long width_, height_;
  std::vector<MapScene> maps_;
  Wait wait_;
  long long lastWait_ = 0;  // the run that ended right before the current line
  long long colour_ = 0;
  long long delayBeforeColour_ = 0;
  bool inPath_ = false;
  std::vector<Point> path_;
  Point at_;
};

}  // namespace

std::vector<MapScene> readMaps(const std::vector<JournalEntry>& drawing, long long width,
                               long long height) {
  SceneReader reader(width, height);
  for (const JournalEntry& e : drawing) reader.read(e);
  return reader.finish();
}

std::vector<std::vector<bool>> adjacency(const std::vector<std::vector<Point>>& outlines,
                                         long long width, long long height) {
  const size_t n = outlines.size();
  std::map<Point, std::vector<size_t>> regionsAt;
  for (size_t r = 0; r < n; ++r) {
    // The first point is the move to the last corner; the lines give every corner once.
    for (size_t i = 1; i < outlines[r].size(); ++i) {
      const Point p = outlines[r][i];
      // Corners on or beyond the screen's edge join no regions.
      if (p.x > 0 && p.x < width && p.y > 0 && p.y < height) regionsAt[p].push_back(r);
    }
  }
  // Row and column 0 stay false, so region numbers from 1 index directly.
  std::vector<std::vector<bool>> adjacent(n + 1, std::vector<bool>(n + 1, false));
  for (const auto& [corner, regions] : regionsAt) {
    for (size_t a : regions) {
      for (size_t b : regions) {
        if (a != b) adjacent[a + 1][b + 1] = true;
      }
    }
  }
  return adjacent;
}
