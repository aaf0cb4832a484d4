// Artyround: spent cartridge cases thrown out by guns. A case falls with drag and tumbles for a
// fixed life, through the ground; every case is a small box in one shared batch.
#pragma once
#include "PointMass.h"
#include "ShapeBatch.h"
#include "WeaponModule.h"

// Artyround.ini, section ShellData.
struct ShellSettings {
  float maxVisibleDistance2;  // squared metres
  float dragFactor, lifeTime, lengthFactor, sizeFactor, velocityDeviation;
};

class ArtyroundFactory final : public BatchedFactoryBase {
 public:
  void BeginSession() override;
  BaseObjectClass* CreateObject(const void* record) override;

  ShellSettings settings = {};
};
extern ArtyroundFactory g_ArtyroundFactory;

class ShellCaseClass final : public SmallObjectClass {
 public:
  void DoInitialize(const void* record) override;
  void Update(float dt) override;
  void UpdateGraphics(float dt) override;

  PointMassClass body;
  VectorClass angles = {0.0f, 0.0f, 0.0f};  // pitch, heading, roll
  VectorClass rates = {0.0f, 0.0f, 0.0f};
  float size = 0.0f;  // half width, m
  float life = 0.0f;
};
