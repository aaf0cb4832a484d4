/*
 * Picks armour sides and starts the shared explosion, detach and fire effects with their sounds.
 * Read takes the names from the ini section, ResolveIds turns them into ids, and until then the
 * start methods find -1 and start nothing. Positions and velocities go through the module's one
 * shared particle record, so it has to be filled again before an effect is created from it.
 */
#include "DamageEffects.h"


#include "BoundingSphereClass.h"
#include "IniFile.h"
#include "IniValues.h"
#include "IntConversions.h"
#include "ObjectStateBlock.h"
#include "ObjectWorld.h"
#include "RigidBodyClass.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/pts.h"
#include "interfaces/snd.h"
#include "interfaces/wld.h"

DamageEffectsClass g_DamageEffects;

// The squared z is weighed against the whole horizontal part, not against x and y singly: (3, 3,
// 4) gives 16 < 18 and counts as horizontal, though z is the largest. Equal x and y go to front or
// rear, so that example is ARMOR_FRONT. A zero vector ends as ARMOR_BOTTOM.
int dmgArmorSideOfDirection(const VectorClass* d) {
  float horizontal = d->x * d->x + d->y * d->y;
  if (d->z * d->z < horizontal) {
    if (d->x * d->x > d->y * d->y) return d->x > 0.0f ? ARMOR_RIGHT : ARMOR_LEFT;
    return d->y > 0.0f ? ARMOR_FRONT : ARMOR_REAR;
  }
  return d->z > 0.0f ? ARMOR_TOP : ARMOR_BOTTOM;
}

namespace {

// The world point of a body point of the owner into the module's shared particle record.
ParticleEffectParams* placeParticle(ObjectStateBlock* owner, const VectorClass& bodyPoint, float size) {
  PositionClass at;
  owner->body->BodyToWorldPoint(at, bodyPoint);
  ParticleEffectParams* p = &g_ObjWorld.particle;
  p->position[0] = at.x;
  p->position[1] = at.y;
  p->position[2] = at.z;
  p->size = size;
  return p;
}

// An explosion goes with its object through the air; one at or in the ground stays there. The
// shared record may still hold another effect's velocity, such as the crash's own impact.
void setBlastVelocity(ObjectStateBlock* owner, ParticleEffectParams* p) {
  VectorClass v = owner->body->velocity;
  // Needs the position already in the record, so placeParticle must run first. Less than one
  // sphere radius above the ground, the blast gets no velocity; without a world manager it keeps
  // the owner's.
  if (g_ObjWorld.wld) {
    const double ground = g_ObjWorld.wld->wldGetGroundHeight(p->position[0], p->position[1]);
    if (p->position[2] - ground < owner->sphere->radius) v = {0.0f, 0.0f, 0.0f};
  }
  p->velocity[0] = v.x, p->velocity[1] = v.y, p->velocity[2] = v.z;
}

void startAt(ObjectStateBlock* owner, float size, int effectId, int soundId) {
  if (!owner || !owner->body || !owner->sphere) return;
  ParticleEffectParams* p = placeParticle(owner, owner->sphere->centre, size);
  setBlastVelocity(owner, p);
  // The size test holds back the particle effect alone; the sound depends on its own id. The
  // handles are local and dropped, so nothing here can move or stop the effect later.
  if (g_ObjWorld.pts && effectId >= 0 && size > 0.0f) {
    int handle = -1;
    g_ObjWorld.pts->ptsCreateEffect(&handle, effectId, p, 0.0f);
  }
  if (g_ObjWorld.snd && soundId >= 0) {
    int channel = -1;
    g_ObjWorld.snd->sndPlaySound3D(&channel, soundId, p->position, 0);
  }
}


}  // namespace

void DamageEffectsClass::Read(IniFileClass& ini) {
  FreeNames();
  const char* s = "GameObjectEffect";
  fireEffect = iniGetStringDup(&ini, s, "ObjectFireEffect", 0);
  fireSound = iniGetStringDup(&ini, s, "ObjectFireSound", 0);
  explosionEffect = iniGetStringDup(&ini, s, "ObjectExplosionEffect", 0);
  explosionSound = iniGetStringDup(&ini, s, "ObjectExplosionSound", 0);
  detachEffect = iniGetStringDup(&ini, s, "ComponentDetachEffect", 0);
  detachSound = iniGetStringDup(&ini, s, "ComponentDetachSound", 0);
  componentShrapnelCount = ini.GetInt(s, "ComponentShrapnelCount", 0);
  damageShrapnelFactor = ini.GetFloat(s, "DamageShrapnelFactor", 0.0f);
  maxDamageShrapnelCount = ini.GetInt(s, "MaxDamageShrapnelCount", 0);
}

void DamageEffectsClass::FreeNames() {
  for (char** name : {&fireEffect, &fireSound, &explosionEffect, &explosionSound, &detachEffect, &detachSound})
    strFree(name);
}

void DamageEffectsClass::ResolveIds() {
  fireEffectId = objEffectId(fireEffect);
  explosionEffectId = objEffectId(explosionEffect);
  detachEffectId = objEffectId(detachEffect);
  fireSoundId = objSoundId(fireSound);
  explosionSoundId = objSoundId(explosionSound);
  detachSoundId = objSoundId(detachSound);
}

void DamageEffectsClass::StartExplosion(ObjectStateBlock* owner, float size) {
  startAt(owner, size, explosionEffectId, explosionSoundId);
}

void DamageEffectsClass::StartDetachEffect(ObjectStateBlock* owner, float size) {
  startAt(owner, size, detachEffectId, detachSoundId);
}

void DamageEffectsClass::UpdateFire(int* fireHandle, ObjectStateBlock* owner, float size) {
  if (!owner || !owner->body || !owner->sphere || !g_ObjWorld.pts || fireEffectId < 0) return;
  // Zero x keeps the fire on the body's centre line even when the extents are lopsided. The caller
  // keeps the handle between calls, which lets a later call move the same fire.
  VectorClass point(0.0f, owner->sphere->centre.y, owner->sphere->centre.z);
  g_ObjWorld.pts->ptsCreateEffect(fireHandle, fireEffectId, placeParticle(owner, point, size), 0.0f);
}

int DamageEffectsClass::GetShrapnelCount(float damage) const {
  // A product beyond the integer range converts to the lowest integer and throws nothing.
  int32_t n = objTruncToInt(damage * damageShrapnelFactor);
  // The count is the truncated product plus one, capped: damage 50 with factor 0.25 gives 12.5,
  // then 12, then 13 pieces, or 10 with a maximum of 10. Zero damage still gives one piece unless
  // the maximum is 0.
  if (n < 0) return 0;
  return n + 1 < maxDamageShrapnelCount ? n + 1 : maxDamageShrapnelCount;
}

int DamageEffectsClass::GetComponentShrapnelCount() const {
  if (!g_Shell.rnd) return 0;
  return objTruncToInt(g_Shell.rnd->rndGetFloat(static_cast<float>(componentShrapnelCount)));
}
