// Small helpers the AI pilot's combat files share: an object's interface by kind, its motion,
// angle wrapping and clamping, and the guard that keeps a bad number out of the controls.
#pragma once
#include <algorithm>
#include <cmath>

#include "MatrixClass.h"
#include "ObjectVectorMath.h"
#include "PositionClass.h"
#include "VectorClass.h"
#include "interfaces/obj.h"

template <class T>
T* aiInterface(BaseObjectClass* object, int kind) {
  void* p = nullptr;
  if (!object || !object->GetInterface(kind, &p)) return nullptr;
  return static_cast<T*>(p);
}

// An object's damage state, 0 without a damage interface.
inline int aiDamageState(BaseObjectClass* object) {
  ObjectDamageClass* d = aiInterface<ObjectDamageClass>(object, OBJECT_KIND_DAMAGE);
  return d ? d->GetDamageState() : 0;
}

inline float aiWrapPi(float a) { return mathWrapAnglePi(a); }
inline float aiClamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
inline float aiFinite(float v) { return std::isfinite(v) ? v : 0.0f; }

// The ground runs' pull-out distance squared: the profile's, moved 45 % towards the release
// range once the salvo or the burst is complete; the release range against target objects of
// information kind 6 or 7.
inline float aiPullOutLimit(float pullOut2, float release2, bool complete, int targetKind) {
  if (targetKind == 6 || targetKind == 7) return release2;
  return complete ? pullOut2 + 0.45f * (release2 - pullOut2) : pullOut2;
}

// The salvo's first rocket leaves wings level (under 5 deg), on the heading (under 2.5 deg) and
// with the rocket line within 8 deg of the aim (its cosine).
inline bool aiFirstRocketMayLeave(float roll, float headingError, float aimCos) {
  return std::fabs(roll) < 0.08726646f && std::fabs(headingError) < 0.04363323f && aimCos > 0.99026807f;
}

// A bomb's fall time from a height over its point, -1 when the point is not below (no root).
inline float aiBombFallTime(float height, float gravity) {
  if (!(height > 0.0f) || !(gravity > 0.0f)) return -1.0f;
  return std::sqrt(height * 2.0f / gravity);
}

// A search candidate's score: how near the search axis (u · axis) plus how deep inside the
// search range (the squared distance times the range's inverse square); outside the range a
// small penalty instead of the bonus.
inline float aiSearchScore(float axisCos, float d2, float range2, float inverseRange2) {
  const float score = (axisCos + 3.0f) * 25.0f;
  return d2 < range2 ? score + (1.0f - d2 * inverseRange2) * 100.0f : score - d2 * inverseRange2 * 0.25f;
}

// The dogfight's lead in seconds from the squared horizontal distance: a lag point (negative)
// close in, 2 s from 353.6 m on.
inline float aiDogfightLead(float d2) { return std::min(2.0f, 0.000032f * d2 - 2.0f); }

// The pursuit's time to go: the horizontal distance over the aim speed, at most the cap (5 s
// unless a positive cap is given); a target standing still (or an aim speed of 0) takes the cap,
// not a division by 0.
inline float aiPursuitTimeToGo(float distance, float aimSpeed, float leadCap) {
  const float cap = leadCap > 0.0f ? leadCap : 5.0f;
  return std::min(aimSpeed > 1.0f ? distance / aimSpeed : cap, cap);
}

// Where an object is, how it moves and where it points; zeros (forward north) without motion.
struct AIObjectMotion {
  PositionClass p{0.0, 0.0, 0.0};
  VectorClass v{0.0f, 0.0f, 0.0f};
  VectorClass forward{0.0f, 1.0f, 0.0f};
  VectorClass angles{0.0f, 0.0f, 0.0f};
};

inline AIObjectMotion aiMotionOf(BaseObjectClass* o) {
  AIObjectMotion m;
  if (ObjectMotionClass* mo = aiInterface<ObjectMotionClass>(o, OBJECT_KIND_MOTION)) {
    mo->GetPosition(&m.p);
    mo->GetVelocity(&m.v);
    mo->GetForward(&m.forward);
    mo->GetAngles(&m.angles);
  }
  return m;
}
