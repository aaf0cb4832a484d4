// The player's aircraft against the edge of the world: the world manager keeps every object
// inside its rectangle, so an aircraft that flies on into the edge is held there. The player is
// warned while the way ahead leaves the world, and the flight ends once the aircraft is held.
#pragma once

// What a frame tells the watch; filled by the flight engine from the world and the player.
struct AreaEdgeInput {
  float dt = 0.0f;       // simulated seconds of the frame
  int moving = 0;        // flying over the ground faster than a walk
  int aheadInside = 1;   // the point the warning distance ahead lies in the world
  int nearInside = 1;    // the point a few metres ahead lies in the world: 0 presses on the edge
};

enum AreaEdgeAction { AREA_EDGE_NONE = 0, AREA_EDGE_WARN = 1, AREA_EDGE_LEFT = 2 };

class AreaEdgeWatchClass {
 public:
  static constexpr float kWarnRepeat = 10.0f;  // s between warnings while the way ahead leaves

  void Reset();
  // AREA_EDGE_WARN when the warning is due, AREA_EDGE_LEFT once when the aircraft reaches the
  // edge; nothing more after that.
  int Step(const AreaEdgeInput& in);

 private:
  float m_WarnTimer = 0.0f;  // s until the next warning; 0 warns at once
  int m_Left = 0;
};
