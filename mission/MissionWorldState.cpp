// The mission world's state between and during missions: the date with its presence and
// detection rolls, the reset and repair between campaign missions, the air-defence counts and
// type bits, and the area and target look-ups the mission code and the objects ask.
#include <algorithm>
#include <cmath>
#include <limits>

#include "MissionGlobals.h"
#include "MissionWords.h"
#include "MissionWorld.h"
#include "generation/GenerationMath.h"
#include "PercentChance.h"
#include "Roster.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/obj.h"

namespace {

// The start date is included and the end date is not: on the day of the InactiveDate itself the
// answer is already false.
bool isActiveAt(const DateClass& active, const DateClass& inactive, const DateClass& date) {
  // An InactiveDate of year 0 means none.
  bool noEnd = inactive.m_Year <= 0;
  return active <= date && (noEnd || date < inactive);
}

// Answers 0 for a missing target or type, so a mask test simply fails and callers need no null
// check of their own.
uint32_t typeBits(const TargetClass* t) { return t && t->m_Type ? static_cast<uint32_t>(t->m_Type->m_TypeBit) : 0; }

// Damage of 99 still counts as intact, 100 does not. A target without a type is not intact, so
// code behind this test may use m_Type directly.
bool intact(const TargetClass* t) { return t && t->m_Type && t->m_Present && t->m_Damage < 100; }

double distance2(const Position2Class& a, double x, double y) { return std::hypot(a.x - x, a.y - y); }

}  // namespace

// ---- counts ------------------------------------------------------------------------------------

void TargetAreaClass::CountAirDefenses() {
  m_DetectedSams = m_DetectedAaa = m_IntactAirDefenses = m_Radars = 0;
  // Remembers that a standing SAM radar came earlier in the list, so the launchers behind it are
  // not counted as sites of their own. The result depends on the order of the targets. With all of
  // them detected, radar, launcher, launcher, AAA, launcher gives 2 SAM sites: the radar, and the
  // last launcher, because the AAA ended the run.
  bool radarRun = false;
  for (int i = 0; i < GetTargetCount(); ++i) {
    const TargetClass* t = GetTarget(i);
    // A destroyed or absent radar is passed over and starts no run, so the launchers behind it are
    // then counted one by one.
    if (!intact(t)) continue;
    uint32_t bits = typeBits(t);
    if (bits & TARGET_AIR_DEFENSES) ++m_IntactAirDefenses;
    // The branches exclude each other: a type with both radar and launcher bits counts as a radar.
    // A target with none of these bits leaves the run as it is.
    if (bits & TARGET_SAM_RADAR) {
      ++m_Radars;
      if (t->m_Detection > 0) ++m_DetectedSams;
      // Set for an undetected radar too, so its detected launchers add nothing to m_DetectedSams.
      radarRun = true;
    } else if (bits & TARGET_SAM_LAUNCHER) {
      if (t->m_Detection > 0 && !radarRun) ++m_DetectedSams;
    } else if (bits & TARGET_AAA) {
      radarRun = false;
      if (t->m_Detection > 0) ++m_DetectedAaa;
    } else if (bits & TARGET_EW_RADAR) {
      radarRun = false;
      ++m_Radars;
    }
  }
}

void TargetAreaClass::UpdateTypeBits() {
  // Built from zero each time, so the bits of a type disappear once its last intact target is
  // gone, and searches by type mask then pass the area by.
  m_TypeBits = 0;
  for (int i = 0; i < GetTargetCount(); ++i)
    if (intact(GetTarget(i))) m_TypeBits |= typeBits(GetTarget(i));
}

void MissionWorldClass::RefreshTargetAreas() {
  for (int i = 0; i < GetTargetAreaCount(); ++i) {
    GetTargetArea(i)->CountAirDefenses();
    GetTargetArea(i)->UpdateTypeBits();
  }
}

// ---- date and reset ------------------------------------------------------------------------------

void TargetClass::RollPresence(const DateClass& date) {
  // The type is tested first because the rest reads through it. Both the type's start date and the
  // target's own dates must admit the day.
  m_Present = static_cast<int16_t>(m_Type && m_Type->m_ActiveDate <= date && isActiveAt(m_ActiveDate, m_InactiveDate, date));
  if (m_Present) {
    // Two separate rolls, the second overriding the first. With chances of 50 and 20, a target
    // starts identified in 20 percent of cases, detected in 40 and unknown in 40. When both fail,
    // m_Detection keeps its old value, which is why SetDate clears it beforehand.
    if (rndPercentChance(m_Type->m_StartDetectChance)) m_Detection = 1;
    if (rndPercentChance(m_Type->m_StartIdentifiedChance)) m_Detection = 2;
  }
  m_Damage = 0;
  m_LastDamage = 0;
}

void TargetAreaClass::SetDate(const DateClass& date) {
  for (int i = 0; i < GetTargetCount(); ++i) {
    TargetClass* t = GetTarget(i);
    t->m_Detection = 0;
    t->RollPresence(date);
    // Only the links are dropped here; the object itself is neither ended nor freed.
    t->m_ObjectId = -1;
    t->m_Object = nullptr;
    t->m_GroundFullName = nullptr;
  }
  m_Active = static_cast<int16_t>(isActiveAt(m_ActiveDate, m_InactiveDate, date));
  // Must follow the presence rolls, since the counts and type bits read the presence, damage and
  // detection just set.
  CountAirDefenses();
  UpdateTypeBits();
  // Side and nation go back to the values read from the file, so changes made by
  // SetTargetAreaAlignment last no longer than the next SetDate.
  m_Alignment = m_AlignmentRead;
  m_Nation = m_NationRead;
  m_SupplyCounter = 1;
  m_TargetValue = 0;
}

void MissionWorldClass::SetMissionDate(const DateClass& date) {
  m_MissionDate = date;
  for (int i = 0; i < GetTargetAreaCount(); ++i) GetTargetArea(i)->SetDate(date);
  // The shown line gets points of its own instead of sharing those of m_FrontLine. Both lists own
  // their points, so sharing them would free a point twice, and a change to the shown line would
  // alter the one read.
  m_ShownFrontLine.DeleteAll<Position2Class>();
  for (int ok = m_FrontLine.First(); ok; ok = m_FrontLine.Next())
    m_ShownFrontLine.Append(new Position2Class(*static_cast<Position2Class*>(m_FrontLine.GetCurrent())));
  m_ShownStartShow = m_StartShow;
  m_ShownEndShow = m_EndShow;
}

void TargetClass::AdvanceRepair(float elapsed) {
  // A negative progress means that no repair is under way; the first call for a destroyed target
  // starts it at 0.
  if (m_RepairProgress < 0) m_RepairProgress = 0;
  // The step is rate times seconds times 100, against a goal of 10000. A rate of 0.5 over 60
  // seconds gives 3000 a call: progress goes 3000, 6000, 9000, and the fourth call repairs the
  // target.
  float r = (m_Type ? m_Type->m_RepairRate : 0.0f) * elapsed * 100.0f;
  // A step below 1 would be cut to nothing, so it becomes a chance of one step instead: 0.25 gives
  // a 25 percent chance. Slow repairs thus still advance over many calls.
  int step = r < 1.0f ? rndPercentChance(static_cast<int>(r * 100.0f)) : static_cast<int>(r);
  // The sum is compared as an int before it is stored, so the 16-bit field only takes values below
  // 10000.
  if (m_RepairProgress + step < 10000) {
    m_RepairProgress = static_cast<int16_t>(m_RepairProgress + step);
  } else {
    m_Damage = 0;
    m_RepairProgress = -1;
  }
}

void MissionWorldClass::ResetTargetAreas(float elapsed, const DateClass& date) {
  for (int i = 0; i < GetTargetAreaCount(); ++i) {
    TargetAreaClass* a = GetTargetArea(i);
    for (int n = 0; n < a->GetTargetCount(); ++n) {
      TargetClass* t = a->GetTarget(n);
      // Runways are whole again at each reset, however badly they were hit and however little time
      // has passed.
      if (typeBits(t) & TARGET_RUNWAYS) {
        t->m_Damage = 0;
      } else if (t->m_Damage >= 100) {
        t->AdvanceRepair(elapsed);
      } else {
        // Damage below 100 is cleared outright; only destroyed targets have to work through
        // AdvanceRepair.
        t->m_Damage = 0;
        t->m_RepairProgress = -1;
      }
      // Present targets are not rolled again and so keep their detection level, while absent ones
      // get another chance to appear as the date moves on.
      if (!t->m_Present) t->RollPresence(date);
    }
    a->m_Active = static_cast<int16_t>(isActiveAt(a->m_ActiveDate, a->m_InactiveDate, date));
    // Comes after the loop because repairs and new arrivals change what is intact.
    a->CountAirDefenses();
    a->UpdateTypeBits();
    a->m_TargetValue = 0;
    // Rises by one a reset and stops at 4: after SetDate it runs 1, 2, 3, 4, 4. The area picks
    // multiply it into their weights, so an area becomes likelier over its first resets.
    a->m_SupplyCounter = static_cast<int16_t>(std::min(a->m_SupplyCounter + 1, 4));
  }
}

// ---- area state -----------------------------------------------------------------------------------

int MissionWorldClass::GetAirDefenseCount(int area) const {
  const TargetAreaClass* a = GetTargetArea(area);
  // The number is as fresh as the last CountAirDefenses; nothing is counted here.
  return a ? a->m_IntactAirDefenses : 0;
}

int MissionWorldClass::GetAirDefenseThreat(int area) const {
  const TargetAreaClass* a = GetTargetArea(area);
  if (!a) return 1;
  int s = a->m_DetectedSams, aaa = a->m_DetectedAaa;
  // Looks at detected defences only, so an area whose defences are all unknown rates 1, as does an
  // invalid index. One SAM site with 2 AAA gives 3, one SAM site with 1 AAA gives 2, 4 AAA alone
  // give 2, 8 give 3, and 3 give 1.
  if ((aaa >= 2 && s > 0) || s >= 2 || aaa >= 8) return 3;
  if (aaa > 3 || s > 0) return 2;
  return 1;
}

void MissionWorldClass::SetTargetAreaAlignment(int area, int bits) {
  TargetAreaClass* a = GetTargetArea(area);
  // Replaces the side bits and keeps the others. With a side mask of 0x3, an alignment of 0x11 and
  // bits of 0x2 give 0x12. The new bits are not masked, so any bit outside the mask is added and
  // stays.
  if (a) a->m_Alignment = bits | (a->m_Alignment & ~g_Mission.sideMask);
}

void MissionWorldClass::SetTargetAreaValue(int area, int value) {
  // The field has 16 bits, so the value must fit them. SetDate also clears it.
  if (TargetAreaClass* a = GetTargetArea(area)) a->m_TargetValue = value;
}

void MissionWorldClass::SetLocationAlignment(int location, int bits) {
  // The location passed in counts from 1 while m_Location counts from 0: location 3 changes the
  // areas whose m_Location is 2. GetTargetAreaLocation answers the value that counts from 0, so
  // its result needs 1 added before it is used here.
  for (int i = 0; i < GetTargetAreaCount(); ++i)
    if (GetTargetArea(i)->m_Location + 1 == location) SetTargetAreaAlignment(i, bits);
}

int MissionWorldClass::GetTargetAreaLocation(int area) const {
  const TargetAreaClass* a = GetTargetArea(area);
  // An inactive area answers -1 just like an invalid index.
  return a && a->m_Active ? a->m_Location : -1;
}

const char* MissionWorldClass::GetTargetAreaName(int area, int flag) const {
  const TargetAreaClass* a = GetTargetArea(area);
  if (!a) return nullptr;
  if (a->m_Airfield && a->m_Airfield->m_ParentArea >= 0 && flag != 0) {
    const TargetAreaClass* parent = GetTargetArea(a->m_Airfield->m_ParentArea);
    // If the parent index leads to no area, the airfield area's own name is used.
    if (parent) return parent->m_Name;
  }
  return a->m_Name;
}

void MissionWorldClass::SetTargetAreaDetection(int area, int level) {
  TargetAreaClass* a = GetTargetArea(area);
  if (!a) return;
  // Covers absent and destroyed targets as well. The area's detected SAM and AAA counts follow at
  // the next CountAirDefenses.
  for (int i = 0; i < a->GetTargetCount(); ++i) a->GetTarget(i)->m_Detection = static_cast<int16_t>(level);
}

void MissionWorldClass::RaiseTargetAreaDetection(int area, int level, int percent) {
  TargetAreaClass* a = GetTargetArea(area);
  if (!a) return;
  for (int i = 0; i < a->GetTargetCount(); ++i) {
    TargetClass* t = a->GetTarget(i);
    // Detection is only ever raised here. The roll is made separately for each target still below
    // the level, so a part of the area may be found while the rest stays unknown.
    if (t->m_Detection < level && rndPercentChance(percent)) t->m_Detection = static_cast<int16_t>(level);
  }
}

void MissionWorldClass::ClearTargetMarks() {
  for (int i = 0; i < GetTargetCount(); ++i) m_TargetPool.GetAt(i)->m_Marked = 0;
}

void MissionWorldClass::MarkTarget(int id) {
  if (TargetClass* t = GetTarget(id)) t->m_Marked = 1;
}

void MissionWorldClass::SetAirfieldAvailability(int area, int value) {
  TargetAreaClass* a = GetTargetArea(area);
  if (a && a->m_Airfield) a->m_Airfield->m_Usable = static_cast<int16_t>(value);
}

void MissionWorldClass::ResetAirfieldStates() {
  for (int i = 0; i < GetAirfieldCount(); ++i) {
    AirfieldClass* a = GetAirfield(i);
    a->m_Usable = 1;
    a->m_StatusEntries[0] = a->m_StatusEntries[1] = -1;
  }
}

// ---- targets ----------------------------------------------------------------------------------

TargetClass* MissionWorldClass::GetTarget(int id) const {
  // Without this test, -1 would be decoded as area 65535, target 16383.
  if (id == -1) return nullptr;
  const TargetAreaClass* a = GetTargetArea(id & 0xFFFF);
  // The area sits in the low 16 bits and the target in the 14 above: 0x40030005 is target 3 of
  // area 5. Bit 30 is ignored.
  return a ? a->GetTarget((id >> 16) & 0x3FFF) : nullptr;
}

// Nothing is masked, so the area must stay below 65536 and the target below 16384, or the fields
// run into each other. The high bit keeps the id of target 0 in area 0 from being 0.
int MissionWorldClass::EncodeTarget(int area, int n) { return 0x40000000 | (n << 16) | area; }

const char* MissionWorldClass::GetTargetName(int id) const {
  const TargetClass* t = GetTarget(id);
  if (!t || !t->m_Type) return nullptr;
  if ((t->m_Type->m_Flags & TARGET_TYPE_GROUND_OBJECT) && t->m_GroundFullName) return t->m_GroundFullName;
  return t->m_Type->m_FullName;
}

int MissionWorldClass::GetTargetPosition(int id, PositionClass* out) const {
  const TargetClass* t = GetTarget(id);
  // On 0 the output is left untouched, so callers must look at the answer before using the
  // position.
  if (!t || !out || !t->m_Present || t->m_Damage >= 100) return 0;
  // Cannot be null here, because GetTarget has already found the target through the same area
  // bits.
  const TargetAreaClass* a = GetTargetArea(id & 0xFFFF);
  *out = PositionClass(a->m_Position.x + t->m_OffsetX, a->m_Position.y + t->m_OffsetY, t->m_Height);
  return 1;
}

int MissionWorldClass::GetTargetDamageState(int id) const {
  const TargetClass* t = GetTarget(id);
  if (!t || !t->m_Type || (t->m_Type->m_Flags & TARGET_TYPE_GROUND_OBJECT) || t->m_Damage <= 0) return 0;
  return t->m_Damage < 50 ? 1 : t->m_Damage < 100 ? 2 : 4;
}

float MissionWorldClass::GetTargetVisibleDistance(int id) const {
  const TargetClass* t = GetTarget(id);
  return t && t->m_Type ? t->m_Type->m_MaxVisibleDist : 0.0f;
}

int MissionWorldClass::GetTargetTypeIndex(int id) const {
  const TargetClass* t = GetTarget(id);
  if (!t || !t->m_Type || GetTargetTypeCount() == 0) return -1;
  // The index is the distance from the first record, which relies on the types lying in one
  // continuous block. The count is tested first, since an empty array has no first record.
  return static_cast<int>(t->m_Type - m_TargetTypes.GetAt(0));
}

float MissionWorldClass::GetTargetRadius(int id) const {
  const TargetClass* t = GetTarget(id);
  if (!t) return 0.0f;
  void* combat = nullptr;
  // Asks LiveObject instead of reading m_Object, whose object may already be gone. Without a live
  // object that offers the combat interface, the type's radius is used.
  if (BaseObjectClass* object = t->LiveObject(); object && object->GetInterface(OBJECT_KIND_COMBAT, &combat) && combat)
    return static_cast<ObjectCombatClass*>(combat)->GetRadius();
  return t->m_Type ? t->m_Type->m_Radius : 0.0f;
}

int MissionWorldClass::FindTargetInArea(int objectId, int area) const {
  const TargetAreaClass* a = GetTargetArea(area);
  // Targets without an object hold the id -1, so a search for -1 must be stopped here.
  if (!a || objectId == -1) return -1;
  for (int n = 0; n < a->GetTargetCount(); ++n) {
    const TargetClass* t = a->GetTarget(n);
    // The id alone is not enough: the target must also be one whose damage its object takes.
    if (t->m_ObjectId == objectId && t->IsObjectBacked()) return EncodeTarget(area, n);
  }
  return -1;
}

int MissionWorldClass::FindTargetByObjectID(int objectId) const {
  for (int i = 0; i < GetTargetAreaCount(); ++i)
    if (int id = FindTargetInArea(objectId, i); id != -1) return id;
  return -1;
}

// ---- searches --------------------------------------------------------------------------------------

int MissionWorldClass::FindNearestTargetArea(const Position2Class& pos, int alignmentMask) const {
  int best = -1;
  double bestDistance = 0;
  for (int i = 0; i < GetTargetAreaCount(); ++i) {
    const TargetAreaClass* a = GetTargetArea(i);
    // One shared bit is enough, and m_Active is not asked, so inactive areas can be found too. An
    // area with alignment 0 is not found by any mask.
    if (!(a->m_Alignment & alignmentMask)) continue;
    double d = distance2(pos, a->m_Position.x, a->m_Position.y);
    if (best < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

int MissionWorldClass::FindNearestTargetAreaToPosition(int typeMask, int alignmentMask, const Position2Class& pos) const {
  int best = -1;
  double bestDistance = 0;
  for (int i = 0; i < GetTargetAreaCount(); ++i) {
    const TargetAreaClass* a = GetTargetArea(i);
    // Stricter than FindNearestTargetArea: the area must be active and, by its type bits, have
    // held an intact target of the types when they were last updated.
    if (!a->m_Active || !(a->m_TypeBits & static_cast<uint32_t>(typeMask)) || !(a->m_Alignment & alignmentMask)) continue;
    double d = distance2(pos, a->m_Position.x, a->m_Position.y);
    if (best < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

double msnPositionListNearestDistance(const ListClass& list, const Position2Class& pos) {
  // Walking moves the list's own current position, which is why const is cast away. Do not call
  // this from inside another walk of the same list.
  auto& walk = const_cast<ListClass&>(list);
  double best = -1;
  for (int ok = walk.First(); ok; ok = walk.Next()) {
    const auto* p = static_cast<const Position2Class*>(walk.GetCurrent());
    // Measures to the points, not to the line between them: with points at (0, 0) and (10000, 0),
    // the position (5000, 1000) is 5099 m away, not 1000.
    double d = distance2(pos, p->x, p->y);
    if (best < 0 || d < best) best = d;
  }
  return best < 0 ? 0.0 : best;
}

int MissionWorldClass::GetFrontLineDistance(int area) const {
  const TargetAreaClass* a = GetTargetArea(area);
  // An empty front line also gives 0, which the picks treat like an area lying right at the front.
  return a ? static_cast<int>(msnPositionListNearestDistance(m_ShownFrontLine, a->m_Position) * 0.001) : 0;
}

int MissionWorldClass::IsOnSideOfFrontLine(int alignment, const Position2Class& pos) const {
  // The friendly side is tested first, so an alignment with both bits uses the friendly base.
  const TargetAreaClass* base = alignment & g_Mission.friendly ? m_FriendlyBase
                                : alignment & g_Mission.enemy  ? m_EnemyBase
                                                               : nullptr;
  if (!base) return 2;
  return PolygonContainsPoint(m_ShownFrontLine, pos, base->m_Position);
}

int msnSegmentsCross(const Position2Class& a, const Position2Class& b, const Position2Class& c, const Position2Class& d) {
  auto side = [](const Position2Class& p, const Position2Class& q, const Position2Class& r) {
    // Cross product of p-q and p-r: its sign tells on which side of the line p-q the point r lies,
    // and 0 means on the line.
    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
  };
  // The segments cross when each one's ends lie on opposite sides of the other. Take a-b from (0,
  // 0) to (10, 0) and a line through (5, -5), (5, 0) and (5, 5). The first piece gives d3 = -50
  // and d4 = 0 and counts; the second gives 0 and 50 and does not. Segments on one common line
  // give 0.
  double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
  // A line point on the segment counts for the piece that leaves it upward only, so a point of
  // the front line that the segment passes through is crossed once, not twice.
  return ((d1 > 0) != (d2 > 0)) && ((d3 >= 0) != (d4 >= 0));
}

const RunwayClass* MissionWorldClass::RunwayAt(const AirfieldClass* field, double x, double y) {
  for (int r = 0; field && r < field->m_RunwayCount; ++r) {
    const RunwayClass& w = field->m_Runways[r];
    // Turns the point into the runway's axes, heading 0 pointing along +y: x*c - y*s is the
    // distance across, x*s + y*c the distance along. For a heading of pi/2, length 3000 and width
    // 45, the point (2500, 20) is 20 across and 2500 along, so it is inside. A null field ends the
    // loop before its first step.
    double c = std::cos(w.m_Heading), s = std::sin(w.m_Heading);
    if (std::fabs(x * c - y * s) < w.m_Width && std::fabs(x * s + y * c) < w.m_Length) return &w;
  }
  return nullptr;
}

int MissionWorldClass::FindAirfieldAreaAt(const Position2Class& pos, int alignmentMask) const {
  for (int i = 0; i < GetTargetAreaCount(); ++i) {
    const TargetAreaClass* a = GetTargetArea(i);
    if (!a->m_Active || !a->m_Airfield || !(a->m_Alignment & alignmentMask)) continue;
    double x = pos.x - a->m_Position.x, y = pos.y - a->m_Position.y;
    // The point must lie within the area's radius as well as on a runway. Where areas overlap, the
    // lowest index wins.
    if (std::hypot(x, y) <= a->m_Radius && RunwayAt(a->m_Airfield, x, y)) return i;
  }
  return -1;
}

float MissionWorldClass::GetAirfieldElementValueAt(const Position2Class& pos) const {
  // The mask -1 accepts an area of any side, provided its alignment has a bit set.
  int area = FindAirfieldAreaAt(pos, -1);
  if (area < 0) return -1.0f;
  const TargetAreaClass* a = GetTargetArea(area);
  // RunwayAt cannot answer null here, because FindAirfieldAreaAt has just accepted the area with
  // the same offsets. Keep the two calls alike.
  return RunwayAt(a->m_Airfield, pos.x - a->m_Position.x, pos.y - a->m_Position.y)->m_Heading;
}

int MissionWorldClass::FindNearestTarget(int typeMask, const PositionClass& pos, PositionClass* targetPos) const {
  int best = -1;
  double bestDistance = 0;
  for (int i = 0; i < GetTargetAreaCount(); ++i) {
    const TargetAreaClass* a = GetTargetArea(i);
    if (!a->m_Active) continue;
    for (int n = 0; n < a->GetTargetCount(); ++n) {
      const TargetClass* t = a->GetTarget(n);
      if (!t->m_Present || !(typeBits(t) & static_cast<uint32_t>(typeMask))) continue;
      double x = a->m_Position.x + t->m_OffsetX, y = a->m_Position.y + t->m_OffsetY;
      double d = std::hypot(x - pos.x, y - pos.y);
      if (best < 0 || d < bestDistance) {
        best = EncodeTarget(i, n);
        bestDistance = d;
        // Written at each improvement, so it ends with the position of the target returned; when
        // nothing is found it stays untouched. Height plays no part in the distance.
        if (targetPos) *targetPos = PositionClass(x, y, t->m_Height);
      }
    }
  }
  return best;
}

int MissionWorldClass::CountTargetsOfType(int area, int typeMask) const {
  const TargetAreaClass* a = GetTargetArea(area);
  // An invalid area gives -1, to be told apart from a valid area holding none.
  if (!a) return -1;
  int count = 0;
  for (int n = 0; n < a->GetTargetCount(); ++n)
    if (intact(a->GetTarget(n)) && (typeBits(a->GetTarget(n)) & static_cast<uint32_t>(typeMask))) ++count;
  return count;
}

int MissionWorldClass::GetNthTargetObjectID(int area, int typeMask, int k) const {
  const TargetAreaClass* a = GetTargetArea(area);
  if (!a || k < 0) return -1;
  for (int n = 0; n < a->GetTargetCount(); ++n) {
    const TargetClass* t = a->GetTarget(n);
    if (!intact(t) || !(typeBits(t) & static_cast<uint32_t>(typeMask))) continue;
    // k counts from 0 over the same targets that CountTargetsOfType counts, so k = 2 passes two
    // matches and answers the third. A match that is not a ground object uses up its number and
    // gives -1. The numbering shifts when a target is destroyed.
    if (k-- == 0) return (t->m_Type->m_Flags & TARGET_TYPE_GROUND_OBJECT) ? t->m_ObjectId : -1;
  }
  return -1;
}

int MissionWorldClass::GetAverageTargetDamage(int area, int typeMask) const {
  const TargetAreaClass* a = GetTargetArea(area);
  if (!a || !a->m_Active) return 0;
  int sum = 0, count = 0;
  for (int n = 0; n < a->GetTargetCount(); ++n) {
    const TargetClass* t = a->GetTarget(n);
    if (!t->m_Type || !t->m_Present || !(typeBits(t) & static_cast<uint32_t>(typeMask))) continue;
    ++count;
    // A destroyed target adds 100 only while its repair has not begun; with progress of 0 or more
    // it adds nothing but is still counted. Damages of 40, 100 with progress -1 and 100 with
    // progress 500 give 140 / 3 = 46.
    if (t->m_Damage < 100)
      sum += t->m_Damage;
    else if (t->m_RepairProgress < 0)
      sum += 100;
  }
  return count ? sum / count : 0;
}

int MissionWorldClass::HasAirDefenseTargets(int area) const {
  const TargetAreaClass* a = GetTargetArea(area);
  // EW radars are not in this mask, so an area whose only defence is one answers 0.
  for (int n = 0; a && n < a->GetTargetCount(); ++n)
    if (intact(a->GetTarget(n)) && (typeBits(a->GetTarget(n)) & (TARGET_SAM_RADAR | TARGET_SAM_LAUNCHER | TARGET_AAA)))
      return 1;
  return 0;
}

// ---- picks -------------------------------------------------------------------------------------

namespace {

// A target the area picks may choose: present, intact, worth something and at least minValue, of
// the mask's types; air defences only for a search for air defences alone.
bool pickable(const TargetClass* t, int typeMask, int minValue) {
  if (!intact(t)) return false;
  const uint32_t bits = typeBits(t);
  const int value = t->m_Type->m_TargetValue;
  // The value later serves as the weight of the pick, so 0 and below are refused even when
  // minValue would let them through.
  if (value <= 0 || value < minValue || !(bits & static_cast<uint32_t>(typeMask))) return false;
  // The mask must equal TARGET_AIR_DEFENSES exactly; with one further bit in it, air defences are
  // refused again.
  return !(bits & TARGET_AIR_DEFENSES) || static_cast<uint32_t>(typeMask) == TARGET_AIR_DEFENSES;
}

// What is left of maxKm after km, as a fraction: the weights fall off with it.
double fraction(int km, int maxKm) { return maxKm > 0 ? 1.0 - static_cast<double>(km) / maxKm : 0.0; }

}  // namespace

int TargetAreaClass::HasTargetWithDetection(int typeMask, int level) const {
  for (int n = 0; n < GetTargetCount(); ++n) {
    const TargetClass* t = GetTarget(n);
    if (intact(t) && (typeBits(t) & static_cast<uint32_t>(typeMask)) && t->m_Detection == level) return 1;
  }
  return 0;
}

int TargetAreaClass::HasTargetOfType(int typeMask, int intactOnly) const {
  for (int n = 0; n < GetTargetCount(); ++n) {
    const TargetClass* t = GetTarget(n);
    // Without intactOnly, absent and destroyed targets count too.
    if ((!intactOnly || intact(t)) && (typeBits(t) & static_cast<uint32_t>(typeMask))) return 1;
  }
  return 0;
}

int MissionWorldClass::FindNearestTargetAreaToArea(int typeMask, int alignmentMask, int area, int maxKm) const {
  if (!GetTargetArea(area)) return -1;
  int best = -1, bestKm = 0;
  for (int i = 0; i < GetTargetAreaCount(); ++i) {
    const TargetAreaClass* a = GetTargetArea(i);
    if (!a->m_Active || !(a->m_TypeBits & static_cast<uint32_t>(typeMask)) || !(a->m_Alignment & alignmentMask)) continue;
    const int km = GetTargetAreaDistanceKm(area, i);
    // The area itself is among the candidates at 0 km. The limit is exclusive, so an area at
    // exactly maxKm is out.
    if (km < maxKm && (best < 0 || km < bestKm)) {
      best = i;
      bestKm = km;
    }
  }
  return best;
}

int MissionWorldClass::HasCarrierStationForSide(int side, int year) const {
  for (int i = 0; i < GetTargetAreaCount(); ++i) {
    const TargetAreaClass* a = GetTargetArea(i);
    // Compares the start year alone; the end date and m_Active are not consulted.
    if ((a->m_Alignment & side) && a->m_ActiveDate.m_Year <= year && a->m_CarrierStation) return 1;
  }
  return 0;
}

int MissionWorldClass::NearestBaseKm(int area, int baseAlignmentMask, int allowCarriers) const {
  int best = -1;
  for (int i = 0; i < GetTargetAreaCount(); ++i) {
    const TargetAreaClass* b = GetTargetArea(i);
    // The area is no base for itself, or an airfield under attack would be 0 km from one. Activity
    // is worked out from the dates and the mission date instead of being read from m_Active.
    if (i == area || !isActiveAt(b->m_ActiveDate, b->m_InactiveDate, m_MissionDate)) continue;
    if (!(b->m_Alignment & baseAlignmentMask)) continue;
    // The runway bit comes from the area's type bits, which are gathered from intact targets, so a
    // field whose runways were destroyed at the last update does not serve as a base.
    if (!(b->m_TypeBits & TARGET_RUNWAYS) && !(allowCarriers && b->m_CarrierStation)) continue;
    const int km = GetTargetAreaDistanceKm(area, i);
    if (best < 0 || km < best) best = km;
  }
  return best;
}

int MissionWorldClass::PickTargetArea(int typeMask, int alignmentMask, int baseAlignmentMask, int nearKm, int maxKm,
                                      int routeType, int allowCarriers) const {
  WeightedChoiceClass choice;
  int closest = -1, closestKm = 0;
  for (int n = 0; n < GetTargetAreaCount(); ++n) {
    const TargetAreaClass* a = GetTargetArea(n);
    if (!(a->m_Alignment & alignmentMask)) continue;
    // With a route type, an area on such a route enters at a flat 100, and its activity, types and
    // attack value are not asked.
    int h = 100;
    if (routeType != 0) {
      if (!HasRoute(routeType, n)) continue;
    } else {
      if (!a->m_Active || !(a->m_TypeBits & static_cast<uint32_t>(typeMask)) || a->m_AttackValue < 1) continue;
      h = a->m_AttackValue;
    }
    // The nearest base the attack could fly from; without one the area is out of reach.
    const int m = NearestBaseKm(n, baseAlignmentMask, allowCarriers);
    if (m < 0) continue;
    if (m < maxKm) {
      const int f = GetFrontLineDistance(n);
      // Areas near the front gain weight and far ones lose it. Starting from 100: 50 km from the
      // front gives 150, 100 to 200 km stays 100, 220 km gives 50 and 300 km gives 25.
      if (f >= 251)
        h = static_cast<int>(h * 0.25);
      else if (f > 200)
        h = static_cast<int>(h * 0.5);
      else if (f < 100)
        h += static_cast<int>(h * (1.0 - f * 0.01));
      // The cap comes before the doubling, so a target close to a base can reach 500. With nearKm
      // 200 and a weight of 150, a base at 30 km gives 300, one at 100 km leaves 150, and one at
      // 250 km cuts it to 50.
      h = std::min(h, 250);
      if (m < nearKm && m < (nearKm >> 2)) h *= 2;
      if (m >= nearKm) h = std::min(h, 50);
      choice.Add(n, h);
    }
    // Tracked for areas beyond maxKm too, so that there is an answer when the chooser has none. It
    // stays -1 when no area passed the tests above.
    if (closest < 0 || m < closestKm) {
      closest = n;
      closestKm = m;
    }
  }
  const int pick = choice.PickRandom();
  if (pick != -1) return pick;
  shellPrintf("...no target within range was found, returning the closest target...");
  return closest;
}

int MissionWorldClass::PickTargetAreaAround(int typeMask, int alignmentMask, int refArea, int minKm, int nearKm,
                                            int maxKm, int factor, int fallback, int frontMode, int needAirfield,
                                            int allowCarriers) const {
  WeightedChoiceClass choice;
  int nearest = -1, nearestKm = 0;
  for (int i = 0; i < GetTargetAreaCount(); ++i) {
    const TargetAreaClass* a = GetTargetArea(i);
    if (!a->m_Active || !(a->m_Alignment & alignmentMask)) continue;
    const bool typed = (a->m_TypeBits & static_cast<uint32_t>(typeMask)) &&
                       (!needAirfield || (a->m_Airfield && a->m_Airfield->m_Usable));
    // A carrier station, when allowed, needs neither the types nor a usable airfield.
    if (!typed && !(allowCarriers && a->m_CarrierStation)) continue;
    const int l = GetTargetAreaDistanceKm(i, refArea);
    if (l >= minKm && l < maxKm) {
      // A factor of 0 gives all areas the same 100; otherwise supply decides, so factor 25 with a
      // counter of 3 gives 75.
      int w = factor ? factor * a->m_SupplyCounter : 100;
      const int f = GetFrontLineDistance(i);
      // frontMode draws the pick toward the front, its absence pushes it away: at 30 km from the
      // front a weight of 100 becomes 170 with it and 30 without.
      if (frontMode) {
        if (f > 250)
          w = std::min(w, 5);
        else if (f > 200)
          w = std::min(w, 10);
        else if (f < 100)
          w += 100 - f;
      } else if (f < 100) {
        w -= 100 - f;
      }
      const double u = fraction(l, maxKm);
      // Falls with the square of the distance: at 50 km of 200 the fraction is 0.75, so 100
      // becomes 56. From nearKm on it is halved to 28, and with carriers allowed an area without a
      // station is halved again to 14.
      const int v = static_cast<int>(u * u * w);
      int weight = l < nearKm ? v : v / 2;
      if (allowCarriers && !a->m_CarrierStation) weight /= 2;
      choice.Add(i, weight);
    }
    // Ignores minKm and maxKm, so the fallback may lie nearer than minKm or be refArea itself.
    if (nearest < 0 || l < nearestKm) {
      nearest = i;
      nearestKm = l;
    }
  }
  const int pick = choice.PickRandom();
  return pick == -1 && fallback ? nearest : pick;
}

int MissionWorldClass::PickTargetAreaWithTargets(int typeMask, int detectionLevel, int alignmentMask, int refArea,
                                                 int nearKm, int maxKm, int useValue) const {
  WeightedChoiceClass choice;
  for (int i = 0; i < GetTargetAreaCount(); ++i) {
    const TargetAreaClass* a = GetTargetArea(i);
    if (!a->m_Active || !(a->m_Alignment & alignmentMask) || !a->HasTargetWithDetection(typeMask, detectionLevel)) continue;
    const int g = GetTargetAreaDistanceKm(i, refArea);
    // A negative distance means that refArea is invalid; no area is then offered and the pick
    // finds nothing.
    if (g < 0 || g >= maxKm) continue;
    // The supply counter runs from 1 to 4 after SetDate, giving 25 to 100. The target value is 0
    // after each reset, so useValue needs SetTargetAreaValue to have been called since.
    const int l = useValue ? a->m_TargetValue : 25 * a->m_SupplyCounter;
    // Full weight up to nearKm, then a drop to the linear fraction: with nearKm 50, maxKm 400 and
    // a weight of 100, 40 km gives 100 and 100 km gives 75.
    choice.Add(i, g < nearKm ? l : static_cast<int>(fraction(g, maxKm) * l));
  }
  return choice.PickRandom();
}

int MissionWorldClass::PickOtherTargetAreaWithTargets(int typeMask, int detectionLevel, int alignmentMask,
                                                      int refArea, int maxKm, int useValue) const {
  WeightedChoiceClass choice;
  for (int i = 0; i < GetTargetAreaCount(); ++i) {
    const TargetAreaClass* a = GetTargetArea(i);
    if (i == refArea || !a->m_Active || !(a->m_Alignment & alignmentMask) ||
        !a->HasTargetWithDetection(typeMask, detectionLevel))
      continue;
    const int g = GetTargetAreaDistanceKm(i, refArea);
    if (g < 0 || g >= maxKm) continue;
    const int l = useValue ? a->m_TargetValue : 25 * a->m_SupplyCounter;
    const double u = fraction(g, maxKm);
    // The fraction is squared and there is no near zone: 100 km of 400 turns 100 into 56, where
    // PickTargetAreaWithTargets gives 75 beyond its nearKm.
    choice.Add(i, static_cast<int>(u * u * l));
  }
  return choice.PickRandom();
}

int MissionWorldClass::PickTargetInArea(int area, int typeMask, int minValue) const {
  const TargetAreaClass* a = GetTargetArea(area);
  if (!a) return -1;
  WeightedChoiceClass choice;
  // The passes set only the order in which targets enter the chooser; the weight remains the
  // type's value whatever the detection level.
  for (int level : {2, 1, 0})
    for (int n = 0; n < a->GetTargetCount(); ++n) {
      const TargetClass* t = a->GetTarget(n);
      if (t->m_Detection == level && pickable(t, typeMask, minValue))
        choice.Add(EncodeTarget(area, n), t->m_Type->m_TargetValue);
    }
  return choice.PickRandom();
}

int MissionWorldClass::PickTargetInAreaMinState(int area, int typeMask, int minValue, int minDetection) const {
  const TargetAreaClass* a = GetTargetArea(area);
  if (!a) return -1;
  WeightedChoiceClass choice;
  for (int n = 0; n < a->GetTargetCount(); ++n) {
    const TargetClass* t = a->GetTarget(n);
    // A minDetection of 0 lets in unknown targets as well. One pass is enough here, as the list
    // order is kept.
    if (t->m_Detection >= minDetection && pickable(t, typeMask, minValue))
      choice.Add(EncodeTarget(area, n), t->m_Type->m_TargetValue);
  }
  return choice.PickRandom();
}
