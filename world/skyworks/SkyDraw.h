// What the sky's drawing shares: the frame it draws in, screen quads through the
// primitive batch, and materials read from the environment file.
#pragma once
#include <string>

#include "MaterialClass.h"
#include "MatrixClass.h"
#include "PositionClass.h"
#include "VectorClass.h"
#include "interfaces/gfx.h"

class IniFileClass;
class RNDInterface;

namespace skyworks {

// The eye and the camera of the frame.
struct SkyFrame {
  GFXInterface* gfx = nullptr;
  CameraClass* camera = nullptr;
  PositionClass eye{};
  MatrixClass orientation = MatrixClass::Identity();
  // The screen-facing axes of the cloud particles: horizontal right and up.
  VectorClass right{1.0f, 0.0f, 0.0f};
  VectorClass up{0.0f, 0.0f, 1.0f};

  void BuildAxes();
};

// Reads a material section through the engine (shader keys allowed), which loads its stage
// textures, and has the engine register it; without an engine, the common reader alone. 0 (an
// empty material) when the name is empty or the section is missing.
int readSkyMaterial(GFXInterface* gfx, IniFileClass& ini, const std::string& section, MaterialClass& out);
// An empty material: no stages, ids -1.
void clearMaterial(MaterialClass& m);
// A printf pattern with integers, combined with the working directory.
std::string patternName(const std::string& workDir, const std::string& pattern, int a, int b = 0, int c = 0);
// The first stage of m gets this texture (m's stage count becomes at least 1).
void setFirstTexture(MaterialClass& m, const std::string& name, int texture);

// rndPercentChance: certain at 100 or more, never at 0 or less.
bool chance(RNDInterface* rnd, float percent);
// value x (k x (rnd(2) - 1) + 1) when value > 0 and 0 < k <= 1, else value.
float deviate(RNDInterface* rnd, float value, float k);
float rndFloat(RNDInterface* rnd, float x);

// Screen quads: the viewport, the projection and the batch.
class ScreenQuads {
 public:
  explicit ScreenQuads(const SkyFrame& f);
  bool Valid() const { return m_Camera != nullptr; }
  // Projected point (x, depth, y) of a camera-relative direction.
  VectorClass Project(const VectorClass& p) const;
  bool OnScreen(const VectorClass& s, int margin) const;
  // Half extents in pixels of a size given as a share of the viewport width.
  void HalfSize(float size, float* hw, float* hh) const;
  // Four corners around s, turned by (cos, sin) of angle; colour and alpha; UV 0..uv.
  static void MakeQuad(ColorVertex* q, const VectorClass& s, float hw, float hh, float cosA, float sinA,
                       const float* colour, float alpha, float uv = 1.0f);
  // One quad as its own batch with material m.
  void Draw(MaterialClass* m, const ColorVertex* quad) const;
  float CameraRoll() const;  // atan2(right.z, up.z)
  const CameraParams* Params() const { return m_Params; }
  CameraClass* Camera() const { return m_Camera; }
  GFXInterface* Gfx() const { return m_Gfx; }

 private:
  GFXInterface* m_Gfx;
  CameraClass* m_Camera;
  CameraParams* m_Params = nullptr;
  MatrixClass m_Orientation;
};

}  // namespace skyworks
