// The shared damage effects of a module (explosion, detach, fire, shrapnel counts) and the
// armour side of a direction. The effect and sound ids stay -1 until they are resolved for
// the flight; an unknown id starts nothing.
#pragma once
#include "VectorClass.h"

class IniFileClass;
struct ObjectStateBlock;

// Also the index of the armour arrays.
enum ArmorSide : int { ARMOR_FRONT = 0, ARMOR_RIGHT = 1, ARMOR_LEFT = 2, ARMOR_REAR = 3, ARMOR_TOP = 4, ARMOR_BOTTOM = 5 };

// Body axes (x right, y forward, z up).
int dmgArmorSideOfDirection(const VectorClass* direction);

class DamageEffectsClass {
 public:
  DamageEffectsClass() = default;
  DamageEffectsClass(const DamageEffectsClass&) = delete;
  DamageEffectsClass& operator=(const DamageEffectsClass&) = delete;
  ~DamageEffectsClass() { FreeNames(); }

  // The GameObjectEffect section.
  void Read(IniFileClass& ini);
  void FreeNames();
  // Effects through PTS, sounds through SND; -1 for a missing name.
  void ResolveIds();

  // At the owner's bounding-sphere centre; nothing for a size not above 0.
  void StartExplosion(ObjectStateBlock* owner, float size);
  void StartDetachEffect(ObjectStateBlock* owner, float size);
  // Starts or moves the owner's fire at the sphere's (0, centre y, centre z).
  void UpdateFire(int* fireHandle, ObjectStateBlock* owner, float size);
  // Pieces of shrapnel a blast of that damage throws.
  int GetShrapnelCount(float damage) const;
  // A random count up to ComponentShrapnelCount.
  int GetComponentShrapnelCount() const;

  char* fireEffect = nullptr;
  char* fireSound = nullptr;
  char* explosionEffect = nullptr;
  char* explosionSound = nullptr;
  char* detachEffect = nullptr;
  char* detachSound = nullptr;
  int fireEffectId = -1;
  int fireSoundId = -1;
  int explosionEffectId = -1;
  int explosionSoundId = -1;
  int detachEffectId = -1;
  int detachSoundId = -1;
  int componentShrapnelCount = 0;
  int maxDamageShrapnelCount = 0;
  float damageShrapnelFactor = 0.0f;
};

// One set per module.
extern DamageEffectsClass g_DamageEffects;
