// Gunround: the rounds every gun fires, and the gun type list of the whole system with the
// ballistic drag table. A round is a point mass that flies with drag and gravity, draws a
// tracer, and on impact damages what it hits and plays its hit effects.
#pragma once
#include <vector>

#include "LookupTable1DClass.h"
#include "MaterialClass.h"
#include "PointMass.h"
#include "WeaponEffects.h"
#include "WeaponModule.h"
#include "interfaces/weapons.h"

class MeshClass;
struct MeshData;

// One batch of tracer quads per tracer texture.
struct TracerBatchClass {
  char texture[WEAPON_NAME_SIZE];
  MaterialClass material;
  MeshClass* mesh;
  MeshData* data;
  int maxQuads;
  int quads;
};

class GunroundTypeList final : public GunroundTypeListClass {
 public:
  int FindIndex(const char* name) override;
  int GetType(int index, GunTypeRecord** out) override;
  int FindType(const char* name, GunTypeRecord** out) override;
  const char* GetListPath() override { return m_ListPath; }
  void Reload() override;
  float GetDragValue(float machSquared) override { return m_Ballistic.Interpolate(machSquared); }

  // Gunround.ini from the current folder, then the gun list and the ballistic table.
  void Read();
  void Free();
  int IsRead() const { return m_Read; }
  int Count() const { return static_cast<int>(m_Guns.size()); }
  GunTypeRecord* Gun(int index) const {
    return index >= 0 && index < Count() ? m_Guns[static_cast<size_t>(index)] : nullptr;
  }
  // At the session's start: ids, classes and tracer batches.
  void BeginSession(int classId, int groupId);
  void EndSession();
  // The frame's start: every batch empty; its end: the batches with quads into the scene.
  void BeginFrame();
  void EndFrame();

  int armingTime = 0;
  float minMach2 = 0.0f;

 private:
  void BuildBatches();

  std::vector<GunTypeRecord*> m_Guns;
  std::vector<TracerBatchClass*> m_Batches;
  WeaponEffectListClass m_Effects;
  LookupTable1DClass m_Ballistic;
  char m_ListPath[KESH_MAX_PATH] = "";
  char m_IniPath[KESH_MAX_PATH] = "";
  int m_Read = 0;
};

class GunroundFactory final : public WeaponFactoryBase {
 public:
  void Initialize() override;
  void Terminate() override;
  void BeginSession() override;
  void EndSession() override;
  void** GetTypeList(void** out) override;
  BaseObjectClass* CreateObject(const void* record) override;
  void BeginFrame() override;
  void EndFrame() override;

  GunroundTypeList list;
  int weaponEffectiveness = 0;
};
extern GunroundFactory g_GunroundFactory;

class BulletClass final : public SmallObjectClass {
 public:
  void DoInitialize(const void* record) override;
  void Update(float dt) override;
  void UpdateGraphics(float dt) override;

  int tracer = 0;
  int tracerHandle = -1;
  int arming = 0;
  int shooterId = -1;
  int gunIndex = -1;
  float visible2 = 0.0f, streak2 = 0.0f;  // squared metres
  float dragFactor = 0.0f;
  float inverseSound2 = 0.0f;  // 1 / (speed of sound)^2 at the firing height
  PointMassClass body;
  GunTypeRecord* gun = nullptr;
  TracerBatchClass* batch = nullptr;
  WeaponEffectsClass* effects = nullptr;

 private:
  void End() { m_Active = 0; }
  void Hit(int kind, int id, const PositionClass& at, const PositionClass& from);
  void PlayEffect(int effectSlot, const PositionClass& at);
  void Damage(int kind, int id, const PositionClass& at, const PositionClass& from);
};
