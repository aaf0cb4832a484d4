// Position2Class: a map position in metres (x east, y north), two doubles as
// the interfaces pass it.
#pragma once

struct Position2Class {
  double x;
  double y;
};
static_assert(sizeof(Position2Class) == 16);
