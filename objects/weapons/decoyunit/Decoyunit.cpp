/*
 * Loads the flare and chaff settings when a session begins, then flies each countermeasure from
 * its creation record until its life runs out or it leaves the world. The settings live in the
 * factory and are shared: DoInitialize points a countermeasure at one row, and Update and the
 * signature part read through that pointer. BeginSession must therefore have filled the table
 * before a record is applied. GetInterface is the one switch through which the motion, combat and
 * signature parts are reached.
 */
#include "Decoyunit.h"

#include "IniFile.h"
#include "ObjectWorld.h"
#include "interfaces/pts.h"
#include "interfaces/weapons.h"

DecoyunitFactory g_DecoyunitFactory;

void DecoyunitFactory::BeginSession() {
  WeaponFactoryBase::BeginSession();
  char path[KESH_MAX_PATH];
  wpnModuleFile("Decoyunit.ini", path, sizeof path);
  IniFileClass ini(path, 0, 0, 0);
  // The order is fixed, because DoInitialize uses the record's kind as the index into data.
  const char* const sections[2] = {"FlareData", "ChaffData"};
  for (int i = 0; i < 2; ++i) {
    const char* s = sections[i];
    DecoyDataClass& d = data[i];
    char name[64];
    ini.GetString(s, "EffectName", "", name, sizeof name, 0);
    // An empty name becomes -1, which Update takes as no effect.
    d.effectId = name[0] ? objEffectId(name) : -1;
    d.maxVisibleDistance = ini.GetFloat(s, "MaxVisibleDistance", 0.0f);
    d.heatSignature = ini.GetFloat(s, "HeatSignature", 0.0f);
    d.radarCrossSection = ini.GetFloat(s, "RadarCrossSection", 0.0f);
    d.dragFactor = ini.GetFloat(s, "DragFactor", 0.0f);
    d.lifeTime = ini.GetFloat(s, "LifeTime", 0.0f);
    d.velocityDeviation = ini.GetFloat(s, "VelocityDeviation", 0.0f);
  }
}

BaseObjectClass* DecoyunitFactory::CreateObject(const void*) { return new CountermeasureClass; }

int CountermeasureClass::GetInterface(int kind, void** out) {
  if (!out) return 0;
  switch (kind) {
    case OBJECT_KIND_OBJECT:
    case OBJECT_KIND_BASE: *out = static_cast<BaseObjectClass*>(this); break;
    case OBJECT_KIND_FACTORY: *out = g_WeaponClassObject; break;
    case OBJECT_KIND_MOTION: *out = static_cast<ObjectMotionClass*>(&m_Motion); break;
    case OBJECT_KIND_COMBAT: *out = static_cast<ObjectCombatClass*>(&m_Combat); break;
    case OBJECT_KIND_SIGNATURE: *out = static_cast<ObjectSignatureClass*>(&m_Signature); break;
    default: *out = nullptr; break;
  }
  // An unknown kind has nulled *out, so the result is 0.
  return *out != nullptr;
}

void CountermeasureClass::DoInitialize(const void* record) {
  // Cleared first, so a null record or unknown kind leaves an object that Update ignores.
  m_Active = 0;
  const auto* r = static_cast<const DecoyCreationRecord*>(record);
  if (!r || (r->kind != DECOY_FLARE && r->kind != DECOY_CHAFF)) return;
  data = &g_DecoyunitFactory.data[r->kind];
  body.Reset();
  body.constantForce = g_ObjWorld.gravityVector;
  body.position = {r->position[0], r->position[1], r->position[2]};
  body.velocity = {r->velocity[0], r->velocity[1], r->velocity[2]};
  handle = -1;
  life = data->lifeTime;
  m_Active = 1;
}

void CountermeasureClass::Update(float dt) {
  if (!(dt > 0.0f) || !m_Active) return;
  life -= dt;
  if (life >= 0.0f) {
    // Drag slows only x and y; with dt 0.02 and dragFactor 0.5 each keeps 0.99 of its speed.
    float keep = 1.0f - dt * data->dragFactor;
    body.velocity.x *= keep;
    body.velocity.y *= keep;
    body.Step(dt);
    if (wpnInsideWorld(body.position)) {
      if (data->effectId != -1 && g_ObjWorld.pts) {
        ParticleEffectParams p = wpnEffectAt(body.position);
        // Runs from 0 towards 1: with lifeTime 4 and life 1 the age is 0.75.
        float age = data->lifeTime > 0.0f ? 1.0f - life / data->lifeTime : 1.0f;
        g_ObjWorld.pts->ptsCreateEffect(&handle, data->effectId, &p, age);
      }
      return;
    }
  }
  m_Active = 0;
}
