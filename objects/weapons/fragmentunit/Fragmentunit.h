// Fragmentunit: pieces thrown off objects (detached model parts, boosters, shrapnel). A piece
// falls with drag, tumbles, smokes, bounces on the ground, may throw further shrapnel and ends
// with its life. Pieces without a model are small triangles in one shared batch.
#pragma once
#include "DamageData.h"
#include "PointMass.h"
#include "ShapeBatch.h"
#include "WeaponModule.h"

class ModelClass;

// Fragmentunit.ini, read at every session start.
struct DebrisSettings {
  float maxVisibleDistance2;  // model-less pieces, squared metres
  VectorClass shape[3];       // the shrapnel triangle, body axes
  VectorClass shapeNormal;
  int shrapnelClass, shrapnelGroup;
  float shrapnelDrag, shrapnelLife, shrapnelDeviation;
  float stoppedSpeed2, explosionSpeed2;  // squared m/s
  float elasticity, friction;
};

class FragmentunitFactory final : public BatchedFactoryBase {
 public:
  void BeginSession() override;
  BaseObjectClass* CreateObject(const void* record) override;

  DebrisSettings settings = {};
  int explosionSound = -1;  // "SmallExplosion", loaded on first need
  int explosionSoundAsked = 0;
};
extern FragmentunitFactory g_FragmentunitFactory;

class DebrisClass final : public SmallObjectClass {
 public:
  ~DebrisClass() override { ReleaseResources(); }
  void DoInitialize(const void* record) override;
  void Update(float dt) override;
  void UpdateGraphics(float dt) override;
  void ReleaseResources() override;

  ModelClass* model = nullptr;
  PointMassClass body;
  VectorClass angles = {0.0f, 0.0f, 0.0f};  // pitch, heading, roll
  VectorClass rates = {0.0f, 0.0f, 0.0f};
  int ownerId = -1;
  int smokeEffect = -1, smokeHandle = -1;
  int groundHitEffect = -1, groundHitSound = -1, objectHitEffect = -1, objectHitSound = -1;
  int shrapnelChance = 0, shrapnelCount = 0;
  float shrapnelTimer = 1.0f;
  float dragFactor = 0.0f;
  float life = 0.0f;

 private:
  void End();
  void SpawnShrapnel();
};
