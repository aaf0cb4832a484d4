// The small routines of mission generation that the campaign module carries beside its engine:
// random integers and rounding on the module's RND, the front-line polygon test and the
// front line's point list. Every draw goes through RND, so a seed replays a mission.
#pragma once
#include <cstdint>

#include "common/Position2Class.h"

class ListClass;

// The integer part of rndGetFloat(n): 0..n - 1; 0 without RND.
int mathRandomInt(int n);
int16_t mathRandomInt16(int16_t n);
// Float draw 0..x; 0 without RND.
float mathRandomFloat(float x);
float mathMax(float a, float b);
// To the nearest integer, halves away from zero. Taken on the exact value: x + 0.5 in float
// arithmetic would round 0.49999997 up to 1.
int mathRoundToInt(float x);
// The largest integer not above x.
int mathFloorToInt(float x);
// x + 0.5 for positive x, else x - 0.5, truncated toward zero.
int mathRoundDouble(double x);
// The crossings of the segment point-base with the consecutive segments of the list's
// Position2Class points: 1 when even, 0 when odd; 0 for fewer than two points.
int PolygonContainsPoint(const ListClass& points, const Position2Class& point, const Position2Class& base);
// A new copy of the pair as the list's last node; the list owns it.
void listAppendVec2Copy(ListClass& list, const Position2Class& point);
