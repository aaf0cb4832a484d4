// The damage model's data: the module-wide sections (volume structure, fire, debris, effects),
// the damage components of a type and the damage keys of its systems, the keyword tables, the
// armour rules, the fire state that burning parts keep, and the debris pieces objects throw.
#pragma once
#include <cstddef>
#include <cstdint>

#include "MatrixClass.h"
#include "PositionClass.h"
#include "PtrArray.h"
#include "VectorClass.h"

class IniFileClass;
class ModelClass;
struct ObjectStateBlock;

// ---- keyword tables (matched without regard to case; empty or unknown gives entry 0) ---------
extern const char* const kArmorSideNames[6];
extern const char* const kDamageStateNames[6];
extern const char* const kRarityNames[5];
extern const char* const kAxisNames[3];
// The protection factor of an armour material word; 16 for an unknown or empty one.
float dmgMaterialFactor(const char* word);

// ---- module-wide data --------------------------------------------------------------------------
struct ObjectFireData {
  float fireCheckTime;  // seconds between fire checks
  int apRoundFireChance, heRoundFireChance, heRoundExplosionChance;  // percent
  int explosionChance, suppressionChance, progressionChance;
};

// What the debris module keeps of a piece (class "Fragmentunit"). The first 8 bytes hold the
// detached model part (null for shrapnel); the debris module does not read the rest of them.
struct DebrisCreationRecord {
  ModelClass* part;
  double position[3];      // world
  float velocity[3];       // world
  float angles[3];         // pitch, heading, roll
  float angularRates[3];   // pitch, heading, roll
  float dragFactor;
  float lifeTime;
  int32_t shrapnelChance;
  int32_t shrapnelCount;
  int32_t trailEffectId;   // -1 none
  int32_t groundHitEffectId;
  int32_t groundHitSoundId;
  int32_t objectHitEffectId;
  int32_t objectHitSoundId;
  int32_t sourceObjectId;  // -1 none
};
static_assert(offsetof(DebrisCreationRecord, position) == 8);
static_assert(offsetof(DebrisCreationRecord, velocity) == 32);
static_assert(offsetof(DebrisCreationRecord, dragFactor) == 68);
static_assert(offsetof(DebrisCreationRecord, trailEffectId) == 84);
static_assert(offsetof(DebrisCreationRecord, sourceObjectId) == 104);

enum DebrisTrail : int { DEBRIS_TRAIL_NONE = 0, DEBRIS_TRAIL_SMOKE = 1, DEBRIS_TRAIL_FIRE = 2 };

class DebrisDataClass {
 public:
  DebrisDataClass() = default;
  DebrisDataClass(const DebrisDataClass&) = delete;
  DebrisDataClass& operator=(const DebrisDataClass&) = delete;
  ~DebrisDataClass() { FreeNames(); }

  void Read(IniFileClass& ini, const char* section);
  void ResolveIds();
  void FreeNames();
  // Each angular rate gains up to pi x AngleRateFactor either way.
  void RandomizeSpin();
  // A cut-off model part thrown with the launch velocity; the part goes back to the renderer
  // when the object manager refuses it.
  void SpawnFromModel(ModelClass* part, const VectorClass* launchVelocity);
  // A part thrown from a body point of the owner; trail is a DebrisTrail.
  void SpawnFromObject(ModelClass* part, ObjectStateBlock* owner, const VectorClass* bodyPoint, int trail);
  // Shrapnel from a body point: prepared once, then Spawn for each piece.
  void PrepareFromObject(ObjectStateBlock* owner, const VectorClass* bodyPoint);
  // The object manager's answer.
  int Spawn();

  int classId = -1;
  int groupId = -1;
  char* smokeEffect = nullptr;
  char* fireEffect = nullptr;
  char* objectHitEffect = nullptr;
  char* groundHitEffect = nullptr;
  char* objectHitSound = nullptr;
  char* groundHitSound = nullptr;
  DebrisCreationRecord record = {};
  VectorClass ownerVelocity = {0.0f, 0.0f, 0.0f};
  VectorClass launchVelocity = {0.0f, 0.0f, 0.0f};
  float velocity = 0.0f;
  float velocityDeviation = 0.0f;
  float angleRateFactor = 0.0f;
  int trailIds[3] = {-1, -1, -1};

 private:
  int Create(ModelClass* part);
};

struct GameObjectDataClass {
  int minSystemHitChance;
  float volumeStructurePoint;  // structure points per cubic metre of extent box
  float elasticity;
  ObjectFireData fire;
};

// One set per module, read when it builds its type list.
extern GameObjectDataClass g_GameObjectData;
extern DebrisDataClass g_ComponentDebris;
extern DebrisDataClass g_SystemDebris;
extern DebrisDataClass g_ShrapnelDebris;

void dmgReadGameObjectData(IniFileClass& ini);
void dmgFreeGameObjectData();
// At each flight start: the effect and sound ids of the shared effects.
void dmgResolveDamageEffects();

// ---- components and systems ------------------------------------------------------------------
struct DamageNodeEntry {
  char* name;
  int nodeId;  // -1 until resolved
};

class DamageNodeListClass {
 public:
  DamageNodeListClass() = default;
  DamageNodeListClass(const DamageNodeListClass&) = delete;
  DamageNodeListClass& operator=(const DamageNodeListClass&) = delete;
  ~DamageNodeListClass() { Free(); }
  // The numbered keys pattern (1, 2, ...) of the section; keys with a text become entries.
  void Read(IniFileClass& ini, const char* section, const char* pattern);
  void Free();
  void Resolve(int model);
  int count = 0;
  DamageNodeEntry* entries = nullptr;
};

struct ComponentDataClass {
  ComponentDataClass();
  ComponentDataClass(const ComponentDataClass&) = delete;
  ComponentDataClass& operator=(const ComponentDataClass&) = delete;

  int index;               // -1 until the owner numbers it
  char parentName[64];
  char nodeName[64];
  int parentIndex;         // -1: a root
  int nodeId;              // -1 until resolved
  VectorClass centre;      // of the extent box
  MatrixClass orientation;
  float mass;
  float effectSize;
  int16_t detachWhenDestroyed;
  int16_t dummyComponent;
  VectorClass boxMax;
  VectorClass boxMin;
  float radius;            // half the box diagonal
  float structuralFactor;
  float structurePoints;
  float armor[6];
  int16_t damageRating;    // a damage state
  int16_t fireDamageChance;  // percent
  float inverseBurnTime;   // 1 / FireDamageBurnTime
  PtrArrayClass systems;   // the owning module's system records
  DamageNodeListClass detachNodes;
  DamageNodeListClass removeNodes;
  DamageNodeListClass damageNodes;
};

enum SystemDamageFlags : uint32_t { SYSTEM_EXTENTS_SET = 0x1, SYSTEM_EXTENTS_WANTED = 0x2 };

// The head of a system's data: its id first, then the damage part.
struct SystemDataClass {
  SystemDataClass();
  SystemDataClass(const SystemDataClass&) = delete;
  SystemDataClass& operator=(const SystemDataClass&) = delete;
  ~SystemDataClass();

  int id;                  // -1 without one
  int type;                // the owning module's system type
  uint32_t damageFlags;    // SystemDamageFlags
  uint8_t armored;         // bit 0x1
  VectorClass centre;
  VectorClass boxMax;
  VectorClass boxMin;
  float radius;
  float structuralFactor;
  float structurePoints;
  float armor[6];
  DamageNodeListClass detachNodes;
  DamageNodeListClass removeNodes;
};

void dmgReadComponentData(IniFileClass& ini, const char* section, ComponentDataClass* data, const VectorClass* origin,
                          float defaultArmor);
void dmgFreeComponentNodeLists(ComponentDataClass* data);
// Node ids by name in the model; nothing for model -1.
void dmgResolveComponentNodes(ComponentDataClass* data, int model);
// 0 when the extents are asked for but one of the two keys is missing.
int dmgReadSystemDamageData(IniFileClass& ini, const char* section, SystemDataClass* data, const VectorClass* origin,
                            float defaultArmor);
void dmgFreeSystemNodeLists(SystemDataClass* data);
void dmgResolveSystemNodes(SystemDataClass* data, int model);
// Extents from the model node when the section gave none.
void dmgSystemExtentFromModelNode(SystemDataClass* data, ModelClass* model, int node, const VectorClass* origin);

// Raises each side to thickness^2 x the material factor.
void dmgReadArmor(IniFileClass& ini, const char* section, float armor[6]);
float dmgArmorMaterialFactor(IniFileClass& ini, const char* section, const char* key);
int dmgReadDamageState(IniFileClass& ini, const char* section, const char* key);
int dmgReadRarity(IniFileClass& ini, const char* section, const char* key);
int iniReadAxis(IniFileClass& ini, const char* section, const char* key);
// The armour one hit meets: none one time in a hundred, else a to 2a.
float dmgEffectiveArmor(float armor);
// Each component gains up to a x f either way, for 0 < f <= 1.
VectorClass* fvecAddRandomDeviation(VectorClass* v, float a, float f);

// ---- fire ------------------------------------------------------------------------------------
class FireStateClass {
 public:
  void Init(ObjectStateBlock* owner, const ObjectFireData* fire, int explosionAllowed);
  void CheckFire(int fireChance, int explosionChance);
  // Each step while the part burns or its owner is on fire.
  void Update(float dt);
  void OnArmorPiercingHit();
  void OnHighExplosiveHit();

  ObjectStateBlock* owner = nullptr;
  const ObjectFireData* fire = nullptr;
  int explosionAllowed = 0;
  int burning = 0;
  float timer = 0.0f;

 private:
  int IsRemoteOwner() const;
};
