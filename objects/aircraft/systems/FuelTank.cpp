// Fuel tanks: each holds its fuel, adds it to the aircraft's fuel sums and mass, and gives what
// the engines burn while its group is the one drawn from.
#include <algorithm>

#include "AircraftSystems.h"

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
  acftAddPointMass(m_Owner, m_Position, m_Fuel);
  if (m_Record->tankIndex == f->activeTankGroup) ++f->tanksFed;
}

void FuelTankClass::Update() {
  AircraftFlightState* f = acftFlightState(m_Owner);
  if (!f || !(m_Fuel > 0.0f) || m_Record->tankIndex != f->activeTankGroup) return;
  m_Fuel = std::max(0.0f, m_Fuel - f->fuelDraw);
}

float FuelTankClass::DrawFuel(float amount, int shares) {
  const float share = shares > 1 ? amount / shares : amount;
  const float taken = std::min(share, m_Fuel);
  m_Fuel -= taken;
  return taken;
}
