/*
 * Turns ini sections into the damage records of components and systems, throws debris with
 * randomised velocity and spin, and runs the fire checks of an object. Structure points are box
 * volume times a module-wide factor, so the module data has to be read before component and system
 * sections. Names are read first and turned into effect, sound, class and model node ids in a
 * later resolve step; until then the node ids are -1. Debris goes out through one reused record
 * per debris set, which each spawn fills and hands to the object interface. Fire is a small state
 * machine driven by hits and by a timer, and its outcome lands in the owner's status bits.
 */
#include "DamageData.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "BoundingBoxClass.h"
#include "DamageEffects.h"
#include "IniFile.h"
#include "IniValues.h"
#include "ObjectStateBlock.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "PercentChance.h"
#include "RigidBodyClass.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/gfx.h"
#include "interfaces/obj.h"
#include "interfaces/pts.h"
#include "interfaces/snd.h"

// The position of a name is the index of that side in the six-element armour arrays, and the name
// itself becomes part of the ini key, so order and spelling both matter.
const char* const kArmorSideNames[6] = {"FRONT", "RIGHT", "LEFT", "REAR", "TOP", "BOTTOM"};
// The position of a word is the value stored in the data. Entry 0 is also the result for a missing
// or unknown word, so it has to stay the neutral one.
const char* const kDamageStateNames[6] = {"NONE", "LIGHT", "HEAVY", "DISABLED", "DESTROYED", "REMOVED"};
const char* const kRarityNames[5] = {"NOT_AVAILABLE", "VERY_RARE", "RARE", "COMMON", "VERY_COMMON"};
const char* const kAxisNames[3] = {"X-Axis", "Y-Axis", "Z-Axis"};

// Until the ini is read the volume factor is 0, which gives every box zero structure points.
GameObjectDataClass g_GameObjectData = {0, 0.0f, 0.0f, {4.0f, 0, 0, 0, 0, 0, 0}};
DebrisDataClass g_ComponentDebris;
DebrisDataClass g_SystemDebris;
DebrisDataClass g_ShrapnelDebris;

namespace {

struct Material {
  const char* name;
  float factor;
};
// Multiplied by the square of the thickness to give an armour value: steel of thickness 2 gives 2
// * 2 * 64 = 256.
const Material kMaterials[] = {{"ALUMINUM", 16.0f}, {"STEEL", 64.0f}, {"TITANIUM", 50.0f},
                               {"GLASS", 4.0f},     {"FIBERGLASS", 3.0f}, {"WOOD", 2.0f}};

// A null, empty or unknown word gives 0, the same as the first table entry, so a caller can't tell
// a misspelling from that entry.
int wordIndex(const char* word, const char* const* table, int count) {
  if (!word || !*word) return 0;
  for (int i = 0; i < count; ++i)
    if (strEqual(word, table[i], 0)) return i;
  return 0;
}

int readWord(IniFileClass& ini, const char* section, const char* key, const char* const* table, int count) {
  char text[INI_VALUE_SIZE];
  ini.GetString(section, key, "", text, sizeof text);
  return wordIndex(text, table, count);
}

float minf(float a, float b) { return a < b ? a : b; }
float maxf(float a, float b) { return a > b ? a : b; }

// Box, centre and radius of two corners given in either order, relative to origin.
void setBox(const VectorClass& a, const VectorClass& b, const VectorClass* origin, VectorClass* boxMax,
            VectorClass* boxMin, VectorClass* centre, float* radius) {
  *boxMax = {maxf(a.x, b.x), maxf(a.y, b.y), maxf(a.z, b.z)};
  *boxMin = {minf(a.x, b.x), minf(a.y, b.y), minf(a.z, b.z)};
  *centre = (*boxMax + *boxMin) * 0.5f;
  // The centre is taken before the shift, so all three points move together. With x corners 4 and
  // 10 and an origin of 2, the maximum becomes 8, the minimum 2 and the centre 5. The radius comes
  // from a difference and doesn't depend on the origin.
  if (origin) {
    *boxMax = *boxMax - *origin;
    *boxMin = *boxMin - *origin;
    *centre = *centre - *origin;
  }
  *radius = 0.5f * (*boxMax - *boxMin).Length();
}

float volumePoints(const VectorClass& boxMax, const VectorClass& boxMin, float structuralFactor) {
  VectorClass e = boxMax - boxMin;
  return e.x * e.y * e.z * structuralFactor * g_GameObjectData.volumeStructurePoint;
}


// A null part gives the angles of the identity matrix.
void anglesOfPart(ModelClass* part, float out[3]) {
  MatrixClass m = MatrixClass::Identity();
  if (part) part->GetOrientation(&m);
  VectorClass a{};
  fvecSetAnglesFromMatrix(&a, &m);
  out[0] = a.x;
  out[1] = a.y;
  out[2] = a.z;
}

void storeVector(float out[3], const VectorClass& v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

}  // namespace

// A missing or unknown material counts as 16, the same as aluminum.
float dmgMaterialFactor(const char* word) {
  if (word && *word)
    for (const Material& m : kMaterials)
      if (strEqual(word, m.name, 0)) return m.factor;
  return 16.0f;
}

// ---- module-wide data --------------------------------------------------------------------------

void dmgReadGameObjectData(IniFileClass& ini) {
  GameObjectDataClass& d = g_GameObjectData;
  // The volume factor read here goes into the structure points when a section is read, not when
  // damage is done. Changing it later leaves records already read as they were.
  d.minSystemHitChance = ini.GetInt("GameObjectData", "MinSystemHitChance", 0);
  d.volumeStructurePoint = ini.GetFloat("GameObjectData", "VolumeStructurePoint", 0.0f);
  d.elasticity = ini.GetFloat("GameObjectData", "Elasticity", 0.0f);
  ObjectFireData& f = d.fire;
  f.fireCheckTime = ini.GetFloat("ObjectFire", "FireCheckTime", 4.0f);
  f.apRoundFireChance = ini.GetInt("ObjectFire", "APRoundFireChance", 0);
  f.heRoundFireChance = ini.GetInt("ObjectFire", "HERoundFireChance", 0);
  f.heRoundExplosionChance = ini.GetInt("ObjectFire", "HERoundExplosionChance", 0);
  f.explosionChance = ini.GetInt("ObjectFire", "ExplosionChance", 0);
  f.suppressionChance = ini.GetInt("ObjectFire", "SuppressionChance", 0);
  f.progressionChance = ini.GetInt("ObjectFire", "ProgressionChance", 0);
  g_ComponentDebris.Read(ini, "ComponentDebris");
  g_SystemDebris.Read(ini, "SystemDebris");
  g_ShrapnelDebris.Read(ini, "ShrapnelDebris");
  g_DamageEffects.Read(ini);
}

void dmgFreeGameObjectData() {
  g_ComponentDebris.FreeNames();
  g_SystemDebris.FreeNames();
  g_ShrapnelDebris.FreeNames();
  g_DamageEffects.FreeNames();
}

void dmgResolveDamageEffects() { g_DamageEffects.ResolveIds(); }

// ---- debris ----------------------------------------------------------------------------------

void DebrisDataClass::Read(IniFileClass& ini, const char* s) {
  // Releases the names of an earlier read, which would leak when the pointers are overwritten
  // below.
  FreeNames();
  smokeEffect = iniGetStringDup(&ini, s, "SmokeEffect", 0);
  fireEffect = iniGetStringDup(&ini, s, "FireEffect", 0);
  objectHitEffect = iniGetStringDup(&ini, s, "ObjectHitEffect", 0);
  groundHitEffect = iniGetStringDup(&ini, s, "GroundHitEffect", 0);
  objectHitSound = iniGetStringDup(&ini, s, "ObjectHitSound", 0);
  groundHitSound = iniGetStringDup(&ini, s, "GroundHitSound", 0);
  velocity = ini.GetFloat(s, "Velocity", 0.0f);
  velocityDeviation = ini.GetFloat(s, "VelocityDeviation", 0.0f);
  angleRateFactor = ini.GetFloat(s, "AngleRateFactor", 0.0f);
  record.dragFactor = ini.GetFloat(s, "DragFactor", 0.0f);
  record.lifeTime = ini.GetFloat(s, "LifeTime", 0.0f);
  record.shrapnelChance = ini.GetInt(s, "ShrapnelChance", 0);
  record.shrapnelCount = ini.GetInt(s, "ShrapnelCount", 0);
}

// Needs the names from Read. Without the object interface the class and group stay at -1.
void DebrisDataClass::ResolveIds() {
  classId = g_ObjWorld.obj ? g_ObjWorld.obj->objGetClassID("Fragmentunit") : -1;
  groupId = g_ObjWorld.obj ? g_ObjWorld.obj->objGetGroupID("DebrisGroup") : -1;
  // Gives the no-trail choice a slot of its own, so a trail number can index the array directly.
  trailIds[DEBRIS_TRAIL_NONE] = -1;
  trailIds[DEBRIS_TRAIL_SMOKE] = objEffectId(smokeEffect);
  trailIds[DEBRIS_TRAIL_FIRE] = objEffectId(fireEffect);
  record.objectHitEffectId = objEffectId(objectHitEffect);
  record.groundHitEffectId = objEffectId(groundHitEffect);
  record.objectHitSoundId = objSoundId(objectHitSound);
  record.groundHitSoundId = objSoundId(groundHitSound);
}

void DebrisDataClass::FreeNames() {
  for (char** name : {&smokeEffect, &fireEffect, &objectHitEffect, &groundHitEffect, &objectHitSound, &groundHitSound})
    strFree(name);
}

// Shifts each axis on its own by a share of a. With a 10 and f 0.2, a draw of 1.5 adds (1.5 - 1) *
// 10 * 0.2 = 1. A fraction of 0 or less, or above 1, leaves the vector unchanged rather than being
// clamped.
VectorClass* fvecAddRandomDeviation(VectorClass* v, float a, float f) {
  if (f > 0.0f && f <= 1.0f) {
    v->x += (objRandomFloat(2.0f) - 1.0f) * a * f;
    v->y += (objRandomFloat(2.0f) - 1.0f) * a * f;
    v->z += (objRandomFloat(2.0f) - 1.0f) * a * f;
  }
  return v;
}

// Adds to the rates already in the record, so a caller must first set them to zero or to the spin
// of the parent body.
void DebrisDataClass::RandomizeSpin() {
  const float pi = static_cast<float>(OBJ_PI);
  for (float& rate : record.angularRates) rate += (pi - objRandomFloat(2.0f * pi)) * angleRateFactor;
}

// Creates the object from the shared record. When that fails nothing has taken over the model
// instance, so it is released here and the caller must not use the part afterwards.
int DebrisDataClass::Create(ModelClass* part) {
  int id = g_ObjWorld.obj ? g_ObjWorld.obj->objCreateObject(classId, groupId, &record) : -1;
  if (id == -1 && part && g_ObjWorld.gfx) g_ObjWorld.gfx->gfxReleaseModelInstance(&part);
  return id;
}

// For a part that already has a place in the world: position and angles come from the model and
// the base velocity from launch. A null part starts at the world origin.
void DebrisDataClass::SpawnFromModel(ModelClass* part, const VectorClass* launch) {
  record.part = part;
  PositionClass at{0.0, 0.0, 0.0};
  if (part) part->GetWorldPosition(&at);
  record.position[0] = at.x;
  record.position[1] = at.y;
  record.position[2] = at.z;
  anglesOfPart(part, record.angles);
  VectorClass v = *launch;
  fvecAddRandomDeviation(&v, velocity, velocityDeviation);
  storeVector(record.velocity, v);
  // Clears the rates left by the previous spawn, since the spin is added on top.
  record.angularRates[0] = record.angularRates[1] = record.angularRates[2] = 0.0f;
  RandomizeSpin();
  record.trailEffectId = -1;
  record.sourceObjectId = -1;
  Create(part);
}

// Throws the part outward from the body's position through bodyPoint, on top of the body's own
// motion. The offset is rotated into world axes first, because position and velocity in the record
// are world values.
void DebrisDataClass::SpawnFromObject(ModelClass* part, ObjectStateBlock* owner, const VectorClass* bodyPoint,
                                      int trail) {
  const RigidBodyClass& body = *owner->body;
  VectorClass w{};
  body.BodyToWorldVector(w, *bodyPoint);
  record.part = part;
  record.position[0] = body.position.x + w.x;
  record.position[1] = body.position.y + w.y;
  record.position[2] = body.position.z + w.z;
  VectorClass out = w;
  out.Normalize();
  out = out * velocity;
  fvecAddRandomDeviation(&out, velocity, velocityDeviation);
  // The owner's speed is added after the deviation, so the scatter depends on the debris speed
  // alone. On the ground, a resulting z speed of -10 becomes 4.
  VectorClass v = body.velocity + out;
  // Pieces thrown into the ground bounce up.
  if ((owner->status & STATUS_ON_GROUND) && v.z < 0.0f) v.z *= -0.4f;
  storeVector(record.velocity, v);
  anglesOfPart(part, record.angles);
  record.angularRates[0] = body.angularVelocity.x;
  // The record takes the body's z rate second and its y rate third, unlike the x, y, z order of
  // position and velocity.
  record.angularRates[1] = body.angularVelocity.z;
  record.angularRates[2] = body.angularVelocity.y;
  RandomizeSpin();
  // The range test guards the index into trailIds.
  if (trail >= DEBRIS_TRAIL_NONE && trail <= DEBRIS_TRAIL_FIRE) record.trailEffectId = trailIds[trail];
  record.sourceObjectId = owner->object ? owner->object->GetID() : -1;
  Create(part);
}

// Works out once what a burst of pieces shares; each Spawn call then adds its own scatter. Another
// spawn function called in between overwrites the position in the record.
void DebrisDataClass::PrepareFromObject(ObjectStateBlock* owner, const VectorClass* bodyPoint) {
  const RigidBodyClass& body = *owner->body;
  VectorClass w{};
  body.BodyToWorldVector(w, *bodyPoint);
  record.position[0] = body.position.x + w.x;
  record.position[1] = body.position.y + w.y;
  record.position[2] = body.position.z + w.z;
  // Reduced to a direction only now, because the position above needs the full offset.
  w.Normalize();
  launchVelocity = w * velocity;
  ownerVelocity = body.velocity;
  // On the ground the owner's downward speed is turned upward at full size, so -6 becomes 6,
  // before the launch velocity is added.
  if (owner->status & STATUS_ON_GROUND) ownerVelocity.z = std::fabs(ownerVelocity.z);
  record.part = nullptr;
  record.trailEffectId = -1;
  record.sourceObjectId = -1;
}

// Needs PrepareFromObject first. The deviation goes onto a copy, so scatter doesn't build up from
// piece to piece. The pieces have no model, so a failed creation leaves nothing to release.
int DebrisDataClass::Spawn() {
  VectorClass v = launchVelocity;
  fvecAddRandomDeviation(&v, velocity, velocityDeviation);
  storeVector(record.velocity, ownerVelocity + v);
  const float pi = static_cast<float>(OBJ_PI);
  // Assigned rather than added, and without angleRateFactor, unlike RandomizeSpin.
  for (float& rate : record.angularRates) rate = pi - objRandomFloat(2.0f * pi);
  return g_ObjWorld.obj ? g_ObjWorld.obj->objCreateObject(classId, groupId, &record) : -1;
}

// ---- node lists ------------------------------------------------------------------------------

void DamageNodeListClass::Read(IniFileClass& ini, const char* section, const char* pattern) {
  // Also sets count to 0, which the filling loop relies on.
  Free();
  int n = ini.CountKeys(section, pattern);
  if (n <= 0) return;
  entries = new DamageNodeEntry[n];
  // Keys are numbered from 1, so the first for DetachNode is DetachNode[001].
  for (int i = 1; i <= n; ++i) {
    char key[64], text[INI_VALUE_SIZE];
    std::snprintf(key, sizeof key, pattern, i);
    ini.GetString(section, key, "", text, sizeof text);
    // Empty values are skipped without a gap: three keys with the second one empty give a count of
    // 2 in an array of 3.
    if (!text[0]) continue;
    entries[count++] = {strDuplicate(text), -1};
  }
}

// Frees the names before the array that holds their pointers, and leaves the list empty and ready
// for another Read.
void DamageNodeListClass::Free() {
  for (int i = 0; i < count; ++i) strFree(&entries[i].name);
  delete[] entries;
  entries = nullptr;
  count = 0;
}

// Without a model or the graphics interface the ids keep their previous values, -1 after a fresh
// Read.
void DamageNodeListClass::Resolve(int model) {
  if (model == -1 || !g_ObjWorld.gfx) return;
  for (int i = 0; i < count; ++i) entries[i].nodeId = g_ObjWorld.gfx->gfxFindModelNode(model, entries[i].name);
}

// ---- components and systems ------------------------------------------------------------------

ComponentDataClass::ComponentDataClass()
    : index(-1),
      parentName{},
      nodeName{},
      parentIndex(-1),
      nodeId(-1),
      centre{0.0f, 0.0f, 0.0f},
      orientation(MatrixClass::Identity()),
      mass(0.0f),
      effectSize(1.0f),
      detachWhenDestroyed(0),
      dummyComponent(0),
      boxMax{0.0f, 0.0f, 0.0f},
      boxMin{0.0f, 0.0f, 0.0f},
      radius(0.0f),
      structuralFactor(1.0f),
      structurePoints(0.0f),
      armor{},
      damageRating(0),
      fireDamageChance(40),
      inverseBurnTime(1.0f / 15.0f) {}

// A system has no box and no structure points until its extents come from the ini or from a model
// node.
SystemDataClass::SystemDataClass()
    : id(-1),
      type(0),
      damageFlags(0),
      armored(0),
      centre{0.0f, 0.0f, 0.0f},
      boxMax{0.0f, 0.0f, 0.0f},
      boxMin{0.0f, 0.0f, 0.0f},
      radius(0.0f),
      structuralFactor(1.0f),
      structurePoints(0.0f),
      armor{} {}

SystemDataClass::~SystemDataClass() = default;

void dmgReadComponentData(IniFileClass& ini, const char* s, ComponentDataClass* d, const VectorClass* origin,
                          float defaultArmor) {
  ini.GetString(s, "ParentComponentName", "", d->parentName, sizeof d->parentName);
  ini.GetString(s, "ModelNodeName", "", d->nodeName, sizeof d->nodeName);
  d->structuralFactor = ini.GetFloat(s, "StructuralFactor", 1.0f);
  // The default goes in first, because dmgReadArmor only raises values.
  for (float& a : d->armor) a = defaultArmor;
  if (ini.GetBool(s, "HasArmor", 0)) dmgReadArmor(ini, s, d->armor);
  d->damageRating = static_cast<int16_t>(dmgReadDamageState(ini, s, "DamageRating"));
  int chance = ini.GetInt(s, "FireDamageChance", 40);
  // Clamped before narrowing to 16 bits: 40000 becomes 32767 instead of wrapping to a negative
  // chance.
  d->fireDamageChance = static_cast<int16_t>(chance < -32768 ? -32768 : (chance > 32767 ? 32767 : chance));
  float burn = ini.GetFloat(s, "FireDamageBurnTime", 15.0f);
  // A burn time of 0 burns the component away at once.
  d->inverseBurnTime = burn != 0.0f ? 1.0f / burn : std::numeric_limits<float>::infinity();
  // Reduced to 0 or 1 before the narrowing, so a nonzero value can't lose its set bits.
  d->dummyComponent = static_cast<int16_t>(ini.GetBool(s, "DummyComponent", 0) != 0);
  d->detachWhenDestroyed = static_cast<int16_t>(ini.GetBool(s, "DetachWhenDestroyed", 0) != 0);
  d->effectSize = ini.GetFloat(s, "EffectSize", 1.0f);
  VectorClass a = iniGetVector3(&ini, s, "MaxExtentPosition");
  VectorClass b = iniGetVector3(&ini, s, "MinExtentPosition");
  setBox(a, b, origin, &d->boxMax, &d->boxMin, &d->centre, &d->radius);
  d->detachNodes.Read(ini, s, "DetachNode[%03d]");
  d->removeNodes.Read(ini, s, "RemoveNode[%03d]");
  d->damageNodes.Read(ini, s, "DamageNode[%03d]");
  // Has to follow both the structural factor and the box, which it multiplies.
  d->structurePoints = volumePoints(d->boxMax, d->boxMin, d->structuralFactor);
}

void dmgFreeComponentNodeLists(ComponentDataClass* d) {
  d->detachNodes.Free();
  d->removeNodes.Free();
  d->damageNodes.Free();
}

// Run after the lists are read and again for a different model, since node ids belong to one
// model.
void dmgResolveComponentNodes(ComponentDataClass* d, int model) {
  d->detachNodes.Resolve(model);
  d->removeNodes.Resolve(model);
  d->damageNodes.Resolve(model);
}

// Returns 0 only when extents are wanted and one of the two keys is missing. Armour, structural
// factor and node lists are filled by then, and the box can still come from
// dmgSystemExtentFromModelNode.
int dmgReadSystemDamageData(IniFileClass& ini, const char* s, SystemDataClass* d, const VectorClass* origin,
                            float defaultArmor) {
  for (float& a : d->armor) a = defaultArmor;
  if (ini.GetBool(s, "HasArmor", 0)) {
    d->armored |= 0x1;
    dmgReadArmor(ini, s, d->armor);
  }
  // Inherited armour marks the system as armoured even when its section has none of its own.
  if (defaultArmor > 0.0f) d->armored |= 0x1;
  d->structuralFactor = ini.GetFloat(s, "StructuralFactor", 1.0f);
  d->detachNodes.Read(ini, s, "DetachNode[%03d]");
  d->removeNodes.Read(ini, s, "RemoveNode[%03d]");
  // The wanted flag has to be set in the record before this call; without it the extent keys are
  // ignored.
  if (!(d->damageFlags & SYSTEM_EXTENTS_WANTED)) return 1;
  if (!ini.KeyExists(s, "MaxExtentPosition") || !ini.KeyExists(s, "MinExtentPosition")) return 0;
  VectorClass a = iniGetVector3(&ini, s, "MaxExtentPosition");
  VectorClass b = iniGetVector3(&ini, s, "MinExtentPosition");
  setBox(a, b, origin, &d->boxMax, &d->boxMin, &d->centre, &d->radius);
  d->structurePoints = volumePoints(d->boxMax, d->boxMin, d->structuralFactor);
  // Keeps dmgSystemExtentFromModelNode from replacing the ini box.
  d->damageFlags |= SYSTEM_EXTENTS_SET;
  return 1;
}

void dmgFreeSystemNodeLists(SystemDataClass* d) {
  d->detachNodes.Free();
  d->removeNodes.Free();
}

void dmgResolveSystemNodes(SystemDataClass* d, int model) {
  d->detachNodes.Resolve(model);
  d->removeNodes.Resolve(model);
}

// The fallback for a system without ini extents. A null model leaves the record untouched and the
// set flag clear, so a later call can still fill it.
void dmgSystemExtentFromModelNode(SystemDataClass* d, ModelClass* model, int node, const VectorClass* origin) {
  if (d->damageFlags & SYSTEM_EXTENTS_SET) return;
  if (!model) return;
  BoundingBoxClass box{};
  model->GetNodeBoundingBox(node, &box);
  VectorClass offset{0.0f, 0.0f, 0.0f};
  model->GetNodeOffset(node, &offset);
  d->boxMax = box.maximum;
  d->boxMin = box.minimum;
  // The centre is the node's offset, not the middle of the box as it is for ini extents.
  d->centre = offset;
  if (origin) {
    d->boxMax = d->boxMax - *origin;
    d->boxMin = d->boxMin - *origin;
    d->centre = d->centre - *origin;
  }
  d->radius = 0.5f * (d->boxMax - d->boxMin).Length();
  d->structurePoints = volumePoints(d->boxMax, d->boxMin, d->structuralFactor);
  d->damageFlags |= SYSTEM_EXTENTS_SET;
}

// ---- armour and keywords ---------------------------------------------------------------------

float dmgArmorMaterialFactor(IniFileClass& ini, const char* section, const char* key) {
  char text[INI_VALUE_SIZE];
  ini.GetString(section, key, "", text, sizeof text);
  return dmgMaterialFactor(text);
}

// Raises each side to thickness squared times material, never lowers it. With a default of 100,
// steel of thickness 3 gives 576 and replaces it, while thickness 1 gives 64 and the default
// stays.
void dmgReadArmor(IniFileClass& ini, const char* section, float armor[6]) {
  float m = dmgArmorMaterialFactor(ini, section, "ArmorMaterial");
  for (int side = 0; side < 6; ++side) {
    char key[64];
    std::snprintf(key, sizeof key, "Armor[%s].Thickness", kArmorSideNames[side]);
    float t = ini.GetFloat(section, key, 0.0f);
    std::snprintf(key, sizeof key, "Armor[%s].Material", kArmorSideNames[side]);
    // The key is tested first because a missing material reads as 16, which would hide the
    // section's own material.
    float factor = ini.KeyExists(section, key) ? dmgArmorMaterialFactor(ini, section, key) : m;
    float value = t * t * factor;
    if (value > armor[side]) armor[side] = value;
  }
}

int dmgReadDamageState(IniFileClass& ini, const char* section, const char* key) {
  return readWord(ini, section, key, kDamageStateNames, 6);
}

int dmgReadRarity(IniFileClass& ini, const char* section, const char* key) {
  return readWord(ini, section, key, kRarityNames, 5);
}

int iniReadAxis(IniFileClass& ini, const char* section, const char* key) {
  return readWord(ini, section, key, kAxisNames, 3);
}

// One hit in a hundred ignores the armour altogether. Otherwise a random amount is added to the
// nominal value: a draw of 30 on armour 100 gives 130.
float dmgEffectiveArmor(float armor) {
  if (rndPercentChance(1)) return 0.0f;
  return armor + objRandomFloat(armor);
}

// ---- fire ------------------------------------------------------------------------------------

void FireStateClass::Init(ObjectStateBlock* o, const ObjectFireData* f, int explosions) {
  // Both pointers are kept, not copied, so the owner and the fire data must outlive this state.
  owner = o;
  fire = f;
  explosionAllowed = explosions;
  burning = 0;
  timer = 0.0f;
}

int FireStateClass::IsRemoteOwner() const { return objIsRemote(owner ? owner->object : nullptr); }

// The explosion is drawn first and rules out a fire in the same check. Fire takes two successes:
// the first sets burning, a later one sets STATUS_ON_FIRE. Remotely owned objects are skipped, so
// their status bits aren't changed here.
void FireStateClass::CheckFire(int fireChance, int explosionChance) {
  if (!owner || IsRemoteOwner()) return;
  if (explosionAllowed && rndPercentChance(explosionChance)) {
    owner->status |= STATUS_KILLED;
  } else if (rndPercentChance(fireChance)) {
    if (!burning) {
      burning = 1;
      // Restarts the period, so the next timed check comes a full fireCheckTime after ignition.
      timer = fire ? fire->fireCheckTime : 0.0f;
    } else if (!(owner->status & STATUS_ON_FIRE)) {
      owner->status |= STATUS_ON_FIRE;
    }
  }
}

void FireStateClass::Update(float dt) {
  if (!owner || !fire || IsRemoteOwner()) return;
  timer -= dt;
  if (!(timer < 0.0f)) return;
  // Adding the period keeps the overshoot: a timer of -0.2 with a period of 4 becomes 3.8. There
  // is one check per call, so after a long step, such as a timer of 1 and a dt of 9, it is still
  // at -4 and the next call checks again.
  timer += fire->fireCheckTime;
  // Suppression is drawn only before STATUS_ON_FIRE is set; after that the fire can no longer go
  // out here. A successful draw clears burning, and the next ignition starts from the first stage.
  if ((owner->status & STATUS_ON_FIRE) || !rndPercentChance(fire->suppressionChance))
    CheckFire(fire->progressionChance, fire->explosionChance);
  else
    burning = 0;
}

// Passes an explosion chance of 0, so this kind of hit can only start or advance a fire.
void FireStateClass::OnArmorPiercingHit() {
  if (fire) CheckFire(fire->apRoundFireChance, 0);
}

void FireStateClass::OnHighExplosiveHit() {
  if (fire) CheckFire(fire->heRoundFireChance, fire->heRoundExplosionChance);
}
