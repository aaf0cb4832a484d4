/*
 * Moves and draws loose pieces, which come in two sorts. A piece with a model collides with the
 * world, bounces or bursts, and is drawn as that model; one without skips collision and is drawn
 * as a triangle in the factory's shared batch. Update does the physics and decides when a piece
 * ends, while UpdateGraphics draws it and also runs the timer that throws shrapnel. New shrapnel
 * goes back through the object interface as a fresh creation record, using the settings read in
 * BeginSession.
 */
#include "Fragmentunit.h"

#include <cstdio>

#include "IniFile.h"
#include "IniValues.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "Shell.h"
#include "interfaces/gfx.h"
#include "interfaces/obj.h"
#include "interfaces/pts.h"
#include "interfaces/snd.h"
#include "interfaces/wld.h"

FragmentunitFactory g_FragmentunitFactory;

namespace {

// Index pattern of one batch unit: three vertices, three indices.
constexpr uint16_t kTriangle[3] = {0, 1, 2};

void readSettings(IniFileClass& ini, DebrisSettings& s) {
  const char* d = "ShrapnelData";
  float visible = ini.GetFloat(d, "MaxVisibleDistance", 0.0f);
  // Kept squared so UpdateGraphics can compare squared distances without a root: 300 becomes
  // 90000.
  s.maxVisibleDistance2 = visible * visible;
  for (int i = 0; i < 3; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "ShrapnelShape%02d", i + 1);
    s.shape[i] = iniGetVector3(&ini, d, key);
  }
  // The order of the cross product sets the side the normal points to: corners (0,0,0), (1,0,0),
  // (0,1,0) give (0,0,-1).
  VectorClass a = s.shape[2] - s.shape[0], b = s.shape[1] - s.shape[0];
  s.shapeNormal = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  s.shapeNormal.Normalize();
  const char* sh = "ShrapnelDebris";
  char name[64];
  OBJInterface* obj = g_ObjWorld.obj;
  ini.GetString(sh, "Fragmentunit", "Fragmentunit", name, sizeof name, 0);
  s.shrapnelClass = obj ? obj->objGetClassID(name) : -1;
  ini.GetString(sh, "DebrisGroup", "DebrisGroup", name, sizeof name, 0);
  s.shrapnelGroup = obj ? obj->objGetGroupID(name) : -1;
  s.shrapnelDrag = ini.GetFloat(sh, "DragFactor", 0.0f);
  s.shrapnelLife = ini.GetFloat(sh, "LifeTime", 0.0f);
  s.shrapnelDeviation = ini.GetFloat(sh, "VelocityDeviation", 0.0f);
  const char* c = "Collision";
  float stopped = ini.GetFloat(c, "StoppedSpeed", 0.0f), exploding = ini.GetFloat(c, "ExplosionSpeed", 0.0f);
  s.stoppedSpeed2 = stopped * stopped;
  s.explosionSpeed2 = exploding * exploding;
  s.elasticity = ini.GetFloat(c, "Elasticity", 0.0f);
  s.friction = ini.GetFloat(c, "Friction", 0.0f);
}

void toArray(float out[3], const VectorClass& v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

}  // namespace

void FragmentunitFactory::BeginSession() {
  WeaponFactoryBase::BeginSession();
  char path[KESH_MAX_PATH];
  wpnModuleFile("Fragmentunit.ini", path, sizeof path);
  IniFileClass ini(path, 0, 0, 0);
  settings = {};
  readSettings(ini, settings);
  batch.Create(ini, "ShrapnelMaterial", ini.GetInt("ShrapnelData", "MaxVertexCount", 0),
               ini.GetInt("ShrapnelData", "MaxIndexCount", 0), 3, kTriangle, 3, nullptr);
  // Forgets the sound of the last session, so the first burst of this one asks for it again.
  explosionSound = -1;
  explosionSoundAsked = 0;
}

BaseObjectClass* FragmentunitFactory::CreateObject(const void*) { return new DebrisClass; }


void DebrisClass::DoInitialize(const void* data) {
  m_Active = 0;
  const auto* r = static_cast<const DebrisCreationRecord*>(data);
  if (!r) return;
  // The piece takes over the model instance and gives it back in ReleaseResources.
  model = r->part;
  body.Reset();
  body.position = {r->position[0], r->position[1], r->position[2]};
  body.velocity = {r->velocity[0], r->velocity[1], r->velocity[2]};
  body.constantForce = g_ObjWorld.gravityVector;
  angles = {r->angles[0], r->angles[1], r->angles[2]};
  rates = {r->angularRates[0], r->angularRates[1], r->angularRates[2]};
  dragFactor = r->dragFactor;
  life = r->lifeTime;
  shrapnelChance = r->shrapnelChance;
  shrapnelCount = r->shrapnelCount;
  shrapnelTimer = 1.0f;
  smokeEffect = r->trailEffectId;
  smokeHandle = -1;
  groundHitEffect = r->groundHitEffectId;
  groundHitSound = r->groundHitSoundId;
  objectHitEffect = r->objectHitEffectId;
  objectHitSound = r->objectHitSoundId;
  ownerId = r->sourceObjectId;
  m_Active = 1;
}

void DebrisClass::End() { ReleaseResources(); }

void DebrisClass::Update(float dt) {
  if (!(dt > 0.0f) || !m_Active) return;
  life -= dt;
  if (life < 0.0f) return End();
  // Start of the segment tested for collision below; it must be taken before Step moves the body.
  PositionClass old = body.position;
  float keep = 1.0f - dt * dragFactor;
  body.velocity.x *= keep;
  body.velocity.y *= keep;
  body.Step(dt);
  if (!wpnInsideWorld(body.position)) return End();
  if (smokeEffect != -1 && g_ObjWorld.pts) {
    ParticleEffectParams p = wpnEffectAt(body.position);
    g_ObjWorld.pts->ptsCreateEffect(&smokeHandle, smokeEffect, &p, 0.0f);
  }
  angles = angles + rates * dt;
  // Pieces without a model stop here, so only their life or the edge of the world ends them.
  if (!model || !g_ObjWorld.wld) return;
  CollisionResult hit{};
  if (!g_ObjWorld.wld->wldCheckSegmentCollision(&body.position, &old, &hit, ownerId)) return;
  const DebrisSettings& s = g_FragmentunitFactory.settings;
  const VectorClass& v = body.velocity;
  // Kind 3 is the ground. Only vertical speed counts for a burst: with a limit of 10, a v.z of -12
  // gives 144 against 100 and bursts.
  if (hit.kind == 3 && v.z * v.z > s.explosionSpeed2) {
    if (groundHitEffect != -1 && g_ObjWorld.pts) {
      ParticleEffectParams p = wpnEffectAt({hit.point[0], hit.point[1], hit.point[2]});
      int handle = -1;
      g_ObjWorld.pts->ptsCreateEffect(&handle, groundHitEffect, &p, 0.0f);
    }
    if (SNDInterface* snd = g_ObjWorld.snd) {
      FragmentunitFactory& f = g_FragmentunitFactory;
      if (!f.explosionSoundAsked) {
        // Set before the load, so a failed load is not tried again at each burst.
        f.explosionSoundAsked = 1;
        snd->sndLoadSound(&f.explosionSound, "SmallExplosion", 0);
      }
      int channel = -1;
      if (f.explosionSound != -1) snd->sndPlaySound3D(&channel, f.explosionSound, hit.point, 0);
    }
    return End();
  }
  // Here the whole speed counts. A piece still fast enough bounces: v.z -8 with elasticity 0.3
  // becomes 2.4, and friction slows x and y.
  if (hit.kind == 3 && v.Dot(v) > s.stoppedSpeed2) {
    float braking = 1.0f - s.friction * dt;
    body.velocity.x *= braking;
    body.velocity.y *= braking;
    body.velocity.z *= -s.elasticity;
    // Back on the ground where it struck, so the next step starts above it.
    body.position = {hit.point[0], hit.point[1], hit.point[2] + 0.01};
    return;
  }
  // Reached on striking anything but the ground, or on landing too slowly to bounce.
  End();
}

void DebrisClass::SpawnShrapnel() {
  const DebrisSettings& s = g_FragmentunitFactory.settings;
  OBJInterface* obj = g_ObjWorld.obj;
  if (!obj) return;
  // Zeroed, so the new piece has no model and a shrapnelChance of 0: shrapnel throws no shrapnel
  // of its own.
  DebrisCreationRecord r{};
  r.position[0] = body.position.x;
  r.position[1] = body.position.y;
  r.position[2] = body.position.z;
  VectorClass v = body.velocity;
  float d = s.shrapnelDeviation;
  // Subtracting d centres the draw on zero: with d 5, a draw of 7 adds 2 and a draw of 1 takes
  // away 4.
  v = v + VectorClass{objRandomFloat(2.0f * d) - d, objRandomFloat(2.0f * d) - d, objRandomFloat(2.0f * d) - d};
  toArray(r.velocity, v);
  r.dragFactor = s.shrapnelDrag;
  r.lifeTime = s.shrapnelLife;
  // Must be set by hand: the zeroed record would leave 0, which the tests against -1 take for a
  // real id.
  r.trailEffectId = r.groundHitEffectId = r.groundHitSoundId = r.objectHitEffectId = r.objectHitSoundId = -1;
  r.sourceObjectId = ownerId;
  obj->objCreateObject(s.shrapnelClass, s.shrapnelGroup, &r);
}

void DebrisClass::UpdateGraphics(float dt) {
  if (!m_Active) return;
  if (shrapnelChance > 0 && shrapnelCount > 0) {
    shrapnelTimer -= dt;
    if (shrapnelTimer <= 0.0f) {
      // Restarted at 1 instead of carrying the overshoot, so a long frame still makes a single
      // draw.
      shrapnelTimer = 1.0f;
      // A percentage: with a chance of 30, a draw of 29 throws a piece and 30 does not.
      if (wpnRandomInt(100) < shrapnelChance) {
        --shrapnelCount;
        SpawnShrapnel();
      }
    }
  }
  CameraClass* camera = g_ObjWorld.camera;
  if (!camera) return;
  VectorClass at{};
  camera->GetRelativePosition(&at, &body.position);
  float d2 = at.Dot(at);
  MatrixClass m;
  // The angles are stored as pitch, heading, roll, hence the order y, x, z.
  fmatSetHeadingPitchRoll(&m, angles.y, angles.x, angles.z);
  if (model) {
    if (model->IsVisibleAtDistance(d2)) model->AddToSceneWithTransform(&at, &m, 0);
    return;
  }
  const DebrisSettings& s = g_FragmentunitFactory.settings;
  if (d2 > s.maxVisibleDistance2) return;
  ShapeVertex* v = g_FragmentunitFactory.batch.AddUnit();
  if (!v) return;
  // Body axes to world axes: each row of m is weighted by one body coordinate.
  auto turn = [&m](const VectorClass& b) { return m.row[0] * b.x + m.row[1] * b.y + m.row[2] * b.z; };
  VectorClass n = turn(s.shapeNormal);
  for (int i = 0; i < 3; ++i) {
    toArray(v[i].position, at + turn(s.shape[i]));
    toArray(v[i].normal, n);
  }
}

// Runs both from End and from the destructor; nulling the model keeps the second call from
// releasing it twice.
void DebrisClass::ReleaseResources() {
  if (model && g_ObjWorld.gfx) g_ObjWorld.gfx->gfxReleaseModelInstance(&model);
  model = nullptr;
  m_Active = 0;
}
