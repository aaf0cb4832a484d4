/*
 * Answers questions about targets, areas and airfields by passing them to the mission world, with
 * the sides object supplying location names and the hostility test. The methods keep no state of
 * their own: they check pointers, turn missing objects into fixed answers and copy names into the
 * caller's buffer. Results of one call feed another: an area index and an object id give a packed
 * target reference through FindTargetId, and IsTargetAreaHostile takes either that reference or a
 * plain area index.
 */
#include "MissionTargets.h"

#include "Text.h"

namespace {

// A null text is written as an empty one, so a caller's buffer never keeps an older name. Without
// a buffer or a positive size nothing is written.
void copyText(char* buffer, int size, const char* text) {
  if (buffer && size > 0) strCopy(buffer, text ? text : "", size);
}

// The low 16 bits of a reference are its area: 0x40030005 gives 5.
int targetArea(int id) { return id & 0xFFFF; }

}  // namespace

// The answer depends on the world's name alone, not on the copy: it is still 1 when the name was
// cut or no buffer was given.
int MissionTargetsClass::GetTargetName(int target, char* buffer, int size) {
  const char* name = m_World.GetTargetName(target);
  copyText(buffer, size, name);
  return !strIsEmpty(name);
}
int MissionTargetsClass::GetTargetPosition(int target, PositionClass* out) {
  return m_World.GetTargetPosition(target, out);
}
float MissionTargetsClass::GetTargetVisibleDistance(int target) { return m_World.GetTargetVisibleDistance(target); }
void MissionTargetsClass::GetTargetAreaDisplayName(int area, char* buffer, int size, int flag) {
  copyText(buffer, size, m_World.GetTargetAreaName(area, flag));
}
// Goes in two steps: the world gives the area's location value, and the sides object turns that
// value into text.
void MissionTargetsClass::GetTargetAreaLocationName(int area, char* buffer, int size) {
  m_Sides.LocationName(m_World.GetTargetAreaLocation(area), buffer, size);
}
void MissionTargetsClass::GetNearestTargetAreaName(const Position2Class* mapPosition, char* buffer, int size,
                                                      int flag) {
  // The nearest area of any side; the last argument is the name's variant. Taken as an
  // alignment mask, the callers' 1 met no side word, and every place read "unknown".
  copyText(buffer, size,
           mapPosition ? m_World.GetTargetAreaName(m_World.FindNearestTargetArea(*mapPosition, -1), flag) : nullptr);
}
// Unlike GetNearestTargetAreaName, which passes -1 to set every bit of the mask, this leaves the
// choice of sides to the caller.
int MissionTargetsClass::FindNearestTargetArea(const Position2Class* mapPosition, int sideMask) {
  return mapPosition ? m_World.FindNearestTargetArea(*mapPosition, sideMask) : -1;
}
// A result of 0 can also be the alignment of an existing area, so it does not prove that the area
// is missing.
int MissionTargetsClass::GetTargetAreaFlags(int area) {
  const TargetAreaClass* a = m_World.GetTargetArea(area);
  return a ? a->m_Alignment : 0;
}
// Areas have only a map position, so the third coordinate is set to 0 and is not a ground height.
// When the answer is 0, out is left as it was.
int MissionTargetsClass::GetTargetAreaPosition(int area, PositionClass* out) {
  const TargetAreaClass* a = m_World.GetTargetArea(area);
  if (!a || !out) return 0;
  *out = PositionClass(a->m_Position.x, a->m_Position.y, 0);
  return 1;
}
// The same search as FindAirfieldAreaAtForSide, with every side bit set in the mask.
int MissionTargetsClass::FindAirfieldAreaAt(const Position2Class* mapPosition) {
  return mapPosition ? m_World.FindAirfieldAreaAt(*mapPosition, -1) : -1;
}
int MissionTargetsClass::FindAirfieldAreaAtForSide(const Position2Class* mapPosition, int sideMask) {
  return mapPosition ? m_World.FindAirfieldAreaAt(*mapPosition, sideMask) : -1;
}
// A missing position gives -1, which keeps it apart from a heading of 0.
float MissionTargetsClass::GetRunwayHeadingAt(const Position2Class* mapPosition) {
  return mapPosition ? m_World.GetAirfieldElementValueAt(*mapPosition) : -1.0f;
}
int MissionTargetsClass::FindTargetNear(const Position2Class* p, int areaOnly) {
  return p ? m_World.FindTargetNear(*p, areaOnly) : -1;
}
int MissionTargetsClass::FindTargetAt(const PositionClass* p, int areaOnly) {
  return p ? m_World.FindTargetAt(*p, areaOnly) : -1;
}
// The end of the segment comes before its start, here and in FindTargetOnSegment. If either is
// missing, the answer is -1 and hit is not touched.
int MissionTargetsClass::FindTargetHitOnSegment(const PositionClass* end, const PositionClass* start,
                                                   PositionClass* hit) {
  return end && start ? m_World.FindTargetHitOnSegment(*end, *start, hit) : -1;
}
int MissionTargetsClass::FindTargetOnSegment(const PositionClass* end, const PositionClass* start) {
  return end && start ? m_World.FindTargetOnSegment(*end, *start) : -1;
}
void MissionTargetsClass::DamageTarget(int target, float amount, int attackerId, int attackerWeapon) {
  m_World.DamageTarget(target, amount, attackerId, attackerWeapon);
}
// The radius is passed already squared: a reach of 50 is given as 2500. Without a centre no damage
// is done.
void MissionTargetsClass::ApplyBlastDamage(int target, const PositionClass* centre, float damage, float radiusSquared,
                                              int attackerId, int attackerWeapon, int damageClass) {
  if (centre) m_World.ApplyBlastDamage(target, *centre, damage, radiusSquared, attackerId, attackerWeapon, damageClass);
}
int MissionTargetsClass::GetTargetDamageState(int target) { return m_World.GetTargetDamageState(target); }
float MissionTargetsClass::GetTargetRadius(int target) { return m_World.GetTargetRadius(target); }
int MissionTargetsClass::FindNearestTarget(int typeMask, const PositionClass* position, PositionClass* targetPosition) {
  return position ? m_World.FindNearestTarget(typeMask, *position, targetPosition) : -1;
}
int MissionTargetsClass::CountTargetsOfType(int area, int typeMask) { return m_World.CountTargetsOfType(area, typeMask); }
int MissionTargetsClass::GetNthTargetObjectId(int area, int typeMask, int n) {
  return m_World.GetNthTargetObjectID(area, typeMask, n);
}
int MissionTargetsClass::GetTargetTypeCount() { return m_World.GetTargetTypeCount(); }
TargetTypeClass* MissionTargetsClass::GetTargetType(int n) { return m_World.GetTargetType(n); }
int MissionTargetsClass::GetTargetTypeIndex(int target) { return m_World.GetTargetTypeIndex(target); }
void MissionTargetsClass::AddTargetAtViewPoint(int type, float heading) { m_World.AddTargetAtViewPoint(type, heading); }
int MissionTargetsClass::FindTargetInView() { return m_World.FindTargetInView(); }
void MissionTargetsClass::SetTargetHeading(int target, float heading) { m_World.SetTargetHeading(target, heading); }
// An unknown target gives 0, the same as a target whose heading is 0.
float MissionTargetsClass::GetTargetHeading(int target) {
  const TargetClass* t = m_World.GetTarget(target);
  return t ? t->m_Heading : 0.0f;
}
void MissionTargetsClass::MoveTargetToViewPoint(int target) { m_World.MoveTargetToViewPoint(target); }
void MissionTargetsClass::SetTargetTypeOf(int target, int type) { m_World.SetTargetTypeOf(target, type); }
int MissionTargetsClass::GetTargetAreaCount() { return m_World.GetTargetAreaCount(); }

TargetClass* MissionTargetsClass::GetTargetObject(int target) { return m_World.GetTarget(target); }

// Takes a plain area index, not a reference, and returns the first target with that object id. An
// objectId of -1 is refused before the search, so it cannot match a target that stores -1.
int MissionTargetsClass::FindTargetId(int area, int objectId) {
  const TargetAreaClass* a = m_World.GetTargetArea(area);
  if (!a || objectId == -1) return -1;
  // Target 3 of area 5 becomes 0x40000000 | 0x30000 | 5 = 0x40030005. The parts stay apart only
  // while the area fits 16 bits and n stays below 0x4000, under the marker bit.
  for (int n = 0; n < a->GetTargetCount(); ++n)
    if (a->GetTarget(n)->m_ObjectId == objectId) return 0x40000000 | (n << 16) | area;
  return -1;
}

// Any shared bit is enough: type bit 0x20 against mask 0x30 gives 1. A missing target, or one
// without a type, gives 0.
int MissionTargetsClass::TestTargetFlags(int target, int mask) {
  TargetClass* t = GetTargetObject(target);
  return t && t->m_Type ? (t->m_Type->m_TypeBit & mask) != 0 : 0;
}

int MissionTargetsClass::FindTargetAreaByName(const char* name) { return m_World.FindTargetAreaByName(name); }
int MissionTargetsClass::GetAirfieldCount() { return m_World.GetAirfieldCount(); }

// Airfields have their own numbering, apart from that of areas. This goes from airfield number to
// area index, and FindAirfieldIndex goes back.
int MissionTargetsClass::GetAirfieldID(int n) {
  const AirfieldClass* airfield = m_World.GetAirfield(n);
  return airfield ? airfield->m_AreaIndex : -1;
}

// Relies on the world returning an airfield for each n below its count, since the result is used
// without a test.
int MissionTargetsClass::FindAirfieldIndex(int area) {
  for (int n = 0; n < m_World.GetAirfieldCount(); ++n)
    if (m_World.GetAirfield(n)->m_AreaIndex == area) return n;
  return -1;
}

// An inactive area answers like a missing one, so a caller cannot tell the two apart by radius.
float MissionTargetsClass::GetTargetAreaRadius(int area) {
  const TargetAreaClass* a = m_World.GetTargetArea(area);
  return a && a->m_Active ? a->m_Radius : 0.0f;
}

// Bit 0x40000000 marks a target reference, which is reduced to its area first: 0x40030005 and 5
// ask about the same area. A Compare result of 0 is what counts as hostile, and a missing area is
// not hostile.
int MissionTargetsClass::IsTargetAreaHostile(int targetOrArea, int sideBits) {
  int area = targetOrArea & 0x40000000 ? targetArea(targetOrArea) : targetOrArea;
  const TargetAreaClass* a = m_World.GetTargetArea(area);
  return a && m_Sides.Compare(a->m_Alignment, sideBits) == 0;
}

