// Damage to the mission world's static targets: a direct hit on one target and a weapon's
// blast around a point, with the destroyed targets' effects, model states and events.
#include <algorithm>
#include <cmath>

#include "MissionControl.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "MissionWorld.h"
#include "PercentChance.h"
#include "Shell.h"
#include "interfaces/pts.h"
#include "interfaces/rnd.h"

namespace {

// Per weapon kind: runway factor, K0, K1, F1, K2, F2, far flag, far factor, far reach
// multiplier, highest armour type damaged, no-falloff flag.
struct DamageFactors {
  // The f values scale the blast before it is compared with the armour value; the k values scale
  // the damage once it gets through. The digit is the armour type, with 2 also serving higher
  // types, and type 0 has no f.
  float runway, k0, k1, f1, k2, f2;
  int far;
  float farK, farF;
  int maxArmour, noFalloff;
};

const DamageFactors kDamageTable[16] = {
    {0.5f, 1, 1, 1, 1, 1, 0, 0, 0, 2, 0},         {0.1f, 0.2f, 1, 10, 2, 10, 1, 0, 0, 2, 0},
    {0.2f, 0.8f, 5, 10, 1, 2, 1, 0.8f, 0.8f, 2, 0}, {0, 10, 1, 0.5f, 0, 0, 0, 0, 0, 1, 0},
    {0, 5, 5, 0.5f, 1, 0.2f, 0, 0, 0, 2, 0},        {0, 10, 10, 0.1f, 0, 0, 0, 0, 0, 1, 0},
    {1, 0.1f, 1, 100, 10, 100, 1, 0.1f, 0.1f, 2, 0}, {10, 0.1f, 0.5f, 10, 1, 10, 1, 0.1f, 0.1f, 2, 0},
    {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1},              {0, 1, 1, 10, 1, 10, 0, 0, 0, 1, 1},
    {0, 1.5f, 1, 5, 1, 1, 0, 0, 0, 1, 1},           {0, 2, 1, 0.5f, 0, 0, 0, 0, 0, 1, 1},
    {10, 0.2f, 0.2f, 5, 0, 0, 0, 0, 0, 1, 1},       {0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1},
    {1, 1, 1, 1, 1, 1, 0, 0, 0, 2, 0},              {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
};

// Without a random source the draw is 0: a direct hit then cannot beat armour of 0 or more, and a
// blast does half its nominal damage.
float draw(float x) { return g_Shell.rnd ? g_Shell.rnd->rndGetFloat(x) : 0.0f; }

// Used here with kind 2 for a destroyed target and kind 10 for a blast on a runway, where the
// target may be -1.
void logTargetEvent(int kind, int attacker, int target, int weapon) {
  if (!g_Mission.manager) return;
  MissionEventRecord e{};
  e.kind = static_cast<int16_t>(kind);
  e.value16 = 1;
  e.count = 1;
  e.actorId = attacker;
  e.objectId = target;
  e.value = weapon;
  e.further[0] = e.further[1] = -1;
  g_Mission.manager->msnAddEventLogEntry(&e);
}

}  // namespace

// The stored pointer counts only while its id still leads to the same object, so an object that is
// gone, or an id now used by another, gives null.
BaseObjectClass* TargetClass::LiveObject() const {
  if (!m_Object || m_ObjectId == -1 || !g_Mission.obj) return nullptr;
  return g_Mission.obj->objGetObject(m_ObjectId) == m_Object ? m_Object : nullptr;
}

bool TargetClass::IsObjectBacked() const {
  // A true result makes both hit methods leave the target alone.
  if (!m_Type) return false;
  if (m_Type->m_Flags & TARGET_TYPE_GROUND_OBJECT) return true;
  // Air defences and balloons with an object are that object's to damage; a client has none
  // of its own, the host's stand for them.
  if (!(static_cast<uint32_t>(m_Type->m_TypeBit) & (TARGET_AIR_DEFENSES | TARGET_BALLOON))) return false;
  return m_ObjectId != -1 || (g_Mission.world && g_Mission.world->IsClient());
}

void TargetClass::SetDestroyed(const PositionClass& at) {
  // Cuts off any overshoot, so a destroyed target stands at exactly 100.
  m_Damage = 100;
  PTSInterface* pts = g_Mission.pts;
  if (pts && m_Type) {
    ParticleEffectParams p{};
    p.position[0] = at.x;
    p.position[1] = at.y;
    p.position[2] = at.z;
    p.size = 1.0f;
    int handle = -1;
    if (m_Type->m_SecondaryEffectId >= 0 && rndPercentChance(m_Type->m_SecondaryChance))
      pts->ptsCreateEffect(&handle, m_Type->m_SecondaryEffectId, &p, 0.0f);
    // Reset so that the second effect does not start with the first one's handle.
    handle = -1;
    if (m_Type->m_DestroyedEffectId >= 0) pts->ptsCreateEffect(&handle, m_Type->m_DestroyedEffectId, &p, 0.0f);
  }
  UpdateDamageModel();
}

int TargetClass::ApplyDirectHit(float strength, const PositionClass& at) {
  if (!m_Type || !(m_Type->m_Flags & TARGET_TYPE_COLLIDABLE) || IsObjectBacked() || m_Type->m_ArmorType > 1) return 0;
  // The drawn strength has to exceed the armour, and the rest becomes percent: a draw of 30
  // against armour 10 with damage factor 0.02 gives 40. Results under 1 percent are dropped.
  float b = draw(strength) - m_Type->m_ArmorValue;
  if (b <= 0) return 0;
  float c = std::clamp(b * m_Type->m_DamageFactor * 100.0f, 0.0f, 100.0f);
  return c < 1.0f ? 0 : AddDamage(c, at);
}

// Fractions are cut off: 60 plus 45.7 makes 105, which SetDestroyed brings back to 100, while
// m_LastDamage keeps 45. Returns 1 only on destruction.
int TargetClass::AddDamage(float percent, const PositionClass& at) {
  m_Damage = static_cast<int16_t>(m_Damage + static_cast<int>(percent));
  m_LastDamage = static_cast<int32_t>(percent);
  if (m_Damage > 99) {
    SetDestroyed(at);
    return 1;
  }
  UpdateDamageModel();
  return 0;
}

int TargetClass::ApplyBlastHit(float dx, float dy, float z, float strength, float reachSquared, int kind,
                               const PositionClass& at) {
  const DamageFactors& f = kDamageTable[kind >= 0 && kind < 16 ? kind : 0];
  if (!m_Type || !(m_Type->m_Flags & TARGET_TYPE_COLLIDABLE) || IsObjectBacked() || m_Type->m_ArmorType > f.maxArmour)
    return 0;
  // Distance runs to the side of the box, not its centre: 30 m off a box 20 m wide leaves 20, so o
  // is 400. Starting at no less than 1 keeps the later division from strengthening a close blast.
  float ex = std::fabs(dx - m_OffsetX) - (m_BoxMax[0] - m_BoxMin[0]) * 0.5f;
  float o = ex > 1 ? ex * ex : 1.0f;
  if (!(o < reachSquared)) return 0;
  float ey = std::fabs(dy - m_OffsetY) - (m_BoxMax[1] - m_BoxMin[1]) * 0.5f;
  if (ey > 1) o += ey * ey;
  if (!(o < reachSquared)) return 0;
  // The whole box height is taken off here, not half: with m_Height 0 and a box 10 m high, a blast
  // at 15 leaves 5 and adds 25.
  float ez = std::fabs(z - m_Height) - (m_BoxMax[2] - m_BoxMin[2]);
  if (ez > 1) o += ez * ez;
  if (!(o < reachSquared)) return 0;
  // These kinds measure from a sphere of radius r that grows with strength, and inside it the
  // distance counts as 1. With r = 100, a blast 500 m away is rated as one at 400 m.
  if (kind == 14 || kind == 15) {
    float r = strength * 2.3809524e-11f * 12.192f;
    o = o < r * r ? 1.0f : (std::sqrt(o) - r) * (std::sqrt(o) - r);
  }
  // j is what meets the armour. As o is a squared distance, falloff follows the fourth power:
  // strength 1000 gives 20, and at 2 m, where o is 4, 20 / 16 = 1.25.
  float j = strength * 0.02f, k;
  bool far = false;
  if (o > 1) {
    if (!f.noFalloff) j /= o * o;
    if (f.far) {
      j *= f.farF;
      k = f.farK;
      far = true;
    }
  }
  if (!far) {
    // Without the far flag a distant hit is rated by armour like a near one.
    if (m_Type->m_ArmorType <= 0) {
      k = f.k0;
    } else if (m_Type->m_ArmorType == 1) {
      j *= f.f1;
      k = f.k1;
    } else {
      j *= f.f2;
      k = f.k2;
    }
  }
  if (!(j > m_Type->m_ArmorValue)) return 0;
  float m = draw(1.0f);
  // Distance decides only whether the armour gives way; the damage uses full strength, times 0.5
  // to 1.5. Strength 2 with m = 0.5, k = 1 and damage factor 0.1 gives 20. A blast that gets
  // through costs at least 1.
  return AddDamage(std::clamp(strength * (m + 0.5f) * k * m_Type->m_DamageFactor * 100.0f, 1.0f, 100.0f), at);
}

// Offsets are relative to the area in x and y, but m_Height is used as it stands.
PositionClass MissionWorldClass::GetTargetWorldPosition(int area, const TargetClass* t) const {
  const TargetAreaClass* a = GetTargetArea(area);
  return a && t ? PositionClass(a->m_Position.x + t->m_OffsetX, a->m_Position.y + t->m_OffsetY, t->m_Height)
                : PositionClass(0, 0, 0);
}

void MissionWorldClass::DamageTarget(int id, float strength, int attacker, int weapon) {
  TargetClass* t = GetTarget(id);
  const TargetAreaClass* a = t ? GetTargetArea(id & 0xFFFF) : nullptr;
  // Skipping targets already at 100 keeps their destruction from being logged twice.
  if (!t || !a->m_Active || !t->m_Present || !t->m_Type || t->m_Damage >= 100) return;
  if (t->ApplyDirectHit(strength, GetTargetWorldPosition(id & 0xFFFF, t))) logTargetEvent(2, attacker, id, weapon);
}

void MissionWorldClass::ApplyBlastDamage(int targetId, const PositionClass& position, float strength,
                                         float reachSquared, int attacker, int weapon, int kind) {
  // Only a blast that names no target is spread over the areas.
  if (targetId != -1) return;
  const DamageFactors& f = kDamageTable[kind >= 0 && kind < 16 ? kind : 0];
  for (int i = 0; i < GetTargetAreaCount(); ++i) {
    TargetAreaClass* a = GetTargetArea(i);
    if (!a->m_Active) continue;
    float dx = static_cast<float>(position.x - a->m_Position.x), dy = static_cast<float>(position.y - a->m_Position.y);
    float z = static_cast<float>(position.z);
    float d2 = dx * dx + dy * dy;
    float beyond = std::sqrt(d2) - a->m_Radius;
    // Being inside needs its own test, because beyond is negative there and its square large: at
    // the centre of a 500 m area it is 250000. From outside, 560 m leaves 60, so a reachSquared
    // above 3600 is enough.
    if (!(d2 < a->m_Radius * a->m_Radius) && !(beyond * beyond < reachSquared)) continue;
    for (int n = 0; n < a->GetTargetCount(); ++n) {
      TargetClass* t = a->GetTarget(n);
      if (!t->m_Present || !t->m_Type || t->m_Damage >= 100) continue;
      if (t->ApplyBlastHit(dx, dy, z, strength, reachSquared, kind, GetTargetWorldPosition(i, t)))
        logTargetEvent(2, attacker, EncodeTarget(i, n), weapon);
    }
    if (f.runway <= 0 || !a->m_Airfield || !RunwayAt(a->m_Airfield, dx, dy)) continue;
    TargetClass* runway = a->m_Airfield->m_ReferenceRunway;
    int runwayId = -1;
    // Finds the runway's index for the event id; -1 stays if the area does not list it.
    for (int n = 0; runway && n < a->GetTargetCount(); ++n)
      if (a->GetTarget(n) == runway) runwayId = EncodeTarget(i, n);
    // Logged before the damage checks, so a strike on a runway that is already destroyed is still
    // reported.
    logTargetEvent(10, attacker, runwayId, weapon);
    if (!runway || !runway->m_Type || runway->m_Damage >= 100) continue;
    float w = draw(0.5f);
    // The random part runs from 0.5 to 1: strength 1, w = 0.25, runway factor 0.5 and damage
    // factor 1 give 37.5, of which 37 is added.
    float amount = std::clamp(strength * (w + 0.5f) * f.runway * runway->m_Type->m_DamageFactor * 100.0f, 1.0f, 100.0f);
    runway->m_Damage = static_cast<int16_t>(runway->m_Damage + static_cast<int>(amount));
    runway->m_LastDamage = static_cast<int32_t>(amount);
    // The runway's damage is summed here instead of through AddDamage, so this path starts no
    // effects.
    if (runway->m_Damage >= 100) {
      runway->m_Damage = 100;
      logTargetEvent(2, attacker, runwayId, weapon);
    }
  }
}
