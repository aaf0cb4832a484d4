// The cockpit gunsight of the player's aircraft: the reticle projected on the sight line, led
// by a lead-computing sight in air-to-air gun mode and depressed for air-to-ground weapons, with
// the fixed image, computed pipper, roll tabs, range bar and heading scale. Drawn as textured
// quads at unit distance in front of the eye, once per cockpit frame.
#pragma once
#include <cstdint>

#include "MaterialClass.h"
#include "VectorClass.h"
#include "interfaces/aircraft.h"
#include "interfaces/gfx.h"

struct ObjectStateBlock;

constexpr int GUNSIGHT_MATERIALS = 7;

// What the sight reads of the aircraft it is attached to, beyond the state block.
struct GunsightAircraftView {
  int16_t hudMode = 0;     // 0 caged, 1 air-to-air, 2 air-to-ground
  int16_t weaponKind = 0;  // 1 guns, 4 bombs, 7 rockets
  int16_t wheelsOnGround = 0;
  float gunBoresight = 0, rocketBoresight = 0;  // radians
  int avionicsOption = 0;                       // GameplayOptions "Avionics"
};

class GunsightClass {
 public:
  void SetMaterial(const MaterialClass& material);
  void ResetMaterials();
  void Attach(const GunsightDataClass* data, ObjectStateBlock* owner);
  // The aircraft's values for this frame; the depression it writes is read back.
  GunsightAircraftView& View() { return m_View; }
  int16_t GetDepression() const { return m_Depression; }
  void Draw(const VectorClass& right, const VectorClass& forward, const VectorClass& up, float viewPitch, int suppress);

  const MaterialClass& GetMaterial(int i) const { return m_Materials[i]; }
  // The direction the reticle was drawn around last (the sight line), for the tests.
  const VectorClass& GetSightLine() const { return m_SightLine; }

 private:
  void SetSquare(const VectorClass& centre, int material);
  void DrawQuad(int material);
  void ResetTexCoords();
  bool Has(int image) const { return m_Data && m_Data->textures[image] != -1; }
  VectorClass Lead(const VectorClass& forward);

  const GunsightDataClass* m_Data = nullptr;
  ObjectStateBlock* m_Owner = nullptr;
  MaterialClass m_Materials[GUNSIGHT_MATERIALS] = {};
  VectorClass m_HalfRight = {0, 0, 0}, m_HalfUp = {0, 0, 0};
  ColorVertex m_Quad[4] = {};
  GunsightAircraftView m_View;
  int16_t m_Depression = 0;
  VectorClass m_SightLine = {0, 1, 0};
};
extern GunsightClass g_Gunsight;

// The unit vector, or the vector unchanged at a length of 1.1920929e-7 or less.
VectorClass acftSightNormalize(const VectorClass& v);
// The range bar's angle for a range: 0 at max or beyond, pi at min or below, linear between when
// max - min exceeds 1, else 0.
float acftRangeBarAngle(float range, float max, float min);
