// The map state, its storage and the byte lists and queue it is built from.
#include "map_model.h"

#include <algorithm>
#include <cstring>

#include "frame/frame.h"
#include "settings_record.h"

namespace tessmap {

LONG siteCount = 0;
LONG totalSiteCount = 0;
LONG vertexCount = 0;
LONG slowness = 0;
LONG frameReach = 5000;

POINTL* sites = nullptr;
POINTL* vertices = nullptr;
BYTE** neighbours = nullptr;
BYTE** outlines = nullptr;
LONG* regionColour = nullptr;
ULONG listBytes = 0;
EdgeQueue edgeQueue;

namespace {

// Peak queue length measured over 10,000 maps of 125 sites stays far below this;
// the queue refuses (and counts) an append beyond it rather than overrun.
constexpr ULONG queuePairsPerSite = 8;

template <class T>
T* allocate(ULONG elements) {
  PVOID block = nullptr;
  const ULONG size = elements * sizeof(T);
  if (DosAllocMem(&block, size, fALLOC) != NO_ERROR || block == nullptr) {
    frame::requestStop();
    return nullptr;
  }
  std::memset(block, 0, size);
  return static_cast<T*>(block);
}

template <class T>
void release(T*& block) {
  if (block != nullptr) DosFreeMem(block);
  block = nullptr;
}

}  // namespace

LONG clampPoints(LONG points) {
  return frame::clampToField(points, pointsField);
}

LONG slownessFor(LONG speed) {
  // At speed 9 and above every pause is already 0 or less; below 0 a damaged
  // record would otherwise ask for pauses of days.
  return 4 - std::clamp(speed, 0, 9);
}

void allocateMap(LONG points) {
  const ULONG tableSize = static_cast<ULONG>(totalSiteCount) + 1;
  // A list can hold every other site: no site has more neighbours or corners.
  listBytes = tableSize;
  edgeQueue = EdgeQueue{};
  const ULONG queuePairs = queuePairsPerSite * static_cast<ULONG>(points + 4);
  edgeQueue.bytes = allocate<BYTE>(2 * queuePairs);
  if (edgeQueue.bytes != nullptr) edgeQueue.capacity = queuePairs;
  neighbours = allocate<BYTE*>(tableSize);
  outlines = allocate<BYTE*>(tableSize);
  for (ULONG i = 0; i < tableSize && !frame::stopRequested(); ++i) {
    neighbours[i] = allocate<BYTE>(listBytes);
    outlines[i] = allocate<BYTE>(listBytes);
  }
  sites = allocate<POINTL>(tableSize);
  vertices = allocate<POINTL>(2 * static_cast<ULONG>(totalSiteCount));
  regionColour = allocate<LONG>(tableSize);
}

void releaseMap() {
  const ULONG tableSize = static_cast<ULONG>(totalSiteCount) + 1;
  for (BYTE** table : {neighbours, outlines}) {
    if (table == nullptr) continue;
    for (ULONG i = 0; i < tableSize; ++i) release(table[i]);
  }
  release(neighbours);
  release(outlines);
  release(edgeQueue.bytes);
  edgeQueue = EdgeQueue{};
  release(sites);
  release(vertices);
  release(regionColour);
}

ULONG listLength(const BYTE* list) {
  ULONG n = 0;
  while (list[n] != 0) ++n;
  return n;
}

bool listHolds(const BYTE* list, BYTE number) {
  for (; *list != 0; ++list) {
    if (*list == number) return true;
  }
  return false;
}

void appendToList(BYTE* list, BYTE number) {
  const ULONG n = listLength(list);
  if (n + 1 >= listBytes) return;
  list[n] = number;
  list[n + 1] = 0;
}

void removeFromList(BYTE* list, BYTE number) {
  for (; *list != 0; ++list) {
    if (*list == number) {
      std::memmove(list, list + 1, listLength(list));
      return;
    }
  }
}

void clearQueue() {
  edgeQueue.head = 0;
  edgeQueue.count = 0;
  edgeQueue.peak = 0;
  edgeQueue.appended = 0;
  edgeQueue.dropped = 0;
}

void appendPair(BYTE a, BYTE b) {
  EdgeQueue& q = edgeQueue;
  if (q.count == q.capacity) {
    ++q.dropped;
    return;
  }
  const ULONG slot = (q.head + q.count) % q.capacity;
  q.bytes[2 * slot] = a;
  q.bytes[2 * slot + 1] = b;
  ++q.count;
  ++q.appended;
  q.peak = std::max(q.peak, q.count);
}

bool takePair(BYTE& a, BYTE& b) {
  EdgeQueue& q = edgeQueue;
  if (q.count == 0) return false;
  a = q.bytes[2 * q.head];
  b = q.bytes[2 * q.head + 1];
  q.head = (q.head + 1) % q.capacity;
  --q.count;
  return true;
}

void pauseUnlessStopped(LONG milliseconds) {
  while (milliseconds > 0 && !frame::stopRequested()) {
    DosSleep(10);
    milliseconds -= 10;
  }
}

}  // namespace tessmap
