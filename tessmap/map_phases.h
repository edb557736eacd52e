// The phases of one map cycle and the operations they share.
#pragma once

#include "dormivue/platform.h"

namespace tessmap {

// ---- sites and triangulation ----
// The smallest screen that holds a map: sites need a pel between the border pels.
bool screenHoldsMap(LONG width, LONG height);
// Scatters the random sites (white dots) and sets the frame sites. False when the
// screen has no room left for a dot or a stop came while looking for one.
bool scatterSites();
void drawSiteDot(LONG x, LONG y, LONG colour);
void placeFrameSites();
void startTriangulation();  // empties the lists, seeds the queue with the frame's sides
void triangulate();
void processEdge();
BYTE findThirdSite(BYTE a, BYTE b);  // 0: none
double circumradius(LONG x1, LONG y1, LONG x2, LONG y2, LONG x3, LONG y3);
void recordCorner(BYTE a, BYTE b, BYTE c, LONG x, LONG y);
// Told of every triangle findThirdSite finds, met before or not; for tests and tools.
extern void (*triangleFound)(BYTE a, BYTE b, BYTE c);

// ---- regions ----
double pseudoAngle(LONG x1, LONG y1, LONG x2, LONG y2);
// The working lists of one outline sort: positions and their keys.
extern BYTE sortPositions[256];
extern double sortKeys[256];
void sortByKey(int lo, int hi);
void orderOutline(BYTE site);
void pruneNeighbours(BYTE site);
void buildRegions();

// ---- drawing and colouring ----
extern const LONG palette[6];
constexpr int unresolvedIndex = 5;
void drawRegionOutlines(LONG colour);
void paintRegion(BYTE region, LONG colour);
int firstFreeColour(BYTE region, int firstIndex);
void firstColouring(BYTE startRegion);

// ---- repair and search ----
BYTE repairRegion(BYTE region);
// How a search ended.
enum class SearchEnd { coloured, gaveUp, stopped };
struct SearchCounts {
  ULONG repairs = 0;
  ULONG restarts = 0;
  ULONG longestStretch = 0;  // most repairs between two (re)starts
  SearchEnd end = SearchEnd::coloured;
};
SearchCounts searchColouring();
// Told of every repair step of the search; for tests and tools.
extern void (*repairMade)(BYTE region, BYTE displaced);

}  // namespace tessmap
