/*
 * Warns while the way ahead leaves the world and reports the edge once; the latch m_Left then
 * silences Step until Reset clears it.
 */
#include "AreaEdgeWatch.h"

void AreaEdgeWatchClass::Reset() {
  m_WarnTimer = 0.0f;
  m_Left = 0;
}

int AreaEdgeWatchClass::Step(const AreaEdgeInput& in) {
  if (m_Left || !in.moving) return AREA_EDGE_NONE;
  if (!in.nearInside) {
    m_Left = 1;
    return AREA_EDGE_LEFT;
  }
  if (in.aheadInside) {
    // Turned back: the next approach warns at once.
    m_WarnTimer = 0.0f;
    return AREA_EDGE_NONE;
  }
  m_WarnTimer -= in.dt;
  if (m_WarnTimer > 0.0f) return AREA_EDGE_NONE;
  m_WarnTimer = kWarnRepeat;
  return AREA_EDGE_WARN;
}
