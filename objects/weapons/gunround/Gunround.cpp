/*
 * Reads the gun types with their ballistic table and effects, and flies, collides and draws the
 * rounds fired from them. The list owns the gun records; a round keeps plain pointers to its gun,
 * effects and tracer batch, so these must stay in place while rounds are in use. Read fills the
 * list, BeginSession resolves ids and builds one tracer batch per texture, and EndSession frees
 * the batches. Within a frame, BeginFrame empties the batches, each round's UpdateGraphics appends
 * quads, and EndFrame submits them. Update moves a round and passes a collision to Hit, which
 * plays effects and calls Damage.
 */
#include "Gunround.h"

#include <cmath>
#include <cstring>

#include "Ballistics.h"
#include "DamageData.h"
#include "Dir.h"
#include "IniFile.h"
#include "MeshData.h"
#include "ObjectWorld.h"
#include "Path.h"
#include "SafePaths.h"
#include "Shell.h"
#include "Text.h"
#include "WeaponListReader.h"
#include "interfaces/env.h"
#include "interfaces/gfx.h"
#include "interfaces/msn.h"
#include "interfaces/pts.h"
#include "interfaces/snd.h"
#include "interfaces/ter.h"
#include "interfaces/wld.h"

GunroundFactory g_GunroundFactory;

namespace {

// The text goes through "%s" so that a percent sign in it is not read as a format.
void report(void*, const char* text) { shellPrintf("%s", text); }
const ListReporter kReporter{report, nullptr};

// A file name from Gunround.ini: a path below the module folder.
bool fileKey(IniFileClass& ini, const char* key, char* out, int size) {
  // An absent key returns false silently, while a path that leaves the module folder is reported
  // and cleared. Either way the caller skips that file.
  ini.GetString("GunData", key, "", out, size, 0);
  if (!out[0]) return false;
  if (objIsInsidePath(out)) return true;
  shellPrintf("Gunround: GunData %s \"%s\" must name a file below the module's folder; it is not read.", key, out);
  out[0] = '\0';
  return false;
}

}  // namespace

// ---- the gun type list -----------------------------------------------------------------------

int GunroundTypeList::FindIndex(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < Count(); ++i)
    if (strEqual(m_Guns[static_cast<size_t>(i)]->name, name, 0)) return i;
  return -1;
}

// The result tells whether the index exists, so out may be null when only that is wanted.
int GunroundTypeList::GetType(int index, GunTypeRecord** out) {
  GunTypeRecord* g = Gun(index);
  if (out) *out = g;
  return g != nullptr;
}

int GunroundTypeList::FindType(const char* name, GunTypeRecord** out) { return GetType(FindIndex(name), out); }

// Read takes its folder from the current directory, so this switches to the module's folder and
// puts the old one back. If the switch fails, the list already loaded stays as it is.
void GunroundTypeList::Reload() {
  dirPush();
  if (!g_WeaponModuleDirectory[0] || dirChange(g_WeaponModuleDirectory)) Read();
  dirPop();
}

void GunroundTypeList::Read() {
  Free();
  // Set before any file is opened: a list that failed to load still counts as read, and Initialize
  // does not try it again.
  m_Read = 1;
  char directory[KESH_MAX_PATH] = "";
  dirGetCurrent(directory, sizeof directory);
  // Kept as a combined path because BuildBatches opens the ini again later, when another directory
  // may be current.
  pathCombine(directory, "Gunround.ini", m_IniPath, sizeof m_IniPath);
  IniFileClass ini(m_IniPath, 0, 0, 61440);
  armingTime = ini.GetInt("GunData", "ArmingTime", 0);
  float mach = ini.GetFloat("GunData", "MinBulletMach", 0.0f);
  // Squared to match the mach2 of Update: a limit of 0.5 is stored as 0.25.
  minMach2 = mach * mach;
  char name[KESH_MAX_PATH];
  if (fileKey(ini, "GunTypeList", name, sizeof name)) {
    pathCombine(directory, name, m_ListPath, sizeof m_ListPath);
    std::vector<uint8_t> bytes;
    if (!wpnReadFileBytes(name, &bytes))
      shellPrintf("Unable to open gun type list file %s!", name);
    else
      wpnReadGunList(bytes.data(), bytes.size(), name, kReporter, &m_Guns);
  }
  if (fileKey(ini, "BallisticData", name, sizeof name)) {
    std::vector<uint8_t> bytes;
    float step = 0.0f, start = 0.0f;
    std::vector<float> values;
    if (!wpnReadFileBytes(name, &bytes))
      shellPrintf("Unable to open ballistic data file %s!", name);
    else if (wpnReadBallisticTable(bytes.data(), bytes.size(), name, kReporter, &step, &start, &values) &&
             !m_Ballistic.Create(static_cast<int>(values.size()), step, start, values.data()))
      shellPrintf("Unable to allocate memory for 1-D look-up table (size %ld)!", static_cast<long>(values.size()));
  }
  m_Ballistic.m_Extrapolate = 1;
  // Section names are collected first and read together; the guns take their pointers only after
  // that, when the sections have been read.
  for (GunTypeRecord* g : m_Guns) m_Effects.AddName(g->effectSection);
  m_Effects.Read(ini, EFFECTS_OF_GUNS);
  for (GunTypeRecord* g : m_Guns) {
    g->effects = m_Effects.Find(g->effectSection);
    // Ids belong to a session, so they stay -1 until BeginSession resolves them.
    g->classId = g->groupId = -1;
    g->firingEffectId = g->firingSoundId = -1;
    g->tracerBatch = nullptr;
  }
}

// Deletes the gun records and effects that rounds point to, so no round may be updated or drawn
// afterwards. Tracer batches are not touched here; EndSession frees those.
void GunroundTypeList::Free() {
  for (GunTypeRecord* g : m_Guns) delete g;
  m_Guns.clear();
  m_Effects.Free();
  m_Ballistic.Free();
  m_ListPath[0] = '\0';
  m_Read = 0;
}

void GunroundTypeList::BeginSession(int classId, int groupId) {
  // Effect ids are resolved before any round is created, as DoInitialize and PlayEffect use them
  // directly.
  m_Effects.ResolveIds();
  BuildBatches();
  SNDInterface* snd = g_ObjWorld.snd;
  for (GunTypeRecord* g : m_Guns) {
    g->classId = classId;
    g->groupId = groupId;
    g->firingEffectId = g->firingEffectName[0] ? objEffectId(g->firingEffectName) : -1;
    g->firingSoundId = g->firingSoundName[0] ? objSoundId(g->firingSoundName) : -1;
    g->soundValue = snd && g->firingSoundId != -1 ? snd->sndGetSoundValue(g->firingSoundId) : 0;
  }
}

void GunroundTypeList::BuildBatches() {
  GFXInterface* gfx = g_ObjWorld.gfx;
  if (!gfx) return;
  IniFileClass ini(m_IniPath, 0, 0, 61440);
  int maxVertices = ini.GetInt("TracerData", "MaxVertexCount", 0), maxIndices = ini.GetInt("TracerData", "MaxIndexCount", 0);
  // A quad needs 4 vertices and 6 indices, and the scarcer one decides: 400 vertices and 480
  // indices allow 100 and 80, so 80 quads.
  int quads = maxVertices / 4 < maxIndices / 6 ? maxVertices / 4 : maxIndices / 6;
  // The mesh counts are written as int16_t, so larger buffers are refused. Without batches the
  // tracers are not drawn, but the rounds still fly.
  if (quads <= 0 || maxVertices > 32767 || maxIndices > 32767) return;
  MaterialClass pattern;
  std::memset(&pattern, 0, sizeof pattern);
  gfx->gfxReadMaterial(&pattern, &ini, "TracerMaterial", 0);
  for (GunTypeRecord* g : m_Guns) {
    if (!g->tracerTextureName[0]) continue;
    // Guns with the same texture share a batch, so their tracers go out as one mesh.
    for (TracerBatchClass* b : m_Batches)
      if (strEqual(b->texture, g->tracerTextureName, 0)) g->tracerBatch = b;
    if (g->tracerBatch) continue;
    auto* b = new TracerBatchClass();
    strCopy(b->texture, g->tracerTextureName, sizeof b->texture);
    b->material = pattern;
    strCopy(b->material.m_Stages[0].m_TextureName, g->tracerTextureName, MATERIAL_NAME_SIZE);
    // The id copied with the pattern belongs to the pattern's own texture, so it is cleared before
    // the material is prepared under the new name.
    b->material.m_Stages[0].m_TextureId = -1;
    gfx->gfxPrepareMaterial(&b->material);
    b->mesh = gfx->gfxCreateMesh(maxVertices, maxIndices, 4);
    if (b->mesh) b->mesh->GetData(&b->data);
    // A batch is stored only once its vertex and index arrays exist; BeginFrame and UpdateGraphics
    // rely on that and do not check again.
    if (!b->data || !b->data->vertices || !b->data->indices) {
      if (b->mesh) gfx->gfxReleaseMesh(&b->mesh);
      delete b;
      continue;
    }
    b->data->kind = MESH_KIND_INDEXED;
    b->data->material = &b->material;
    b->maxQuads = quads;
    auto* v = static_cast<ColorVertex*>(b->data->vertices);
    for (int q = 0; q < quads; ++q) {
      const uint16_t k = static_cast<uint16_t>(4 * q);
      // Two triangles per quad, sharing the diagonal from corner 0 to corner 2: quad 2 starts at
      // vertex 8 and gets 8, 9, 10, 8, 10, 11. The indices and the white colour are written once;
      // frames rewrite only positions and texture coordinates.
      const uint16_t pattern6[6] = {k, uint16_t(k + 1), uint16_t(k + 2), k, uint16_t(k + 2), uint16_t(k + 3)};
      std::memcpy(b->data->indices + 6 * q, pattern6, sizeof pattern6);
      for (int c = 0; c < 4; ++c)
        for (float& part : v[4 * q + c].colour) part = 1.0f;
    }
    m_Batches.push_back(b);
    g->tracerBatch = b;
  }
  // Sets the counts to zero, so a batch starts empty even before the first frame.
  BeginFrame();
}

void GunroundTypeList::EndSession() {
  for (TracerBatchClass* b : m_Batches) {
    if (b->mesh && g_ObjWorld.gfx) g_ObjWorld.gfx->gfxReleaseMesh(&b->mesh);
    delete b;
  }
  m_Batches.clear();
  // Besides avoiding dangling pointers, this lets the next BuildBatches work, since it skips a gun
  // whose tracerBatch is already set.
  for (GunTypeRecord* g : m_Guns) g->tracerBatch = nullptr;
}

void GunroundTypeList::BeginFrame() {
  for (TracerBatchClass* b : m_Batches) {
    b->quads = 0;
    // Only the counts are reset; old vertices stay in the buffer and are overwritten as rounds
    // append.
    b->data->vertexCount = b->data->indexCount = b->data->primitiveCount = 0;
  }
}

void GunroundTypeList::EndFrame() {
  for (TracerBatchClass* b : m_Batches) {
    if (b->quads <= 0) continue;
    // Bounds depend on the vertices written this frame, so EndFrame must come after the rounds
    // have drawn.
    b->mesh->UpdateBounds();
    b->mesh->AddToScene();
  }
}

// ---- the factory -----------------------------------------------------------------------------

void GunroundFactory::Initialize() {
  WeaponFactoryBase::Initialize();
  // InitObjectDLL read the list already; one freed by Terminate is read again.
  if (!list.IsRead()) list.Read();
}

void GunroundFactory::Terminate() {
  list.Free();
  WeaponFactoryBase::Terminate();
}

void GunroundFactory::BeginSession() {
  WeaponFactoryBase::BeginSession();
  OBJInterface* obj = g_ObjWorld.obj;
  list.BeginSession(obj ? obj->objGetClassID("Gunround") : -1, obj ? obj->objGetGroupID("BulletGroup") : -1);
  weaponEffectiveness = wpnReadOptions().weaponEffectiveness;
}

void GunroundFactory::EndSession() {
  list.EndSession();
  WeaponFactoryBase::EndSession();
}

void** GunroundFactory::GetTypeList(void** out) {
  // Cast to the interface type before it becomes void*, since the receiver will cast it back to
  // that type and not to the list class.
  if (out) *out = static_cast<GunroundTypeListClass*>(&list);
  return out;
}

BaseObjectClass* GunroundFactory::CreateObject(const void*) { return new BulletClass; }

void GunroundFactory::BeginFrame() {
  WeaponFactoryBase::BeginFrame();
  list.BeginFrame();
}

void GunroundFactory::EndFrame() { list.EndFrame(); }

// ---- a round ---------------------------------------------------------------------------------

void BulletClass::DoInitialize(const void* data) {
  // Stays 0 on a null record or unknown gun index, so Update and UpdateGraphics ignore the round.
  m_Active = 0;
  const auto* r = static_cast<const BulletCreationRecord*>(data);
  if (!r) return;
  gun = g_GunroundFactory.list.Gun(r->gunTypeIndex);
  if (!gun) return;
  gunIndex = r->gunTypeIndex;
  m_Flags = 0;
  effects = gun->effects;
  body.Reset();
  body.SetMass(gun->roundMass);
  // Gravity is given as a force, hence times the mass; otherwise heavy rounds would fall more
  // slowly than light ones.
  body.constantForce = g_ObjWorld.gravityVector * gun->roundMass;
  body.position = {r->position[0], r->position[1], r->position[2]};
  // The guns hand their aim as their axes carry it: the round flies along its unit.
  VectorClass direction{r->direction[0], r->direction[1], r->direction[2]};
  direction.Normalize();
  VectorClass v = VectorClass{r->shooterVelocity[0], r->shooterVelocity[1], r->shooterVelocity[2]} +
                  direction * gun->muzzleSpeed;
  // The spread shrinks as accuracy nears 100: 90 gives 0.1 * 0.005 = 0.0005, and 100 gives 0.
  fvecAddRandomDeviation(&v, gun->muzzleSpeed, (1.0f - gun->accuracy * 0.01f) * 0.005f);
  body.velocity = v;
  tracer = r->tracer;
  batch = tracer ? gun->tracerBatch : nullptr;
  tracerHandle = -1;
  if (tracer && effects && g_ObjWorld.pts && effects->ids[EFFECT_SLOT_FIRST] != -1) {
    ParticleEffectParams p = wpnEffectAt(body.position);
    g_ObjWorld.pts->ptsUpdateEmitter(&tracerHandle, effects->ids[EFFECT_SLOT_FIRST], &p, 0.0f);
  }
  visible2 = gun->tracerVisibleDistance * gun->tracerVisibleDistance;
  streak2 = gun->tracerStreakDistance * gun->tracerStreakDistance;
  // With no environment, or a speed of sound of 0, inverseSound2 stays 0. Update then sees Mach 0
  // and ends the round on its first step.
  dragFactor = 0.0f;
  inverseSound2 = 0.0f;
  if (ENVInterface* env = g_ObjWorld.env) {
    // The altitude is shared state of the environment, so it is restored below. Density and speed
    // of sound are sampled once, at the firing height, and hold for the whole flight.
    env->envSetAtmosphereAltitude(static_cast<float>(body.position.z));
    float a = env->envGetCurrentSpeedOfSound();
    dragFactor = balRoundDragFactor(env->envGetCurrentAirDensity(), a, gun);
    inverseSound2 = a > 0.0f ? 1.0f / (a * a) : 0.0f;
    env->envRestoreAtmosphereAltitude();
  }
  shooterId = r->shooterId;
  BaseObjectClass* shooter = g_ObjWorld.obj ? g_ObjWorld.obj->objGetObject(shooterId) : nullptr;
  // Marks a round whose shooter is a remote object: it flies and shows its hits, but Damage
  // returns at once.
  if (objIsRemote(shooter)) m_Flags |= g_ObjWorld.flags.remoteObject;
  m_Active = 1;
  // Counted in Update calls, not in time. It only holds back the drawing: at 3, the tracer appears
  // after the third step.
  arming = g_GunroundFactory.list.armingTime;
}

void BulletClass::Update(float dt) {
  if (!(dt > 0.0f) || !m_Active) return;
  const VectorClass& v = body.velocity;
  // Squared Mach number, avoiding a root: 680 m/s with sound at 340 m/s gives 4.
  float mach2 = v.Dot(v) * inverseSound2;
  if (mach2 <= g_GunroundFactory.list.minMach2) return End();
  PositionClass old = body.position;
  // The force lies along the velocity, so the product of table value and dragFactor must be
  // negative to slow the round.
  body.forceSum = body.forceSum + v * (g_GunroundFactory.list.GetDragValue(mach2) * dragFactor);
  body.Step(dt);
  if (!wpnInsideWorld(body.position)) return End();
  if (tracerHandle != -1 && effects && g_ObjWorld.pts) {
    ParticleEffectParams p = wpnEffectAt(body.position);
    g_ObjWorld.pts->ptsUpdateEmitter(&tracerHandle, effects->ids[EFFECT_SLOT_FIRST], &p, 0.0f);
  }
  if (arming > 0) --arming;
  CollisionResult hit{};
  // Tests the whole path of this step, not just its end, so a fast round cannot jump over a thin
  // object. The shooter's id goes along with the query.
  if (!g_ObjWorld.wld || !g_ObjWorld.wld->wldCheckSegmentCollision(&body.position, &old, &hit, shooterId)) return;
  Hit(hit.kind, hit.id, {hit.point[0], hit.point[1], hit.point[2]}, old);
  End();
}

// Effect and sound ids sit in pairs, so slot names the effect and slot + 1 its sound. Either may
// be -1 and is then skipped without affecting the other.
void BulletClass::PlayEffect(int slot, const PositionClass& at) {
  if (!effects) return;
  if (effects->ids[slot] != -1 && g_ObjWorld.pts) {
    ParticleEffectParams p = wpnEffectAt(at);
    // Only the horizontal velocity is handed to the effect.
    p.velocity[0] = body.velocity.x;
    p.velocity[1] = body.velocity.y;
    int handle = -1;
    g_ObjWorld.pts->ptsCreateEffect(&handle, effects->ids[slot], &p, 0.0f);
  }
  if (effects->ids[slot + 1] != -1 && g_ObjWorld.snd) {
    int channel = -1;
    g_ObjWorld.snd->sndPlaySound3D(&channel, effects->ids[slot + 1], &at, 0);
  }
}

// Kind 1 is an object, 2 a mission target and 3 the ground; anything else just shows the
// object-hit effect. Update ends the round whichever way this returns.
void BulletClass::Hit(int kind, int id, const PositionClass& at, const PositionClass& from) {
  MSNInterface* msn = g_ObjWorld.msn;
  if (kind == 1 || kind == 2) {
    int player = msn ? msn->msnGetPlayerObjectId() : -1;
    // A round of others ends harmlessly on a friend; the player's hits whatever it meets.
    if (kind == 1 && shooterId != player && msn && msn->msnGetRelationById(shooterId, id) == 1) return;
    // The hit is logged before the damage is applied, and also for remote rounds, which Damage
    // turns away.
    if (msn) {
      MissionEventRecord e{};
      e.kind = kind == 1 ? MISSION_EVENT_ROUND_HIT : MISSION_EVENT_ROUND_HIT_TARGET;
      e.count = 1;
      e.actorId = shooterId;
      e.objectId = id;
      e.value = gunIndex;
      e.further[0] = e.further[1] = -1;
      msn->msnAddEventLogEntry(&e);
    }
    PlayEffect(EFFECT_OBJECT_HIT, at);
    Damage(kind, id, at, from);
  } else if (kind == 3) {
    TERInterface* ter = g_ObjWorld.ter;
    // With no terrain interface the strike counts as ground.
    PlayEffect(ter && ter->terIsWater(at.x, at.y) ? EFFECT_WATER_HIT : EFFECT_GROUND_HIT, at);
  } else {
    PlayEffect(EFFECT_OBJECT_HIT, at);
  }
}

// Takes one of two routes: an explosive round adds a blast and returns, any other delivers its
// kinetic energy to what it struck.
void BulletClass::Damage(int kind, int id, const PositionClass& at, const PositionClass& from) {
  if (m_Flags & g_ObjWorld.flags.remoteObject) return;
  // Offsets the gun index by a fixed base before it is reported as a weapon id.
  int weapon = gunIndex + GUN_WEAPON_ID_BASE;
  MSNInterface* msn = g_ObjWorld.msn;
  bool byPlayer = msn && shooterId == msn->msnGetPlayerObjectId();
  int effectiveness = g_GunroundFactory.weaponEffectiveness;
  bool explosive = gun->explosiveMass > 0.0f;
  ObjectDamageClass* damage = nullptr;
  if (kind == 1 && g_ObjWorld.obj) {
    void* p = nullptr;
    g_ObjWorld.obj->objGetObjectInterface(id, OBJECT_KIND_DAMAGE, &p);
    // Stays null when the object offers no damage interface; both uses below check for it.
    damage = static_cast<ObjectDamageClass*>(p);
  }
  // An explosive tracer that strikes an object falls through to the kinetic route; against a
  // mission target it still bursts.
  if (explosive && (kind == 2 || !tracer)) {
    float energy = gun->explosiveMass * WEAPON_JOULES_PER_KG, radius = gun->blastRadius;
    if (byPlayer) wpnScaleByEffectiveness(effectiveness, &energy, &radius);
    // Shifts the burst from the impact point by a random fraction of the way to body.position, the
    // end of this step: from x 100 towards 110, a draw of 0.05 gives 100.5.
    float back = objRandomFloat(0.1f);
    PositionClass c{at.x + (body.position.x - at.x) * back, at.y + (body.position.y - at.y) * back,
                    at.z + (body.position.z - at.z) * back};
    wpnAddBlast(c, energy, radius, 0.0f, weapon, shooterId, kind == 1 ? id : -1, -1, -1, 0);
    // The object struck receives the blast directly, with the radius squared, and its id was also
    // given to wpnAddBlast.
    if (damage) damage->ApplyBlastWorld(&c, energy, radius * radius, shooterId, weapon, 0);
    return;
  }
  const VectorClass& v = body.velocity;
  // Half the mass times speed squared at impact: 0.1 kg at 800 m/s gives 32000 J. unused only
  // fills the radius argument of the scaling call.
  float energy = 0.5f * v.Dot(v) * gun->roundMass, unused = 0.0f;
  if (byPlayer) wpnScaleByEffectiveness(effectiveness, &energy, &unused);
  if (kind == 1 && damage) damage->ApplyHitWorld(&at, &from, energy, shooterId, weapon);
  if (kind == 2 && msn) msn->msnDamageTarget(id, energy, shooterId, weapon);
}

void BulletClass::UpdateGraphics(float) {
  CameraClass* camera = g_ObjWorld.camera;
  if (!m_Active || !tracer || !batch || arming > 0 || !camera) return;
  // A full batch drops further tracers for this frame.
  if (batch->quads >= batch->maxQuads) return;
  VectorClass at{};
  camera->GetRelativePosition(&at, &body.position);
  float d2 = at.Dot(at);
  if (d2 > visible2) return;
  // Half the width, growing with distance so a far tracer does not vanish: at 500 with growth
  // 0.002, a half width of 0.05 becomes 0.1.
  float w = (at.ApproxLength() * gun->tracerWidthGrowth + 1.0f) * gun->tracerHalfWidth;
  MatrixClass view;
  camera->GetOrientation(&view);
  auto* v = static_cast<ColorVertex*>(batch->data->vertices);
  auto put = [](ColorVertex& out, const VectorClass& p, float u, float t) {
    out.position[0] = p.x;
    out.position[1] = p.y;
    out.position[2] = p.z;
    out.uv[0] = u;
    out.uv[1] = t;
  };
  // Corners must run around the quad in order to suit the index pattern of BuildBatches. The
  // counts follow from quads, so they stay in step: after 3 quads, 12 vertices, 18 indices, 6
  // primitives.
  auto addQuad = [&](const VectorClass corners[4], const float (*uv)[2]) {
    ColorVertex* q = v + 4 * batch->quads;
    for (int c = 0; c < 4; ++c) put(q[c], corners[c], uv[c][0], uv[c][1]);
    ++batch->quads;
    batch->data->vertexCount = static_cast<int16_t>(4 * batch->quads);
    batch->data->indexCount = static_cast<int16_t>(6 * batch->quads);
    batch->data->primitiveCount = static_cast<int16_t>(2 * batch->quads);
  };
  // Built from the camera's own axes, so the glow faces the viewer whatever way the round flies.
  const VectorClass right = view.row[0] * w, up = view.row[2] * w;
  const VectorClass glow[4] = {at - right + up, at - right - up, at + right - up, at + right + up};
  static const float kGlowUv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  addQuad(glow, kGlowUv);
  // The streak takes two quads and is drawn whole or not at all; the glow added above stays.
  if (d2 > streak2 || batch->quads + 2 > batch->maxQuads) return;
  // The streak: from the round back along its path, as wide as the glow, facing the eye.
  VectorClass tail = at - body.velocity * gun->tracerStreakLength;
  // Positions are relative to the camera, so at is also the line of sight. Its cross product with
  // the path is square to both, which turns the strip's flat side to the viewer: along +y seen
  // along +x gives (0,0,-1).
  VectorClass along = at - tail, eye = at;
  eye.Normalize();
  VectorClass side{along.y * eye.z - along.z * eye.y, along.z * eye.x - along.x * eye.z,
                   along.x * eye.y - along.y * eye.x};
  side.Normalize();
  side = side * w;
  // The strip is split along its centre line, and each half takes half of the texture, meeting at
  // 0.5.
  const VectorClass upper[4] = {at + side, tail + side, tail, at};
  static const float kUpperUv[4][2] = {{0, 0}, {1, 0}, {1, 0.5f}, {0, 0.5f}};
  const VectorClass lower[4] = {at, tail, tail - side, at - side};
  static const float kLowerUv[4][2] = {{0, 0.5f}, {1, 0.5f}, {1, 1}, {0, 1}};
  addQuad(upper, kUpperUv);
  addQuad(lower, kLowerUv);
}
