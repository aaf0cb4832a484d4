/*
 * Runs the world step and answers questions about space: bounds, collisions, sight, ground height
 * and nearby objects. Objects register in grid cells and events are spread over the cells around
 * them; wldUpdate then walks the used cells, reports object pairs and applies blasts. The queries
 * use the same cells for objects, then turn to the mission and terrain services. Reset must supply
 * the services first, and most object work needs a grid from wldCreateGrid. Of the services, msn,
 * pts and snd may be null, while the terrain is called without a test.
 */
#include "WorldClass.h"

#include <algorithm>
#include <cmath>

#include "MatrixClass.h"
#include "ObjectAccess.h"
#include "PositionClass.h"
#include "Position2Class.h"
#include "Shell.h"
#include "VectorClass.h"
#include "interfaces/env.h"
#include "interfaces/msn.h"
#include "interfaces/pts.h"
#include "interfaces/snd.h"
#include "interfaces/ter.h"

namespace globe {

namespace {
// Kind is 0 for nothing, 1 for an object, 2 for a mission target and 3 for the terrain. With a
// null point the old coordinates in *out stay, so they mean nothing when kind is 0.
void setResult(CollisionResult* out, int kind, int id, const double* point) {
  out->kind = kind;
  out->id = id;
  if (point) {
    out->point[0] = point[0];
    out->point[1] = point[1];
    out->point[2] = point[2];
  }
}
void setResult(CollisionResult* out, int kind, int id, const PositionClass& p) {
  const double point[3] = {p.x, p.y, p.z};
  setResult(out, kind, id, point);
}
double distanceSquared(const PositionClass& a, const PositionClass& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}
}  // namespace

// Both pools get their full size here because the cells hold pointers to their elements, which
// growing a vector would break.
WorldClass::WorldClass() : m_StepEvents(kStepEvents), m_TimedEvents(kTimedEvents) {}

// Returns to the state without bounds, grid, events or providers. Bounds and grid have to be set
// up again afterwards; handles that objects still hold from the old grid are stale.
void WorldClass::Reset(const WorldServices& services) {
  m_Services = services;
  m_BoundsOn = 0;
  m_MinX = m_MaxX = m_MinY = m_MaxY = 0.0;
  m_Ceiling = m_Clearance = 0.0f;
  m_Grid.Destroy();
  m_StepCount = m_TimedCount = 0;
  m_InUpdate = false;
  m_Deferred.clear();
  m_Providers.clear();
  m_MaxProviderHeight = 0.0f;
  m_LastProvider = nullptr;
}

// ---- bounds ----------------------------------------------------------------------------------

void WorldClass::wldSetWorldBounds(float border, float ceiling, float clearance) {
  // The border is taken off each side: 1000 m on a 64000 m terrain leaves 1000 to 63000.
  m_MinX = border;
  m_MaxX = m_Services.ter->terGetSizeX() - border;
  m_MinY = border;
  m_MaxY = m_Services.ter->terGetSizeY() - border;
  m_Ceiling = ceiling;
  m_Clearance = clearance;
  m_BoundsOn = 1;
}

// The edges count as inside, and with no bounds set every point does.
int WorldClass::wldIsInsideBounds2D(const Position2Class* p) {
  if (!m_BoundsOn) return 1;
  return p->x >= m_MinX && p->x <= m_MaxX && p->y >= m_MinY && p->y <= m_MaxY;
}

// Returns 1 when the point was already inside and 0 when it had to be moved.
int WorldClass::wldClampToBounds2D(Position2Class* p) {
  if (!m_BoundsOn) return 1;
  const double x = std::clamp(p->x, m_MinX, m_MaxX), y = std::clamp(p->y, m_MinY, m_MaxY);
  const int unchanged = x == p->x && y == p->y;
  p->x = x;
  p->y = y;
  return unchanged;
}

int WorldClass::wldIsInsideBounds3D(const PositionClass* p) {
  if (!m_BoundsOn) return 1;
  if (p->x < m_MinX || p->x > m_MaxX || p->y < m_MinY || p->y > m_MaxY || p->z > m_Ceiling) return 0;
  TERInterface* ter = m_Services.ter;
  // The exact height is asked for only when the point is below the local maximum plus clearance.
  // With clearance 10, maximum 200 and ground 150, z = 215 passes at once, 180 passes on the
  // second test against 160, and 155 fails.
  if (p->z < ter->terGetMaxHeight(p->x, p->y) + m_Clearance && p->z < ter->terGetHeight(p->x, p->y) + m_Clearance)
    return 0;
  return 1;
}

int WorldClass::wldClampToBounds3D(PositionClass* p) {
  if (!m_BoundsOn) return 1;
  // The horizontal clamp comes first, because the floor must be taken from the ground under the
  // corrected position.
  Position2Class flat{p->x, p->y};
  int unchanged = wldClampToBounds2D(&flat);
  p->x = flat.x;
  p->y = flat.y;
  TERInterface* ter = m_Services.ter;
  if (p->z > m_Ceiling) {
    p->z = m_Ceiling;
    unchanged = 0;
  } else if (p->z < ter->terGetMaxHeight(p->x, p->y) + m_Clearance) {
    const double floor = ter->terGetHeight(p->x, p->y) + m_Clearance;
    if (p->z < floor) {
      p->z = floor;
      unchanged = 0;
    }
  }
  return unchanged;
}

// Leaves *out untouched when no bounds are set.
void WorldClass::wldGetWorldCenter(PositionClass* out) {
  if (!m_BoundsOn) return;
  out->x = (m_MinX + m_MaxX) * 0.5;
  out->y = (m_MinY + m_MaxY) * 0.5;
  out->z = m_Ceiling * 0.5;
}

// Builds an orthonormal frame from three terrain heights: at the point, to its right and ahead.
// Heading 0 looks along +y with +x to the right; a quarter turn, pi/2, looks along +x with -y to
// the right.
void WorldClass::wldGetGroundOrientation(const Position2Class* p, float heading, MatrixClass* out) {
  TERInterface* ter = m_Services.ter;
  const float c = std::cos(heading), s = std::sin(heading);
  const float h0 = ter->terGetHeight(p->x, p->y);
  const float h1 = ter->terGetHeight(p->x + c, p->y - s);  // 1 m to the right
  const float h2 = ter->terGetHeight(p->x + s, p->y + c);  // 1 m ahead
  VectorClass right{c, -s, h1 - h0};
  const VectorClass forward0{s, c, h2 - h0};
  right.Normalize();
  // Up is right x forward0, which on level ground with heading 0 is (1,0,0) x (0,1,0) = (0,0,1).
  VectorClass up{right.y * forward0.z - right.z * forward0.y, right.z * forward0.x - right.x * forward0.z,
                 right.x * forward0.y - right.y * forward0.x};
  up.Normalize();
  // Forward is computed again from up and right. On ground that slopes both sideways and ahead,
  // right and forward0 are not perpendicular, and using forward0 would give a skewed matrix.
  const VectorClass forward{up.y * right.z - up.z * right.y, up.z * right.x - up.x * right.z,
                            up.x * right.y - up.y * right.x};
  out->row[0] = right;
  out->row[1] = forward;
  out->row[2] = up;
}

// ---- the grid --------------------------------------------------------------------------------

void WorldClass::wldCreateGrid(int nx, int ny, int cellCapacity) {
  // The grid covers the full terrain, not the world bounds. A failure is only printed, as the
  // caller gets no result.
  const double sx = m_Services.ter->terGetSizeX(), sy = m_Services.ter->terGetSizeY();
  if (!m_Grid.Create(nx, ny, cellCapacity, sx, sy))
    shellPrintf("Globe: no object grid of %d x %d cells over %g x %g m (at most %d cells)\n", nx, ny, sx, sy,
                WorldGridClass::kMaxCells);
}

void WorldClass::wldDestroyGrid() { m_Grid.Destroy(); }

// Keeps the caller's handle in step with the object's position. An object that stays in its cell
// keeps its slot; one that leaves the grid is removed and its handle becomes -1.
int WorldClass::wldUpdateObjectCell(BaseObjectClass* object, const PositionClass* position, int* handle) {
  if (!handle) return -1;
  const int c = m_Grid.CellOf(position->x, position->y);
  if (c < 0) {
    wldRemoveObject(object, handle);
    return -1;
  }
  // A handle of an earlier grid may name this cell without holding the object there.
  if (*handle >= 0 && WorldGridClass::CellPart(*handle) == c && m_Grid.Holds(*handle, object)) return *handle;
  // The old slot is given up before a new one is taken, so the object is not paired from two
  // cells.
  m_Grid.Remove(*handle, object);
  *handle = m_Grid.Add(c, object);
  return *handle;
}

int WorldClass::wldRemoveObject(BaseObjectClass* object, int* handle) {
  if (!handle) return -1;
  const int cell = WorldGridClass::CellPart(*handle);
  int result = cell;
  // A handle from an earlier, larger grid can name a cell beyond the present ones; the range test
  // keeps it from being used as an index.
  if (*handle >= 0 && cell < m_Grid.CellCount()) {
    m_Grid.Remove(*handle, object);
    result = 0;
  }
  *handle = -1;
  return result;
}

// ---- the step --------------------------------------------------------------------------------

void WorldClass::wldUpdate(float seconds) {
  // While this is set, wldAddEvent puts new events aside, because callbacks from the walk may add
  // some.
  m_InUpdate = true;
  // Events that run out are spread into the cells before the walk, so they take effect in this
  // same step. A lifetime of 0.05 with steps of 0.02 goes to 0.03, 0.01 and then -0.01, and fires
  // on the third step.
  for (int i = 0; i < m_TimedCount; ++i) {
    WorldEvent& e = m_TimedEvents[i];
    e.lifetime -= seconds;
    if (e.lifetime <= 0.0f) SpreadEvent(&e);
  }
  if (m_Grid.Exists()) {
    // The step number tells SlotActive whether a cached view is fresh. Zero is skipped on
    // wrap-around, so it is not the number of a running step.
    if (++m_Step == 0) m_Step = 1;
    ClearTargets();
    // Most cells of a grid hold nothing: they have neither pairs nor events. A cell marked
    // while the walk runs is still reached when it lies ahead.
    for (int c = m_Grid.NextUsed(0); c >= 0; c = m_Grid.NextUsed(c + 1)) ProcessCell(c);
  }
  int living = 0;
  // Closes the gaps left by fired events. This has to wait until after the walk, since the cells
  // point at entries of this array and moving them earlier would put a different event behind a
  // pointer.
  for (int i = 0; i < m_TimedCount; ++i)
    if (m_TimedEvents[i].lifetime > 0.0f) m_TimedEvents[living++] = m_TimedEvents[i];
  m_TimedCount = living;
  m_StepCount = 0;
  m_InUpdate = false;
  // The events put aside are added once the step count is back at 0; added during the walk, they
  // would be wiped by that reset. Those without a lifetime go into the cells now and are applied
  // by the next update.
  std::vector<WorldEvent> later;
  later.swap(m_Deferred);
  for (const WorldEvent& e : later) AddEventNow(e);
}

void WorldClass::ClearTargets() {
  // Before any pair is reported: a cell's pairs reach into the next cells' objects.
  for (int c = m_Grid.NextUsed(0); c >= 0; c = m_Grid.NextUsed(c + 1)) {
    // Asking SlotActive here also fills the views for this step, which the pair walk then reuses.
    for (size_t i = 0; i < m_Grid.Cell(c).objects.size(); ++i) {
      ObjectView v;
      if (SlotActive(c, i, &v) && v.combat) objClearTarget(v.combat);
    }
  }
}

// Handles the object pairs of one cell, then its events. An object meets the later slots of its
// own cell and everything in the neighbours that come later, so a pair is reported from one side
// only: three objects in a cell give 0-1, 0-2 and 1-2.
void WorldClass::ProcessCell(int c) {
  int later[4];
  const int n = m_Grid.LaterNeighbours(c, later);
  // Indices, not iterators: callbacks may register objects and grow the arrays.
  for (size_t i = 0; i < m_Grid.Cell(c).objects.size(); ++i) {
    // An emptied slot pairs with nothing.
    if (!m_Grid.Cell(c).objects[i]) continue;
    ObjectView a, b;
    // The first object is asked again at every pair; its view is its slot's until the slot changes.
    auto first = [&] {
      BaseObjectClass* now = m_Grid.Cell(c).objects[i];
      return now && now == a.object ? objIsActive(now) : SlotActive(c, i, &a);
    };
    for (size_t j = i + 1; j < m_Grid.Cell(c).objects.size(); ++j)
      if (first() && SlotActive(c, j, &b)) CollidePair(a, b);
    for (int k = 0; k < n; ++k)
      for (size_t j = 0; j < m_Grid.Cell(later[k]).objects.size(); ++j)
        if (first() && SlotActive(later[k], j, &b)) CollidePair(a, b);
  }
  WorldCellClass& cell = m_Grid.Cell(c);
  // The list does not grow under this loop through wldAddEvent, which defers new events during the
  // update.
  for (size_t k = 0; k < cell.events.size(); ++k) ApplyEvent(cell.events[k], c);
  m_Grid.Cell(c).events.clear();
  // A cell left with nothing drops out of the used set, so later walks pass over it.
  m_Grid.UnmarkIfEmpty(c);
}

// Fills *out only when the object is active. Activity is asked each time, while the interfaces and
// the id are fetched once per step and then taken from the slot's view.
bool WorldClass::SlotActive(int c, size_t slot, ObjectView* out) {
  WorldCellClass& cell = m_Grid.Cell(c);
  BaseObjectClass* object = cell.objects[slot];
  // Whether it is active may change within the step (a collision's answer); its interfaces do not.
  if (!objIsActive(object)) return false;
  SlotView& v = cell.views[slot];
  if (v.step != m_Step) {
    objView(object, out);
    v = {out->motion, out->combat, out->id, m_Step};
    return true;
  }
  *out = {object, v.motion, v.combat, v.id};
  return true;
}

// Both objects need motion and combat, and at least one must be alive, so two wrecks are not
// tested against each other.
void WorldClass::CollidePair(const ObjectView& a, const ObjectView& b) {
  if (!a.motion || !a.combat || !b.motion || !b.combat) return;
  if (!objIsAlive(a.combat) && !objIsAlive(b.combat)) return;
  const double d2 = distanceSquared(objPosition(a.motion), objPosition(b.motion));
  const double reach = static_cast<double>(objRadius(a.combat)) + objRadius(b.combat);
  // Squared values avoid a root. Radii 5 and 3 reach 8, so a squared distance of 60 touches and 64
  // does not.
  const int touching = d2 < reach * reach;
  // Both sides hear of the pair even when it does not touch, with the distance and the touching
  // flag. The second is asked only if the first agrees, and the kill notices go out only after
  // both have agreed.
  if (!objReportCollision(a.combat, b.id, static_cast<float>(d2), touching)) return;
  if (!objReportCollision(b.combat, a.id, static_cast<float>(d2), touching)) return;
  objNotifyKilledBy(a.combat, b.id);
  objNotifyKilledBy(b.combat, a.id);
}

// Applies an event to the objects of one cell; the neighbouring cells do the same for theirs when
// the walk gets to them. The object that caused the event is left out.
void WorldClass::ApplyEvent(WorldEvent* e, int c) {
  const PositionClass centre{e->position[0], e->position[1], e->position[2]};
  const double r = e->radius;
  for (size_t i = 0; i < m_Grid.Cell(c).objects.size(); ++i) {
    BaseObjectClass* object = m_Grid.Cell(c).objects[i];
    ObjectView v;
    if (!objViewActive(object, &v) || !v.motion || !v.combat || v.id == e->sourceId) continue;
    const PositionClass p = objPosition(v.motion);
    // An object is hit when its sphere meets the blast's: blast radius 20 and object radius 5
    // reach 25 m. The squared radius handed on to the object is the blast's alone, 400 here.
    const double reach = objRadius(v.combat) + r, reach2 = reach * reach;
    const double dx2 = (p.x - centre.x) * (p.x - centre.x);
    const double dy2 = (p.y - centre.y) * (p.y - centre.y);
    const double dz2 = (p.z - centre.z) * (p.z - centre.z);
    if (dx2 > reach2 || dx2 + dy2 > reach2 || dx2 + dy2 + dz2 > reach2) continue;
    if (ObjectDamageClass* damage = objDamage(object))
      objApplyBlast(damage, &centre, e->damage, static_cast<float>(r * r), e->attackerId, e->attackerWeapon,
                    e->damageClass);
  }
  // The event may be listed in up to nine cells but is owned by one, so the mission damage, the
  // effect and the sound happen once.
  if (e->owningCell == c) FinishEvent(*e);
}

void WorldClass::FinishEvent(const WorldEvent& e) {
  const PositionClass centre{e.position[0], e.position[1], e.position[2]};
  if (m_Services.msn)
    m_Services.msn->msnApplyBlastDamage(-1, &centre, e.damage, e.radius * e.radius, e.attackerId, e.attackerWeapon,
                                        e.damageClass);
  // An effect or sound id of -1 means none.
  if (e.effectId != -1 && m_Services.pts) {
    ParticleEffectParams params{};
    params.position[0] = e.position[0];
    params.position[1] = e.position[1];
    params.position[2] = e.position[2];
    params.size = 1.0f;
    int handle = -1;
    m_Services.pts->ptsCreateEffect(&handle, e.effectId, &params, 0.0f);
  }
  if (e.soundId != -1 && m_Services.snd) {
    int channel = -1;
    m_Services.snd->sndPlaySound3D(&channel, e.soundId, &e, 0);
  }
}

// ---- events ----------------------------------------------------------------------------------

void WorldClass::wldAddEvent(WorldEvent* event) {
  // The caller's event is copied, so it need not outlive the call. The owner is cleared because
  // only SpreadEvent decides it.
  if (!event) return;
  WorldEvent copy = *event;
  event->owningCell = -1;
  copy.owningCell = -1;
  if (m_InUpdate) {
    m_Deferred.push_back(copy);
    return;
  }
  AddEventNow(copy);
}

void WorldClass::AddEventNow(const WorldEvent& event) {
  // An event with a lifetime waits in the timed pool; any other goes into the cells straight away.
  // When its pool is full, the event is dropped without a message.
  if (event.lifetime > 0.0f) {
    if (m_TimedCount < kTimedEvents) m_TimedEvents[m_TimedCount++] = event;
    return;
  }
  if (m_StepCount >= kStepEvents) return;
  WorldEvent* e = &m_StepEvents[m_StepCount++];
  *e = event;
  SpreadEvent(e);
}

void WorldClass::SpreadEvent(WorldEvent* e) {
  e->owningCell = m_Grid.CellOf(e->position[0], e->position[1]);
  // An event outside the grid enters no cell, so it has no effect at all.
  if (e->owningCell < 0) return;
  int around[9];
  const int n = m_Grid.Neighbours(e->owningCell, around);
  for (int k = 0; k < n; ++k) {
    std::vector<WorldEvent*>& list = m_Grid.Cell(around[k]).events;
    // A full cell is passed over while the others still get the event. Marking the cell as used
    // matters when it holds no objects, as the walk would otherwise skip it.
    if (static_cast<int>(list.size()) < WorldGridClass::kCellEvents) {
      list.push_back(e);
      m_Grid.MarkUsed(around[k]);
    }
  }
}

// ---- collisions and sight --------------------------------------------------------------------

int WorldClass::wldCheckPointCollision(const PositionClass* p, CollisionResult* out, int ignoreId) {
  // Asks the objects first, then the mission's targets, then the terrain, and the first to answer
  // wins. The result is cleared at the start, so a miss reads as kind 0 and id -1.
  setResult(out, 0, -1, nullptr);
  const int c = m_Grid.CellOf(p->x, p->y);
  if (c >= 0) {
    int around[9];
    // The ring around the cell is searched too, because an object is registered by its position
    // and its body may reach over the cell's edge.
    const int n = m_Grid.Neighbours(c, around);
    for (int k = 0; k < n; ++k) {
      WorldCellClass& cell = m_Grid.Cell(around[k]);
      for (size_t i = 0; i < cell.objects.size(); ++i) {
        ObjectView v;
        if (!objViewActive(cell.objects[i], &v) || v.id == ignoreId || !v.combat) continue;
        if (objIsPointInside(v.combat, p)) {
          setResult(out, 1, v.id, *p);
          return 1;
        }
      }
    }
  }
  const int target = m_Services.msn ? m_Services.msn->msnFindTargetAt(p, 0) : -1;
  if (target != -1) {
    setResult(out, 2, target, *p);
    return 1;
  }
  TERInterface* ter = m_Services.ter;
  // A point above the local maximum height cannot be in the ground, so the exact height is not
  // asked for.
  if (ter->terGetMaxHeight(p->x, p->y) < p->z) return 0;
  if (p->z <= ter->terGetHeight(p->x, p->y)) {
    setResult(out, 3, -1, *p);
    return 1;
  }
  return 0;
}

int WorldClass::wldCheckSegmentCollision(const PositionClass* a, const PositionClass* b, CollisionResult* out,
                                         int ignoreId) {
  setResult(out, 0, -1, nullptr);
  // Every cell the segment passes and their ring, not just the two ends: a segment longer
  // than a cell, or an object just across a cell edge, would otherwise be missed. Of the
  // objects hit, the entry nearest b wins (callers pass the new position as a, the old as b).
  std::vector<int> cells;
  m_Grid.CellsNearSegment(*a, *b, &cells);
  bool found = false;
  double best = 0.0;
  for (int c : cells) {
    WorldCellClass& cell = m_Grid.Cell(c);
    for (size_t i = 0; i < cell.objects.size(); ++i) {
      ObjectView v;
      if (!objViewActive(cell.objects[i], &v) || v.id == ignoreId || !v.combat) continue;
      PositionClass hit{0.0, 0.0, 0.0};
      if (!objIntersectSegment(v.combat, a, b, &hit)) continue;
      const double d2 = distanceSquared(hit, *b);
      // Hits with squared distances 25 and then 9 from b leave the second as the result; with
      // equal distances the earlier one stays.
      if (!found || d2 < best) {
        found = true;
        best = d2;
        setResult(out, 1, v.id, hit);
      }
    }
  }
  // An object hit settles the matter: mission targets and terrain are asked only when no object
  // was hit.
  if (found) return 1;
  PositionClass hit{0.0, 0.0, 0.0};
  const int target = m_Services.msn ? m_Services.msn->msnFindTargetHitOnSegment(a, b, &hit) : -1;
  if (target != -1) {
    setResult(out, 2, target, hit);
    return 1;
  }
  TerrainHit ground{};
  // A nonzero answer from the terrain means the segment is clear; on zero, the hit has been filled
  // in.
  if (m_Services.ter->terIntersectSegment(a, b, &ground)) return 0;
  // The terrain answers the first point from a at or under the ground: a itself when the step
  // ended under it. Where the step went in is then the first point from b.
  if (ground.fraction <= 0.0f) m_Services.ter->terIntersectSegment(b, a, &ground);
  setResult(out, 3, -1, ground.point);
  return 1;
}

int WorldClass::wldGetLineOfSight(const PositionClass* a, const PositionClass* b, int throughClouds,
                                  CollisionResult* out) {
  // A nonzero throughClouds adds the environment's test to the terrain's. When that test blocks
  // the view, *out is left untouched; it is written only for a terrain hit.
  if (throughClouds && !m_Services.env->envIsLineOfSightClear(a, b)) return 0;
  TerrainHit ground{};
  if (m_Services.ter->terIntersectSegment(a, b, &ground)) return 1;
  if (out) setResult(out, 3, -1, ground.point);
  return 0;
}

// The same decision as wldGetLineOfSight, for callers that do not need the point where the view
// ends.
int WorldClass::wldIsLineOfSightClear(const PositionClass* a, const PositionClass* b, int throughClouds) {
  if (throughClouds && !m_Services.env->envIsLineOfSightClear(a, b)) return 0;
  return m_Services.ter->terIsSegmentClear(a, b) ? 1 : 0;
}

// ---- ground height and providers -------------------------------------------------------------

ObjectHeightProviderClass* WorldClass::FindProvider(double x, double y) {
  // The provider found last is tried first, which saves the search for repeated queries over the
  // same deck. It also stays chosen where two providers overlap.
  if (m_LastProvider && providerCovers(m_LastProvider, x, y)) return m_LastProvider;
  for (ObjectHeightProviderClass* p : m_Providers) {
    if (p == m_LastProvider) continue;
    if (providerCovers(p, x, y)) {
      m_LastProvider = p;
      return p;
    }
  }
  // Forgetting the provider here matters to wldGetProviderObject, which reports the outcome of the
  // latest search.
  m_LastProvider = nullptr;
  return nullptr;
}

float WorldClass::wldGetGroundHeight(double x, double y) {
  // A provider's height replaces the terrain's without a comparison, even where the terrain is
  // higher.
  if (ObjectHeightProviderClass* p = FindProvider(x, y)) return providerHeight(p, x, y);
  return m_Services.ter->terGetHeight(x, y);
}

float WorldClass::wldGetGroundHeightEx(double x, double y, VectorClass* normal) {
  if (ObjectHeightProviderClass* p = FindProvider(x, y)) return providerHeightEx(p, x, y, normal);
  return m_Services.ter->terGetHeightEx(x, y, normal);
}

void WorldClass::wldAddHeightProvider(BaseObjectClass* object) {
  ObjectHeightProviderClass* p = objHeightProvider(object);
  // Objects without a height interface and providers already listed are ignored, so adding one
  // twice does no harm.
  if (!p || std::find(m_Providers.begin(), m_Providers.end(), p) != m_Providers.end()) return;
  m_Providers.push_back(p);
  m_MaxProviderHeight = std::max(m_MaxProviderHeight, providerMaxHeight(p));
}

void WorldClass::wldRemoveHeightProvider(BaseObjectClass* object) {
  ObjectHeightProviderClass* p = objHeightProvider(object);
  if (!p) return;
  // The remembered provider has to go as well, or the next query would call into an object that
  // may no longer exist.
  if (m_LastProvider == p) m_LastProvider = nullptr;
  m_Providers.erase(std::remove(m_Providers.begin(), m_Providers.end(), p), m_Providers.end());
}

int WorldClass::wldIsOverHeightProvider(double x, double y) { return FindProvider(x, y) ? 1 : 0; }

int WorldClass::wldGetProviderObject(void** out) {
  // Refers to the last height or over-provider query, so it should be called right after one. *out
  // is null whenever there is no provider to ask.
  if (!out) return 0;
  *out = nullptr;
  if (!m_LastProvider) return 0;
  return providerObject(m_LastProvider, out);
}

float WorldClass::wldGetMaxProviderHeight() { return m_MaxProviderHeight; }

// ---- near a point ----------------------------------------------------------------------------

int WorldClass::wldGetObjectsNear(const PositionClass* centre, float radius, BaseObjectClass** out, int capacity) {
  // Returns -1 without a grid, which callers can tell apart from 0 for nothing found.
  if (!m_Grid.Exists()) return -1;
  if (!centre) return 0;
  std::vector<int> cells;
  // Selection is by cell: no distance is tested here, so objects somewhat beyond the radius can be
  // in the result.
  m_Grid.CellsNearPoint(centre->x, centre->y, radius, &cells);
  m_Near.clear();
  for (int c : cells) {
    const WorldCellClass& cell = m_Grid.Cell(c);
    for (BaseObjectClass* o : cell.objects)
      if (o) m_Near.emplace_back(objId(o), o);
  }
  // The searches keep the first of equal candidates, as the manager's walk gives them.
  std::sort(m_Near.begin(), m_Near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // The full count is returned even when it exceeds the capacity: with 12 found and room for 8,
  // eight are written and 12 is returned. A null out just counts.
  const int n = static_cast<int>(m_Near.size());
  for (int i = 0; out && i < n && i < capacity; ++i) out[i] = m_Near[i].second;
  return n;
}

}  // namespace globe
