/*
 * Simulates and draws short-lived tumbling boxes thrown out with a given position, velocity and
 * calibre. BeginSession must run first, since it fills the shared settings and the vertex batch
 * that every object reads through g_ArtyroundFactory. DoInitialize then sets up one object, Update
 * moves it until its time or the world's edge ends it, and UpdateGraphics adds its eight corners
 * to the batch.
 */
#include "Artyround.h"

#include <cmath>

#include "IniFile.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "interfaces/gfx.h"
#include "interfaces/weapons.h"

ArtyroundFactory g_ArtyroundFactory;

namespace {

// A box of eight corners: four at the back (y -1), four at the front, each end textured
// (0,0), (1,0), (0,1), (1,1); its six faces in twelve triangles.
constexpr float kCorners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {-1, -1, 1}, {1, -1, 1},
                                  {-1, 1, -1},  {1, 1, -1},  {-1, 1, 1},  {1, 1, 1}};
constexpr float kUv[8][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 0}, {0, 1}, {1, 1}};
constexpr uint16_t kFaces[36] = {0, 2, 1, 1, 2, 3,  4, 5, 6, 5, 7, 6,  0, 1, 4, 1, 5, 4,
                                 2, 6, 3, 3, 6, 7,  0, 4, 2, 2, 4, 6,  1, 3, 5, 3, 7, 5};

}  // namespace

void ArtyroundFactory::BeginSession() {
  WeaponFactoryBase::BeginSession();
  char path[KESH_MAX_PATH];
  wpnModuleFile("Artyround.ini", path, sizeof path);
  IniFileClass ini(path, 0, 0, 0);
  const char* s = "ShellData";
  float visible = ini.GetFloat(s, "MaxVisibleDistance", 0.0f);
  // Kept squared so that drawing can compare it with a squared length and needs no root.
  settings.maxVisibleDistance2 = visible * visible;
  settings.dragFactor = ini.GetFloat(s, "DragFactor", 0.0f);
  // A missing key gives 0, and the first Update then ends the object.
  settings.lifeTime = ini.GetFloat(s, "LifeTime", 0.0f);
  settings.lengthFactor = ini.GetFloat(s, "LengthFactor", 0.0f);
  settings.sizeFactor = ini.GetFloat(s, "SizeFactor", 0.0f) * 0.001f;
  settings.velocityDeviation = ini.GetFloat(s, "VelocityDeviation", 0.0f);
  batch.Create(ini, "ShellMaterial", ini.GetInt(s, "MaxVertexCount", 0), ini.GetInt(s, "MaxIndexCount", 0), 8, kFaces,
               36, kUv);
}

BaseObjectClass* ArtyroundFactory::CreateObject(const void*) { return new ShellCaseClass; }


void ShellCaseClass::DoInitialize(const void* data) {
  // Stays inactive when there is no record, so Update and UpdateGraphics skip the object.
  m_Active = 0;
  const auto* r = static_cast<const ShellCaseCreationRecord*>(data);
  if (!r) return;
  const ShellSettings& s = g_ArtyroundFactory.settings;
  const float pi = static_cast<float>(OBJ_PI);
  // Radians per second, centred on zero: up to half a turn either way about each axis.
  rates = {pi - objRandomFloat(2.0f * pi), pi - objRandomFloat(2.0f * pi), pi - objRandomFloat(2.0f * pi)};
  float d = s.velocityDeviation;
  VectorClass deviation{objRandomFloat(2.0f * d) - d, objRandomFloat(2.0f * d) - d, objRandomFloat(2.0f * d) - d};
  body.Reset();
  body.constantForce = g_ObjWorld.gravityVector;
  body.position = {r->position[0], r->position[1], r->position[2]};
  body.velocity = VectorClass{r->velocity[0], r->velocity[1], r->velocity[2]} + deviation;
  const float* e = r->direction;
  // Pitch, heading, roll. Heading 0 points along +y, so a direction of (1, 0, 0) gives heading
  // pi/2 and pitch 0.
  angles = {std::atan2(e[2], std::sqrt(e[0] * e[0] + e[1] * e[1])), std::atan2(e[0], e[1]), 0.0f};
  size = r->calibre * s.sizeFactor;
  life = s.lifeTime;
  m_Active = 1;
}

void ShellCaseClass::Update(float dt) {
  // Written as a negation so that a NaN step is refused too.
  if (!(dt > 0.0f) || !m_Active) return;
  life -= dt;
  if (life >= 0.0f) {
    // Drag slows only the horizontal motion; at a factor of 0.5 a step of 0.02 s keeps 0.99 of it.
    float keep = 1.0f - dt * g_ArtyroundFactory.settings.dragFactor;
    body.velocity.x *= keep;
    body.velocity.y *= keep;
    body.Step(dt);
    if (wpnInsideWorld(body.position)) {
      angles = angles + rates * dt;
      return;
    }
  }
  m_Active = 0;
}

void ShellCaseClass::UpdateGraphics(float) {
  CameraClass* camera = g_ObjWorld.camera;
  if (!m_Active || !camera) return;
  VectorClass at{};
  camera->GetRelativePosition(&at, &body.position);
  if (at.Dot(at) > g_ArtyroundFactory.settings.maxVisibleDistance2) return;
  ShapeVertex* v = g_ArtyroundFactory.batch.AddUnit();
  if (!v) return;
  MatrixClass m;
  fmatSetHeadingPitchRoll(&m, angles.y, angles.x, angles.z);
  float halfLength = g_ArtyroundFactory.settings.lengthFactor * size;
  for (int i = 0; i < 8; ++i) {
    // The corners lie at -1 and 1, so size is half the width: 0.03 draws a box 0.06 wide.
    VectorClass corner = m.row[0] * (kCorners[i][0] * size) + m.row[1] * (kCorners[i][1] * halfLength) +
                         m.row[2] * (kCorners[i][2] * size);
    VectorClass p = at + corner;
    // Built without the size and length scaling, so a long box keeps evenly diagonal corner
    // normals.
    VectorClass n = m.row[0] * kCorners[i][0] + m.row[1] * kCorners[i][1] + m.row[2] * kCorners[i][2];
    n.Normalize();
    // The texture coordinates already in the vertex are written back, as only position and normal
    // change.
    v[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {v[i].uv[0], v[i].uv[1]}};
  }
}
