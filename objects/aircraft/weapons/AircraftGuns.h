// The aircraft's guns: fixed guns fired by the pilot's trigger and the selected gun groups
// (also the gun pods of weapon stations), and flexible guns served by a gunner station. Each
// round is a real bullet object of the bullet module; the shell cases are real objects too.
#pragma once
#include <cstdint>

#include "AircraftType.h"
#include "Commands.h"
#include "ComponentClass.h"
#include "FlightModel.h"
#include "FlightState.h"
#include "PositionClass.h"
#include "GunFiringState.h"

struct GunTypeRecord;
class GunnerStationClass;

// The aircraft's sound slots that the looping gun sounds share.
constexpr int ACFT_SLOT_GUN_FIRST = ACFT_SLOT_COUNT;
constexpr int ACFT_GUN_SOUND_SLOTS = 3;

// The module-wide round counter that staggers the tracer sequences of the guns built one after
// another; reset at each flight start.
void acftResetTracerCounter();
// The gun type of a name in the bullet module's list; -1 and null when none (or no list).
int acftFindGunType(const char* name, GunTypeRecord** out);

enum FixedGunStateBits : uint32_t {
  GUNSTATE_FIRING = 0x1,
  GUNSTATE_JAMMED = 0x2,
  GUNSTATE_HARD_JAM = 0x4,
  GUNSTATE_UNJAM_TRIED = 0x8,
  GUNSTATE_PORT_CHANGED = 0x10,
  GUNSTATE_FIRE_CHANGED = 0x20,
  GUNSTATE_RELOAD_CHANGED = 0x40,
  GUNSTATE_RELOAD_REQUESTED = 0x80,
};

// Weapon word bits of the guns.
enum GunWeaponBits : uint32_t {
  WEAPON_GUNS = 0x1,
  WEAPON_GUNS_EMPTY = 0x200000,
  WEAPON_GUN_JAMMED = 0x400000,
};

constexpr int TEXT_GUN_JAMMED = 44;  // one %s: the gun type

class FixedGunClass : public SystemClass, public SelectableGunClass, public AircraftStepInput {
 public:
  // A pod's gun belongs to the station given (0..31); -1 for the aircraft's own guns.
  FixedGunClass(const FixedGunDataClass* record, ObjectStateBlock* owner, int podStation = -1);
  ~FixedGunClass() override;
  void UpdateForces() override;  // the rounds' mass
  void Update() override;
  void UpdateModel() override;   // the effects
  int InForceList() override { return 1; }
  int InUpdateList() override { return 1; }
  int InModelList() override { return 1; }

  // SelectableGunClass
  int GetGunGroup() override { return m_Record ? m_Record->gunGroup : -1; }
  const char* GetGunTypeName() override;
  int IsPod() override { return m_PodStation >= 0; }
  void SetPodStation(int station) { m_PodStation = station; }
  int GetStationId() override { return m_PodStation; }
  int IsJammed() override { return (m_GunFlags & GUNSTATE_JAMMED) != 0; }
  int AllowsUnjam() override { return m_Record && (m_Record->flags & GUN_ALLOW_UNJAM) != 0; }
  int TryUnjam() override;
  int GetReloadsLeft() override { return m_Reloads; }
  int GetRoundsMissing() override { return GetMaxAmmo() - m_Fire.ammo; }
  void Reload() override;

  const GunTypeRecord* GetGunType() const { return m_Type; }
  int GetGunTypeIndex() const { return m_TypeIndex; }
  // The aircraft's gun-group mask has the gun's group; never for a group outside 0..31.
  int IsGroupSelected() const;
  int GetMaxAmmo() const { return m_Record ? m_Record->ammunition : 0; }
  int GetAmmo() const { return m_Fire.ammo; }
  void SetAmmoPercent(int percent);
  uint32_t GetFlags() const { return m_GunFlags; }
  int GetTracerCounter() const { return m_Fire.tracers.Place(); }
  int GetBurstRounds() const { return m_Fire.burstRounds; }
  int GetSoundSlot() const { return m_Fire.soundSlot; }
  float GetPortPosition() const { return m_PortPosition; }
  float GetFirePhase() const { return m_FirePhase; }

 private:
  // The time between rounds: the type's, or the propeller's beat for a synchronised gun.
  float RoundInterval() const;
  // The jam roll of one round; 1 when the gun jammed.
  int RollJam();
  void TellJam() const;
  void Animate(bool firing, float dt);
  void LogBurst(bool start);

  const FixedGunDataClass* m_Record;
  const GunTypeRecord* m_Type = nullptr;
  int m_TypeIndex = -1;
  int m_PodStation;
  GunFiringState m_Fire;
  uint32_t m_GunFlags = 0;
  int16_t m_HalfRound = 0;
  float m_PortPosition = 0.0f, m_FirePhase = 0.0f, m_ReloadPosition = 0.0f;
  float m_FiringTime = 0.0f;
  int32_t m_Reloads = 0;
  float m_ReloadTimer = 0.0f;
  VectorClass m_Direction = {0, 1, 0};
};

class FlexibleGunClass : public SystemClass, public AircraftStepInput {
 public:
  FlexibleGunClass(const FlexibleGunDataClass* record, ObjectStateBlock* owner);
  void UpdateForces() override;
  void Update() override;
  void UpdateModel() override;
  int InForceList() override { return 1; }
  int InUpdateList() override { return 1; }
  int InModelList() override { return 1; }

  int GetGunGroup() const { return m_Record ? 0 : -1; }
  // The first gunner station among the systems with the gun's GunnerID.
  void LinkGunner(SystemClass* const* systems, int count);
  const GunnerStationClass* GetGunner() const { return m_Gunner; }
  int GetAmmo() const { return m_Fire.ammo; }
  void SetAmmoPercent(int percent);
  int IsFiring() const { return m_Firing; }
  const GunTypeRecord* GetGunType() const { return m_Type; }

 private:
  const FlexibleGunDataClass* m_Record;
  const GunTypeRecord* m_Type = nullptr;
  int m_TypeIndex = -1;
  GunnerStationClass* m_Gunner = nullptr;
  VectorClass m_MuzzleOffset = {0, 0, 0};
  GunFiringState m_Fire;
  int16_t m_Firing = 0;
  int16_t m_BurstLeft = 0;
  int32_t m_Reloads = 0;
  float m_ReloadTimer = 0.0f;
  VectorClass m_Direction = {0, 1, 0};
};
