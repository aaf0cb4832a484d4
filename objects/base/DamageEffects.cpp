#include "DamageEffects.h"

#include "BoundingSphereClass.h"
#include "ObjectStateBlock.h"
#include "ObjectWorld.h"
#include "RigidBodyClass.h"
#include "interfaces/pts.h"
#include "interfaces/snd.h"

DamageEffectsClass g_DamageEffects;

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

void startAt(ObjectStateBlock* owner, float size, int effectId, int soundId) {
  if (!owner || !owner->body || !owner->sphere) return;
  ParticleEffectParams* p = placeParticle(owner, owner->sphere->centre, size);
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

void DamageEffectsClass::StartExplosion(ObjectStateBlock* owner, float size) {
  startAt(owner, size, explosionEffectId, explosionSoundId);
}

void DamageEffectsClass::StartDetachEffect(ObjectStateBlock* owner, float size) {
  startAt(owner, size, detachEffectId, detachSoundId);
}

void DamageEffectsClass::UpdateFire(int* fireHandle, ObjectStateBlock* owner, float size) {
  if (!owner || !owner->body || !owner->sphere || !g_ObjWorld.pts || fireEffectId < 0) return;
  VectorClass point(0.0f, owner->sphere->centre.y, owner->sphere->centre.z);
  g_ObjWorld.pts->ptsCreateEffect(fireHandle, fireEffectId, placeParticle(owner, point, size), 0.0f);
}
