// The mission world's point and segment searches: the target whose box (or collision mesh)
// holds a point or meets a segment, area by area in index order, the first hit winning.
#include <cmath>

#include "BoundingBoxClass.h"
#include "CollisionMeshClass.h"
#include "MatrixClass.h"
#include "MissionWorld.h"
#include "interfaces/gfx.h"

namespace {

// The corners are given by position, maximum first and minimum second, so swapping them would
// still compile but turn the box inside out.
BoundingBoxClass areaBox(const TargetAreaClass* a) {
  return {{a->m_BoxMax[0], a->m_BoxMax[1], a->m_BoxMax[2]}, {a->m_BoxMin[0], a->m_BoxMin[1], a->m_BoxMin[2]}};
}

BoundingBoxClass targetBox(const TargetClass* t) {
  return {{t->m_BoxMax[0], t->m_BoxMax[1], t->m_BoxMax[2]}, {t->m_BoxMin[0], t->m_BoxMin[1], t->m_BoxMin[2]}};
}

// The targets a search may hit: present, intact, collidable and the world's to hit.
bool searchable(const TargetClass* t) {
  // The type pointer is tested before its flags are read. Damage of 99 still leaves a target to be
  // hit; 100 takes it out of the searches.
  return t->m_Present && t->m_Type && t->m_Damage < 100 && (t->m_Type->m_Flags & TARGET_TYPE_COLLIDABLE) &&
         !t->IsObjectBacked();
}

// Height is ignored, and a point exactly on an edge counts as inside.
bool holds2d(const BoundingBoxClass& b, float x, float y) {
  return x >= b.minimum.x && x <= b.maximum.x && y >= b.minimum.y && y <= b.maximum.y;
}

// Subtracts the area's position before narrowing to float, which keeps precision far from the
// world's origin. Only x and y shift: z stays as given, so box heights are compared with unshifted
// heights.
VectorClass relative(const PositionClass& p, const TargetAreaClass* a) {
  return {static_cast<float>(p.x - a->m_Position.x), static_cast<float>(p.y - a->m_Position.y), static_cast<float>(p.z)};
}

}  // namespace

// Expects both points relative to the area, as relative() gives them, with the end before the
// start. The box test rejects cheaply; where the type has collision nodes, they decide, so a
// segment can cross the box and still miss. On a hit, t (which may be null) gets the fraction from
// start to end; on a miss it is left alone. Presence and damage are the caller's to check.
int TargetClass::IntersectsSegment(const VectorClass& end, const VectorClass& start, float* t) const {
  if (!m_Type || !(m_Type->m_Flags & TARGET_TYPE_COLLIDABLE) || IsObjectBacked()) return 0;
  const BoundingBoxClass box = targetBox(this);
  float entry = 0;
  if (!boxSegmentHitFraction(&box, &end, &start, &entry)) return 0;
  if (!m_Type->m_CollisionNodes) {
    if (t) *t = entry;
    return 1;
  }
  // Into the target's own frame: from its foot, turned back by its orientation.
  MatrixClass turn = MatrixClass::Identity();
  if (m_Instance) {
    m_Instance->GetOrientation(&turn);
  } else {
    const float h = m_Heading;
    turn.row[0] = {std::cos(h), -std::sin(h), 0.0f};
    turn.row[1] = {std::sin(h), std::cos(h), 0.0f};
  }
  MatrixClass back{};
  // The inverse of a rotation is its transpose, so row r of back is column r of turn. At a heading
  // of a quarter turn, turn's first row is (0, -1, 0) and back's is (0, 1, 0).
  for (int r = 0; r < 3; ++r) {
    back.row[r].x = (&turn.row[0].x)[r];
    back.row[r].y = (&turn.row[1].x)[r];
    back.row[r].z = (&turn.row[2].x)[r];
  }
  const VectorClass foot{m_OffsetX, m_OffsetY, m_Height};
  const VectorClass a = start - foot, b = end - foot;
  float along = 0;
  if (!m_Type->m_CollisionNodes->IntersectSegmentRotated(&back, &a, &b, &along)) return 0;
  if (t) *t = along;
  return 1;
}

int MissionWorldClass::FindTargetAt(const PositionClass& point, int areaOnly) const {
  for (int i = 0; i < GetTargetAreaCount(); ++i) {
    const TargetAreaClass* a = GetTargetArea(i);
    // An area without targets is skipped even for areaOnly, whose answer names target 0.
    if (!a->m_Active || a->GetTargetCount() == 0) continue;
    const VectorClass p = relative(point, a);
    const BoundingBoxClass box = areaBox(a);
    if (!boxContainsPoint(&box, &p)) continue;
    if (areaOnly) return EncodeTarget(i, 0);
    for (int n = 0; n < a->GetTargetCount(); ++n) {
      const TargetClass* t = a->GetTarget(n);
      const BoundingBoxClass tb = targetBox(t);
      if (searchable(t) && boxContainsPoint(&tb, &p)) return EncodeTarget(i, n);
    }
  }
  return -1;
}

// As FindTargetAt but in plan only, with no tolerance around the boxes.
int MissionWorldClass::FindTargetNear(const Position2Class& point, int areaOnly) const {
  for (int i = 0; i < GetTargetAreaCount(); ++i) {
    const TargetAreaClass* a = GetTargetArea(i);
    if (!a->m_Active || a->GetTargetCount() == 0) continue;
    const float x = static_cast<float>(point.x - a->m_Position.x), y = static_cast<float>(point.y - a->m_Position.y);
    if (!holds2d(areaBox(a), x, y)) continue;
    if (areaOnly) return EncodeTarget(i, 0);
    for (int n = 0; n < a->GetTargetCount(); ++n) {
      const TargetClass* t = a->GetTarget(n);
      if (searchable(t) && holds2d(targetBox(t), x, y)) return EncodeTarget(i, n);
    }
  }
  return -1;
}

int MissionWorldClass::FindTargetHitOnSegment(const PositionClass& end, const PositionClass& start,
                                             PositionClass* hit) const {
  for (int i = 0; i < GetTargetAreaCount(); ++i) {
    const TargetAreaClass* a = GetTargetArea(i);
    if (!a->m_Active) continue;
    const VectorClass e = relative(end, a), s = relative(start, a);
    const BoundingBoxClass box = areaBox(a);
    if (!boxIntersectsSegment(&box, &e, &s)) continue;
    for (int n = 0; n < a->GetTargetCount(); ++n) {
      const TargetClass* t = a->GetTarget(n);
      float f = 0;
      // Fractions are not compared between targets: index 2 hit at 0.6 wins over index 5 at 0.3.
      if (!searchable(t) || !t->IntersectsSegment(e, s, &f)) continue;
      // Moving into the area's frame keeps fractions, so f applies to the original points: x from
      // 1000 to 1200 at 0.25 gives 1050. On a miss, hit stays untouched.
      if (hit) {
        *hit = PositionClass(start.x + f * (end.x - start.x), start.y + f * (end.y - start.y),
                             start.z + f * (end.z - start.z));
      }
      return EncodeTarget(i, n);
    }
  }
  return -1;
}

int MissionWorldClass::FindTargetOnSegment(const PositionClass& end, const PositionClass& start) const {
  return FindTargetHitOnSegment(end, start, nullptr);
}
