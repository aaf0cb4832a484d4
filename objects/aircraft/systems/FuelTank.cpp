// Fuel tanks: each holds its fuel, adds it to the aircraft's fuel sums and mass, and gives what
// the engines burn while its group is the one drawn from.
#include <algorithm>

#include "AircraftSystems.h"
#include "AircraftModule.h"
#include "ObjectWorld.h"
#include "PercentChance.h"
#include "RigidBodyClass.h"
#include "data/ListSettings.h"
#include "interfaces/pts.h"

// Keeps one tank's fuel from a full start through leak, engine draw, fire and loss. UpdateForces
// takes the leak first, then adds what remains to the aircraft's sums and mass. Update takes the
// engines' draw and shows the fire or the leak. Hits only set the leak rate and pass the damage to
// m_Fire; the fuel itself falls in later steps.
FuelTankClass::FuelTankClass(const FuelTankDataClass* record, ObjectStateBlock* owner)
    : SystemClass(record, owner), m_Record(record), m_Fuel(record->capacity) {
  m_Fire.Init(owner, &g_GameObjectData.fire, 1);
}

void FuelTankClass::UpdateForces() {
  AircraftFlightState* f = acftFlightState(m_Owner);
  if (!f) return;
  if (m_LeakRate > 0.0f && m_Fuel > 0.0f) m_Fuel = std::max(0.0f, m_Fuel - m_LeakRate * m_Owner->frameTime);
  if (!(m_Fuel > 0.0f)) return;
  f->fuelQuantity += m_Fuel;
  if (m_Record->internal) f->internalFuel += m_Fuel;
  acftAddPointMass(StepContext(), m_Owner, m_Position, m_Fuel);
  // Only tanks with fuel in the active group are counted; an empty one returned above.
  if (m_Record->tankIndex == f->activeTankGroup) ++f->tanksFed;
}

void FuelTankClass::Update() {
  AircraftFlightState* f = acftFlightState(m_Owner);
  if (!f) return;
  // Each tank of the active group subtracts the whole fuelDraw, so that value has to be one tank's
  // part, not the aircraft's total.
  if (m_Fuel > 0.0f && m_Record->tankIndex == f->activeTankGroup) m_Fuel = std::max(0.0f, m_Fuel - f->fuelDraw);
  if (!(m_Fuel > 0.0f)) return;
  PTSInterface* pts = g_ObjWorld.pts;
  const bool ownerBurns = (m_Owner->status & STATUS_ON_FIRE) != 0;
  if (m_Fire.burning || ownerBurns) {
    const int effect = g_Jetbody.effectIds[EFFECT_FUEL_FIRE];
    // While the aircraft itself burns, the tank adds its own fire effect only if m_KeepFireEffect
    // is set.
    if ((m_KeepFireEffect || !ownerBurns) && pts && effect >= 0) {
      ParticleEffectParams p = WorldParams();
      pts->ptsCreateEffect(&m_FireHandle, effect, &p, 0.0f);
    }
    m_Fire.Update(m_Owner->frameTime);
  } else if (m_LeakRate > 0.0f) {
    const int emitter = g_Jetbody.effectIds[EMITTER_FUEL_LEAK];
    if (pts && emitter >= 0) {
      ParticleEffectParams p = WorldParams();
      pts->ptsUpdateEmitter(&m_LeakHandle, emitter, &p, 0.0f);
    }
  }
}

ParticleEffectParams FuelTankClass::WorldParams() const {
  ParticleEffectParams p{};
  PositionClass at = {0.0, 0.0, 0.0};
  if (m_Owner->body) m_Owner->body->BodyToWorldPoint(at, m_Position);
  p.position[0] = at.x;
  p.position[1] = at.y;
  p.position[2] = at.z;
  p.size = 1.0f;
  return p;
}

// A hit starts a leak unless the tank seals itself, and may set it on fire.
void FuelTankClass::OnHit() {
  // With suppression a piercing hit never reaches m_Fire, whereas a blast in OnBlast is held off
  // only by chance.
  if (!m_Record->fireSuppression) m_Fire.OnArmorPiercingHit();
  if (!m_Record->selfHealing) m_LeakRate = 10.0f;
}

void FuelTankClass::OnBlast() {
  const ObjectFireData* fire = m_Fire.fire;
  const bool suppressed = m_Record->fireSuppression && fire && rndPercentChance(fire->suppressionChance);
  if (!suppressed) m_Fire.OnHighExplosiveHit();
  if (!m_Record->selfHealing) m_LeakRate = 10.0f;
}

void FuelTankClass::Disable(int detach, int send) {
  // Tested so that a tank already lost does not set the aircraft alight again.
  if (m_Active) {
    if (AircraftFlightState* f = acftFlightState(m_Owner)) f->systemFlags |= SYSFLAG_CONTROLS_DAMAGED;
    if (!m_Record->fireSuppression) {
      m_Owner->status |= STATUS_ON_FIRE;
      if (m_Fire.burning && m_Owner->lastDamaged) *m_Owner->lastDamaged = 2;
    }
  }
  SystemClass::Disable(detach, send);
}

// May return less than the share: 9 asked over 3 shares is 3, but a tank holding 2 gives 2 and is
// empty.
float FuelTankClass::DrawFuel(float amount, int shares) {
  const float share = shares > 1 ? amount / shares : amount;
  const float taken = std::min(share, m_Fuel);
  m_Fuel -= taken;
  return taken;
}
