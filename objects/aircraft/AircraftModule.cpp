/*
 * Makes the aircraft objects and holds the state they share during a session. Initialize readies
 * the type list and the system factory, then BeginSession fills g_Jetbody with interfaces,
 * looked-up ids, options and the light mesh, and EndSession gives these back. Between the two,
 * BeginFrame refreshes the camera and light values and empties the light batch, and EndFrame hands
 * the batch to the scene if anything was put in it. CreateObject turns a creation record into an
 * aircraft whose type has been loaded first.
 */
#include "AircraftModule.h"
#include "weapons/AircraftWeapons.h"
#include "AvionicsBinding.h"

#include <cstring>
#include <new>

#include "Borrowed.h"
#include "IniFile.h"
#include "MeshData.h"
#include "ObjectWorld.h"
#include "Shell.h"
#include "FlightTrace.h"
#include "ForceFeedback.h"
#include "JetbodyClass.h"
#include "data/TypeList.h"
#include "systems/AircraftSystems.h"
#include "interfaces/env.h"
#include "interfaces/ffb.h"
#include "interfaces/flt.h"
#include "interfaces/gfx.h"
#include "interfaces/opt.h"
#include "interfaces/pts.h"
#include "interfaces/snd.h"
#include "interfaces/txt.h"

// Cleared as a whole by BeginSession, so nothing stored here carries over from one session to the
// next.
JetbodyFlightState g_Jetbody = {};
JetbodyFactory g_JetbodyFactory;
ObjectDLLClass* g_JetbodyClassObject = nullptr;

namespace {

void readOptions(JetbodyOptions* o) {
  *o = {};
  if (BorrowedOptionsIni ini; ini) acftReadOptions(*ini.get(), o);
}

// Each early return leaves batchData null, which BeginFrame and EndFrame take as no light batch.
void createLightBatch() {
  GFXInterface* gfx = g_ObjWorld.gfx;
  JetbodyListSettings& s = g_ListSettings;
  MaterialClass& material = s.lightMaterial;
  for (MaterialStage& stage : material.m_Stages) stage.m_TextureId = -1;
  if (!gfx) return;
  gfx->gfxPrepareMaterial(&material);
  if (s.maxVertexCount > 0 && s.maxIndexCount > 0)
    g_Jetbody.lightBatch = gfx->gfxCreateMesh(s.maxVertexCount, s.maxIndexCount, 4);
  if (!g_Jetbody.lightBatch) return;
  MeshData* data = nullptr;
  g_Jetbody.lightBatch->GetData(&data);
  g_Jetbody.batchData = data;
  if (!data) return;
  data->kind = MESH_KIND_INDEXED;
  // The mesh data keeps a pointer to the material in g_ListSettings, so that material has to
  // outlive the batch.
  data->material = &material;
  acftFillLightBatchPattern(data, s.maxVertexCount, s.maxIndexCount);
}

void lookUpIds() {
  SNDInterface* snd = g_ObjWorld.snd;
  PTSInterface* pts = g_ObjWorld.pts;
  AircraftSoundDataClass& base = g_ListSettings.baseSound;
  for (int k = 0; k < SOUND_KIND_COUNT; ++k) {
    // A missing sound interface or an empty name gives -1. The ids go both into the base sound
    // data and into the session state.
    base.ids[k] = snd && base.names[k][0] ? snd->sndFindSound(base.names[k]) : -1;
    g_Jetbody.soundIds[k] = base.ids[k];
  }
  for (int e = 0; e < EFFECT_COUNT; ++e) {
    const char* name = g_ListSettings.effectNames[e];
    // Emitters and effects are looked up by different calls, so a new emitter among the effect
    // names must be added to this test or its name is searched for as an effect.
    bool emitter = e == EMITTER_FUEL_LEAK || e == EMITTER_CONTRAIL;
    g_Jetbody.effectIds[e] = !pts || !name ? -1 : emitter ? pts->ptsGetEmitterId(name) : pts->ptsGetEffectId(name);
  }
}

}  // namespace

void acftReadOptions(IniFileClass& ini, JetbodyOptions* o) {
  *o = {};
  const char* g = "GameplayOptions";
  o->flightModel = ini.GetInt(g, "FlightModel", 0);
  o->weaponEffectiveness = ini.GetInt(g, "WeaponEffectiveness", 0);
  o->avionics = ini.GetInt(g, "Avionics", 0);
  o->blackout = ini.GetInt(g, "Blackout", 0);
  o->ammoUsage = ini.GetInt(g, "AmmoUsage", 0);
  o->fuelUsage = ini.GetInt(g, "FuelUsage", 0);
  o->collision = ini.GetInt(g, "Collision", 0);
  o->landing = ini.GetInt(g, "Landing", 0);
  o->targeting = ini.GetInt(g, "Targeting", 0);
  o->hudDisplay = ini.GetInt(g, "HUDDisplay", 0);
  o->enemySkill = ini.GetInt(g, "EnemySkill", 0);
  const char* v = "GraphicsOptions";
  o->cockpitReflection = ini.GetInt(v, "CockpitReflection", 0);
  o->cockpitMirrors = ini.GetInt(v, "CockpitMirrors", 0);
  o->effectsDetail = ini.GetInt(v, "EffectsDetail", 0);
  o->shadow = ini.GetInt(v, "Shadow", 0);
  o->objectDetail = ini.GetInt(v, "ObjectDetail", 0);
  o->displayDepth = ini.GetInt(v, "DisplayDepth", 0);
  o->forceAIPilot = ini.GetBool("MiscOptions", "ForceAIPilot", 0);
  // Reflections need the depth of a 24-bit display.
  if (o->displayDepth < 24) o->cockpitReflection = 0;
}

// Writes the corners' texture coordinates and the indices once, so that later only positions,
// colours and counts need to change. Quad k uses vertices from 4k and indices from 6k: for k = 1
// the indices are 4, 5, 6, 4, 6, 7.
void acftFillLightBatchPattern(MeshData* data, int maxVertices, int maxIndices) {
  if (!data || !data->vertices || !data->indices || maxVertices <= 4) return;
  auto* v = static_cast<ColorVertex*>(data->vertices);
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int k = 0; 6 * (k + 1) < maxIndices && 4 * (k + 1) < maxVertices; ++k) {
    for (int c = 0; c < 4; ++c) {
      v[4 * k + c].uv[0] = uv[c][0];
      v[4 * k + c].uv[1] = uv[c][1];
    }
    const uint16_t base = static_cast<uint16_t>(4 * k);
    const uint16_t quad[6] = {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2),
                              uint16_t(base + 3)};
    std::memcpy(&data->indices[6 * k], quad, sizeof quad);
  }
}

void JetbodyFactory::Initialize() {
  g_JetbodyClassObject = this;
  // Must be set before components are built, so that their systems are made by the aircraft's own
  // function.
  SystemClass::s_Factory = acftCreateSystem;
  // InitObjectDLL built the list already; a list freed by Terminate is built again.
  if (!g_JetbodyTypeList.IsBuilt()) g_JetbodyTypeList.Build();
}

void JetbodyFactory::Terminate() {
  g_JetbodyTypeList.FreeAll();
  g_JetbodyClassObject = nullptr;
}

// The order matters: clearing comes first, as it would wipe anything fetched earlier, and
// objWorldBeginSession comes before the steps that use g_ObjWorld. A previous session must have
// been ended, or its mesh, light and interfaces would be lost without release.
void JetbodyFactory::BeginSession() {
  JetbodyFlightState& j = g_Jetbody;
  j = {};
  objWorldBeginSession();
  shellGetInterface("FLT", &j.flt);
  shellGetInterface("TXT", &j.txt);
  shellGetInterface("FFB", &j.ffb);
  g_JetbodyTypeList.BeginSession();
  createLightBatch();
  if (g_ObjWorld.gfx) j.spotLight = g_ObjWorld.gfx->gfxCreateLight(2);
  if (j.txt && g_ListSettings.textFile[0]) j.txt->txtLoadTextFile(g_ListSettings.textFile);
  lookUpIds();
  g_ForceFeedback.CreateEffects();
  readOptions(&j.options);
  OBJInterface* obj = g_ObjWorld.obj;
  if (obj) {
    j.allSides = obj->objGetNamedValue("FRIENDLY") | obj->objGetNamedValue("ENEMY") | obj->objGetNamedValue("NEUTRAL");
    j.missileClass = obj->objGetClassID("Rocketunit");
    j.missileGroup = obj->objGetGroupID("MissileGroup");
    j.decoyClass = obj->objGetClassID("Decoyunit");
    j.decoyGroup = obj->objGetGroupID("CounterMeasureGroup");
  } else {
    // Marks the classes and groups as unknown with -1, since the cleared value 0 could pass for an
    // id. allSides stays 0, so it matches no side.
    j.missileClass = j.missileGroup = j.decoyClass = j.decoyGroup = -1;
  }
  acftWeaponsBeginSession();
  g_FlightTrace.BeginFlight();
  j.inFlight = 1;
}

// The mesh, light and text file are released while their interfaces are still held;
// objWorldEndSession comes after them for that reason. The pointers are cleared even when there is
// no graphics interface, so none is left dangling.
void JetbodyFactory::EndSession() {
  JetbodyFlightState& j = g_Jetbody;
  g_FlightTrace.EndFlight();
  acftWeaponsEndSession();
  GFXInterface* gfx = g_ObjWorld.gfx;
  if (j.txt && g_ListSettings.textFile[0]) j.txt->txtUnloadTextFile(g_ListSettings.textFile);
  if (gfx && j.lightBatch) gfx->gfxReleaseMesh(&j.lightBatch);
  j.lightBatch = nullptr;
  j.batchData = nullptr;
  if (gfx && j.spotLight) gfx->gfxReleaseLight(&j.spotLight);
  j.spotLight = nullptr;
  acftEndFlightAvionics(&g_JetbodyTypeList);
  if (j.ffb) shellReleaseInterface("FFB", &j.ffb);
  if (j.txt) shellReleaseInterface("TXT", &j.txt);
  if (j.flt) shellReleaseInterface("FLT", &j.flt);
  objWorldEndSession();
  j.inFlight = 0;
}

void** JetbodyFactory::GetTypeList(void** out) {
  // A void pointer carries no type, so the cast fixes which class's address the caller receives
  // and has to cast back to.
  if (out) *out = static_cast<JetbodyTypeListClass*>(&g_JetbodyTypeList);
  return out;
}

BaseObjectClass* JetbodyFactory::CreateObject(const void* record) {
  if (!record) {
    shellPrintf("Jetbody: no creation record; no aircraft is made");
    return nullptr;
  }
  AircraftCreationRecord copy;
  // The copy gives the record proper alignment and lets the type lookup change its index while the
  // caller's record stays untouched.
  std::memcpy(&copy, record, sizeof copy);
  // The name is used as a C string from here on, both in the lookup and in the message, so a
  // terminator must lie within the array.
  if (!std::memchr(copy.typeName, '\0', sizeof copy.typeName)) {
    shellPrintf("Jetbody: the creation record's type name is not terminated within its %d bytes; no aircraft is made",
                int(sizeof copy.typeName));
    return nullptr;
  }
  // The type is bound on demand; the record keeps its own index, resolved again here.
  g_JetbodyTypeList.LoadForObject(&copy);
  AircraftTypeInfo* type = nullptr;
  if (!g_JetbodyTypeList.GetType(copy.typeIndex, &type) || !type) {
    shellPrintf("Jetbody: no aircraft type %s (index %d); no aircraft is made", copy.typeName, copy.typeIndex);
    return nullptr;
  }
  // Made here, set up by Initialize once the object manager has given it its id.
  return new (std::nothrow) JetbodyClass(copy.typeIndex);
}

int JetbodyFactory::DeleteObject(BaseObjectClass** object) {
  // Drops one reference instead of deleting, and clears the caller's pointer either way. A null
  // argument or an empty pointer answers 0.
  int result = object && *object ? (*object)->Release() : 0;
  if (object) *object = nullptr;
  return result;
}

void JetbodyFactory::BeginFrame() {
  JetbodyFlightState& j = g_Jetbody;
  objWorldBeginFrame();
  j.camera = g_ObjWorld.camera;
  if (j.camera) {
    j.camera->GetOrientation(&j.cameraOrientation);
    j.camera->GetPosition(&j.cameraPosition);
  }
  if (ENVInterface* env = g_ObjWorld.env) {
    j.contrailAltitude = env->envGetContrailAltitude();
    j.lightLevel = env->envGetLightLevel();
  }
  // Full light halves the value and darkness leaves it at 1: a level of 0.5 gives 0.75. Without an
  // environment the last level stays in use.
  j.lightDimming = 1.0f - j.lightLevel * 0.5f;
  // Only the counts go back to zero; the index pattern and texture coordinates written at session
  // start remain for the new frame.
  if (MeshData* d = j.batchData) d->vertexCount = d->indexCount = d->primitiveCount = 0;
}

void JetbodyFactory::EndFrame() {
  JetbodyFlightState& j = g_Jetbody;
  if (!j.lightBatch || !j.batchData || j.batchData->primitiveCount <= 0) return;
  // The bounds are refreshed before the mesh joins the scene, because its vertices may have moved
  // since the last frame.
  j.lightBatch->UpdateBounds();
  j.lightBatch->AddToScene();
}
