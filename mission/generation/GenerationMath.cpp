/*
 * Draws random numbers through the shell's RND, rounds, and counts segment crossings along a list
 * of points. The integer draws go through mathRandomFloat, so a missing RND makes them 0 as well.
 */
#include "GenerationMath.h"

#include <cmath>

#include "List.h"
#include "MissionWorld.h"
#include "Shell.h"

float mathRandomFloat(float x) { return g_Shell.rnd ? g_Shell.rnd->rndGetFloat(x) : 0.0f; }

int mathRandomInt(int n) { return static_cast<int>(mathRandomFloat(static_cast<float>(n))); }

int16_t mathRandomInt16(int16_t n) { return static_cast<int16_t>(mathRandomInt(n)); }

float mathMax(float a, float b) { return a >= b ? a : b; }

int mathRoundToInt(float x) { return static_cast<int>(std::lround(x)); }

int mathFloorToInt(float x) { return static_cast<int>(std::floor(x)); }

int mathRoundDouble(double x) { return static_cast<int>(x > 0 ? x + 0.5 : x - 0.5); }

int PolygonContainsPoint(const ListClass& points, const Position2Class& point, const Position2Class& base) {
  // The const is cast away because the walk moves the list's own cursor; a caller in the middle of
  // a walk over the same list loses its place.
  auto& list = const_cast<ListClass&>(points);
  if (list.GetCount() < 2) return 0;
  int crossings = 0;
  const Position2Class* previous = nullptr;
  for (int ok = list.First(); ok; ok = list.Next()) {
    const auto* p = static_cast<const Position2Class*>(list.GetCurrent());
    if (previous && msnSegmentsCross(point, base, *previous, *p)) ++crossings;
    previous = p;
  }
  return crossings % 2 == 0 ? 1 : 0;
}

void listAppendVec2Copy(ListClass& list, const Position2Class& point) { list.Append(new Position2Class(point)); }
