/*
 * Scores objects for the heat and ground seekers and picks the best one. Both searches fill a
 * SearchWalk and pass its record to the object enumeration, which calls the visit function for
 * each candidate; the visitor keeps the best score in the same walk. wpnHeatScore is shared with
 * the type list's check of a single target, so both judge heat alike.
 */
#include "Seekers.h"

#include <cmath>

#include "IntConversions.h"
#include "ObjectWorld.h"
#include "interfaces/obj.h"
#include "interfaces/wld.h"

namespace {

double distance2(const PositionClass& a, const PositionClass& b) {
  double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// The points must not coincide, as there would be no direction; callers reject squared distances
// below 1e-6 first.
VectorClass unitTo(const PositionClass& from, const PositionClass& to) {
  VectorClass d{float(to.x - from.x), float(to.y - from.y), float(to.z - from.z)};
  d.Normalize();
  return d;
}

// The record must stay the first member: the enumeration hands back only its address, and the
// visitors cast that to the whole walk.
struct SearchWalk {
  ObjectEnumerationRecord record;
  const WeaponTypeRecord* type;
  PositionClass seeker;
  VectorClass axis;
  int excludeId;
  SeekerResult best;
};

int heatVisit(BaseObjectClass* object, ObjectEnumerationRecord* r) {
  auto* walk = reinterpret_cast<SearchWalk*>(r);
  if (!object->IsActive() || object->GetID() == walk->excludeId) return 0;
  PositionClass at{};
  float score = wpnHeatScore(walk->type, walk->seeker, walk->axis, object, &at);
  // Line of sight is tested last, only for an object that would become the new best. On equal
  // scores the earlier one stays.
  if (score > 1.0f && score > walk->best.score && g_ObjWorld.wld &&
      g_ObjWorld.wld->wldIsLineOfSightClear(&at, &walk->seeker, 1)) {
    walk->best.score = score;
    walk->best.id = object->GetID();
  }
  return 0;
}

int groundVisit(BaseObjectClass* object, ObjectEnumerationRecord* r) {
  auto* walk = reinterpret_cast<SearchWalk*>(r);
  if (!object->IsActive()) return 0;
  auto* sig = wpnInterface<ObjectSignatureClass>(object, OBJECT_KIND_SIGNATURE);
  if (!sig) return 0;
  float strength = sig->GetRadarStrengthAt(&walk->seeker, 1);
  if (!(strength > 1.0f)) return 0;
  PositionClass at{};
  sig->GetRadarPosition(&at, &walk->seeker);
  const WeaponGuidanceData& g = walk->type->guidance;
  double d2 = distance2(at, walk->seeker);
  // The negated comparison also turns away a NaN distance.
  if (!(d2 < double(g.maxRange) * g.maxRange) || d2 < 1e-6) return 0;
  float c = unitTo(walk->seeker, at).Dot(walk->axis);
  // A field of view above 180 degrees has a negative cosine, so the test against zero keeps
  // objects behind the seeker out.
  if (c < 0.0f || c < g.cosHalfFov) return 0;
  float score = c * strength;
  if (score > walk->best.score && g_ObjWorld.wld && g_ObjWorld.wld->wldIsLineOfSightClear(&at, &walk->seeker, 0)) {
    walk->best.score = score;
    walk->best.id = object->GetID();
  }
  return 0;
}

SeekerResult search(const WeaponTypeRecord* type, const PositionClass& seeker, const VectorClass& axis, int exclude,
                    int group, ObjectEnumerationCallback visit) {
  SearchWalk walk{};
  walk.type = type;
  walk.seeker = seeker;
  walk.axis = axis;
  walk.excludeId = exclude;
  walk.record.mode = 0;
  walk.record.groupId = group;
  walk.record.flagMask = g_ObjWorld.flags.targetable;
  walk.record.callback = visit;
  if (g_ObjWorld.obj && type) g_ObjWorld.obj->objEnumerateObjects(0, 1, &walk.record);
  if (walk.best.id != -1)
    walk.best.chance = objTruncToInt(type->guidance.lockChance * walk.best.score * 0.01f);
  return walk.best;
}

}  // namespace

float wpnHeatScore(const WeaponTypeRecord* type, const PositionClass& seeker, const VectorClass& axis,
                   BaseObjectClass* object, PositionClass* at) {
  auto* sig = wpnInterface<ObjectSignatureClass>(object, OBJECT_KIND_SIGNATURE);
  if (!type || !sig) return 0.0f;
  const WeaponGuidanceData& g = type->guidance;
  sig->GetApparentPosition(at, &seeker);
  double d2 = distance2(*at, seeker);
  double range2 = double(g.maxRange) * g.maxRange;
  if (!(d2 < range2) || d2 < 1e-6) return 0.0f;
  VectorClass direction = unitTo(seeker, *at);
  if (direction.Dot(axis) < g.cosHalfFov) return 0.0f;
  VectorClass forward{0.0f, 1.0f, 0.0f};
  if (auto* motion = wpnInterface<ObjectMotionClass>(object, OBJECT_KIND_MOTION)) motion->GetForward(&forward);
  // c is 1 when the object flies straight away from the seeker, 0 from the side and -1 head-on.
  float c = forward.Dot(direction), a;
  uint32_t flags = type->missile.guidanceFlags;
  // The all-aspect factor is 1 from astern, 0.25 from the side and 0.5 head-on. The rear-aspect
  // one starts at 0 at 30 degrees off the tail and reaches 1 dead astern, 7.464102 being 1 / (1 -
  // 0.8660254).
  if (flags & GUIDANCE_FLAG_ALL_ASPECT)
    a = c >= 0.0f ? c * 0.75f + 0.25f : 0.25f - c * 0.25f;
  else if (flags & GUIDANCE_FLAG_REAR_ASPECT)
    a = c >= 0.8660254f ? (c - 0.8660254f) * 7.464102f : 0.0f;
  else
    a = c > 0.0f ? c : 0.0f;
  if (!(a > 0.0f)) return 0.0f;
  // Grows with the inverse square of distance, so half the range gives 4. Within one unit it stops
  // at range2.
  float near = d2 > 1.0 ? float(range2 / d2) : float(range2);
  return sig->GetHeatSignature(&seeker) * near * a * 6.25f;
}

SeekerResult wpnHeatSearch(const WeaponTypeRecord* type, const PositionClass& seeker, const VectorClass& axis,
                           int excludeId) {
  return search(type, seeker, axis, excludeId, g_ObjWorld.aircraftGroup, heatVisit);
}

SeekerResult wpnGroundSearch(const WeaponTypeRecord* type, const PositionClass& seeker, const VectorClass& axis) {
  return search(type, seeker, axis, -1, g_ObjWorld.landunitGroup, groundVisit);
}
