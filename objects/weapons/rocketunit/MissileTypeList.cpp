/*
 * Reads the weapon list named in Rocketunit.ini, owns its records and answers lookups by index or
 * name. Read fills the records, values them, then ties them to effect sets and pods to their
 * rockets. In a session, BeginSession clears the load state, MarkUsed sets a needed bit,
 * LoadMarked loads the marked types, LoadForObject catches a type first met when its object is
 * made, and EndSession unloads the models. A model id of -1 means that no model is loaded. The two
 * seeker queries serve heat-guided missiles and rely on the cosines that LoadType works out.
 */
#include "MissileTypeList.h"

#include <cmath>
#include <cstring>

#include "Dir.h"
#include "IniFile.h"
#include "IntConversions.h"
#include "ObjectWorld.h"
#include "Path.h"
#include "PercentChance.h"
#include "SafePaths.h"
#include "Seekers.h"
#include "Shell.h"
#include "Text.h"
#include "WeaponListReader.h"
#include "WeaponModule.h"
#include "interfaces/gfx.h"
#include "interfaces/obj.h"

namespace {

// Half a degree in radians: a full cone angle in degrees times this gives the half angle that
// std::cos needs.
constexpr float kHalfDegree = 0.5f * 0.017453292f;

void report(void*, const char* text) { shellPrintf("%s", text); }
const ListReporter kReporter{report, nullptr};

int effectId(const char* name) { return name[0] ? objEffectId(name) : -1; }
int soundId(const char* name) { return name[0] ? objSoundId(name) : -1; }

// Turns the cone angles into cosines once, so the seekers can compare them with a dot product. A
// field of view of 60 gives cos 30 = 0.866; with a gimbal angle of 40 the second cosine is cos 50
// = 0.643.
void cosines(WeaponTypeRecord* w) {
  WeaponGuidanceData& g = w->guidance;
  g.cosHalfFov = std::cos(g.fieldOfView * kHalfDegree);
  g.cosHalfFovGimbal = std::cos((g.fieldOfView + g.gimbalAngle) * kHalfDegree);
}

// Five points per n of the warhead's kind of mass.
float unguidedValue(const WeaponTypeRecord* w) {
  int type = w->warhead.warheadType;
  float m = w->warhead.explosiveMass;
  // Drops the fraction but counts at least one, so even a tiny mass is worth 5: n = 2.6 gives 10,
  // n = 0.3 gives 5.
  auto fives = [](float n) {
    int whole = objTruncToInt(n);
    return 5.0f * static_cast<float>(whole < 1 ? 1 : whole);
  };
  if (type >= 0 && type <= 2) {
    float v = fives(m * 0.1f);
    // The scaled value is rounded up and need not be a multiple of five: a mass of 50 gives 25,
    // then 22.5, then 23.
    return (w->typeFlags & WEAPON_FLAG_SCALED_VALUE) ? std::ceil(v * 0.9f) : v;
  }
  if (type >= 3 && type <= 5) return fives(m / 6.0f);
  if (type == 6 || type == 7) return fives(m / 8.0f);
  if (type >= WARHEAD_CLUSTER_FIRST && type <= WARHEAD_CLUSTER_LAST) return fives(m / 7.0f);
  if (type == 14) return m * 5e4f;
  if (type == 15) return m * 5e6f;
  return 0.0f;
}

// Each kind of guidance first gets a raw value v from range, agility and warhead mass; the last
// two lines then turn v into the final price.
float guidedValue(const WeaponTypeRecord* w) {
  const WeaponGuidanceData& g = w->guidance;
  const WeaponMissileData& s = w->missile;
  float m = w->warhead.explosiveMass, v;
  switch (g.guidanceType) {
    case GUIDANCE_GROUND_SEEKER: v = g.maxRange * 0.013333334f + 0.5f * m; break;
    case GUIDANCE_HEAT:
      // Range, agility and explosive add to the value, while a long guidance delay takes away from
      // it. The aspect flag then scales the whole sum, not one term.
      v = 10.0f * (g.performance + g.maneuverLimit) + 0.01f * g.maxRange + 0.5f * m - 10.0f * g.guidanceDelay;
      if (s.guidanceFlags & GUIDANCE_FLAG_REAR_ASPECT)
        v *= 0.75f;
      else if (s.guidanceFlags & GUIDANCE_FLAG_ALL_ASPECT)
        v *= 1.5f;
      break;
    case GUIDANCE_SEMI_ACTIVE:
    case GUIDANCE_SEMI_ACTIVE_PN:
    case GUIDANCE_ACTIVE_RADAR:
      // Only the usable span between minimum and maximum range counts. Active radar then gains
      // half as much again, plain semi-active loses a quarter, and the PN kind keeps the sum as it
      // is.
      v = 0.02f * (g.maxRange - s.minRange) + 10.0f * (g.performance + g.maneuverLimit) + 0.5f * m;
      if (g.guidanceType == GUIDANCE_ACTIVE_RADAR) v *= 1.5f;
      if (g.guidanceType == GUIDANCE_SEMI_ACTIVE) v *= 0.75f;
      break;
    // Stores without guidance land here too, so for them flight time takes the place of range.
    default: v = 0.2f * s.maxFlightTime + 0.5f * m; break;
  }
  // An unguided missile keeps its raw, possibly fractional value, which LinkPods later multiplies
  // by a pod's round count.
  if (g.guidanceType == GUIDANCE_NONE) return v;
  // Rounds up to a multiple of five: v = 300 with a valueCount of 4 gives 1200 x 0.002 = 2.4, then
  // 3, then 15.
  return 5.0f * std::ceil(g.valueCount * v * 0.01f * 0.2f);
}

// A name from Rocketunit.ini: below the module's folder.
bool insideKey(IniFileClass& ini, const char* key, char* out, int size) {
  ini.GetString("WeaponData", key, "", out, size, 0);
  // An empty value returns false without a message; a path that fails the check is logged and
  // cleared. True therefore means that out holds a usable, non-empty path.
  if (!out[0] || objIsInsidePath(out)) return out[0] != '\0';
  shellPrintf("Rocketunit: WeaponData %s \"%s\" must lie below the module's folder; no weapons are listed.", key, out);
  out[0] = '\0';
  return false;
}

}  // namespace

// Pods get 0 here because their value depends on another record; LinkPods sets it once all records
// have theirs.
float wpnPointValue(const WeaponTypeRecord* w) {
  if (w->storeKind == STORE_UNGUIDED) return unguidedValue(w);
  if (w->storeKind == STORE_MISSILE) return guidedValue(w);
  return 0.0f;
}

const char* RocketunitTypeList::GetFullName(int index) {
  WeaponTypeRecord* w = Type(index);
  return w ? w->fullName : nullptr;
}

const char* RocketunitTypeList::GetName(int index) {
  WeaponTypeRecord* w = Type(index);
  return w ? w->name : nullptr;
}

// Searches from the front, so the first of two records with the same name wins. The -1 for an
// unknown or null name can go straight into Type or GetType, which turn it into null.
int RocketunitTypeList::FindIndex(const char* name) {
  if (!name) return -1;
  for (size_t i = 0; i < m_Types.size(); ++i)
    if (strEqual(m_Types[i]->name, name, 0)) return static_cast<int>(i);
  return -1;
}

// Writes *out on failure too, as null, so a caller never keeps an old pointer after a failed
// lookup.
int RocketunitTypeList::GetType(int index, WeaponTypeRecord** out) {
  WeaponTypeRecord* w = Type(index);
  if (out) *out = w;
  return w != nullptr;
}

int RocketunitTypeList::FindType(const char* name, WeaponTypeRecord** out) { return GetType(FindIndex(name), out); }

// Read takes the current folder as the module's, so later calls must first go back to the
// remembered one; before the first read there is none and the current folder is used. If the
// folder cannot be entered, the old list stays. A successful change deletes all records, so
// pointers and indexes fetched earlier must be looked up again.
void RocketunitTypeList::Reload() {
  dirPush();
  if (!m_ModuleDirectory[0] || dirChange(m_ModuleDirectory)) Read();
  dirPop();
}

void RocketunitTypeList::Read() {
  Free();
  // Set after Free, which clears it, and before any early return: a failed read also counts as
  // read, and Initialize will not try again.
  m_Read = 1;
  dirGetCurrent(m_ModuleDirectory, sizeof m_ModuleDirectory);
  char path[KESH_MAX_PATH];
  pathCombine(m_ModuleDirectory, "Rocketunit.ini", path, sizeof path);
  IniFileClass ini(path, 0, 0, 61440);
  checkSelfDetonation = ini.GetBool("MissileGuidance", "CheckSelfDetonation", 1);
  maxBallisticTime = ini.GetFloat("MissileGuidance", "MaxBallisticTime", 5.0f);
  boosterDebris.Read(ini, "BoosterDebris");
  char folder[KESH_MAX_PATH] = "", list[KESH_MAX_PATH] = "";
  bool folderOk = true;
  ini.GetString("WeaponData", "DataDirectory", "", folder, sizeof folder, 0);
  // Checked only when set, because a missing DataDirectory is allowed and means the module's own
  // folder, while insideKey answers false for an empty value.
  if (folder[0]) folderOk = insideKey(ini, "DataDirectory", folder, sizeof folder);
  if (!folderOk || !insideKey(ini, "WeaponTypeList", list, sizeof list)) return;
  dirPush();
  if (folder[0] && !dirChange(folder)) {
    shellPrintf("Rocketunit: the data folder %s cannot be entered; no weapons are listed.", folder);
    dirPop();
    return;
  }
  // Taken after the folder change, so it names the place LoadMarked and LoadForObject must return
  // to before loading models.
  dirGetCurrent(m_DataDirectory, sizeof m_DataDirectory);
  pathCombine(m_DataDirectory, list, m_ListPath, sizeof m_ListPath);
  std::vector<uint8_t> bytes;
  // The list is opened by its relative name, so this must run before dirPop leaves the data
  // folder.
  if (!wpnReadFileBytes(list, &bytes))
    shellPrintf("Unable to open missile type list file %s!", list);
  else
    wpnReadWeaponList(bytes.data(), bytes.size(), list, kReporter, &m_Types);
  dirPop();
  // Values come first because LinkPods multiplies them, and the effect names are gathered before
  // m_Effects.Read so that LinkPods can find their sets afterwards.
  for (WeaponTypeRecord* w : m_Types) {
    w->modelId = -1;
    w->mass = w->fullMass;
    w->pointValue = wpnPointValue(w);
    m_Effects.AddName(w->effectSection);
  }
  m_Effects.Read(ini, EFFECTS_OF_WEAPONS);
  LinkPods();
}

// Runs as a second pass over the finished list, since a pod may stand before its rocket. The
// rocket pointer it stores points into m_Types and is valid only until Free.
void RocketunitTypeList::LinkPods() {
  for (WeaponTypeRecord* w : m_Types) {
    w->effects = m_Effects.Find(w->effectSection);
    if (w->storeKind != STORE_ROCKET_POD) continue;
    WeaponRocketPodData& pod = w->pod;
    pod.rocketIndex = FindIndex(pod.rocketName);
    pod.rocket = Type(pod.rocketIndex);
    // A pod without its rocket fires nothing; it keeps its mass and the value of an empty pod.
    if (!pod.rocket) {
      shellPrintf("Rocketunit: the pod %s names the rocket %s, which is not in the list; it fires nothing.", w->name,
                  pod.rocketName);
      pod.rocketIndex = -1;
      w->pointValue = 10.0f;
      continue;
    }
    // The rockets' total is rounded up, then 10 is added for the pod itself: 7 rounds at 2.5 give
    // 17.5, then 18, then 28.
    w->pointValue = std::ceil(static_cast<float>(pod.roundCount) * pod.rocket->pointValue) + 10.0f;
  }
}

// The list owns its records, so every pointer handed out by GetType or kept in a pod dies here.
// The module folder is kept on purpose: Reload needs it to find its way back.
void RocketunitTypeList::Free() {
  for (WeaponTypeRecord* w : m_Types) delete w;
  m_Types.clear();
  m_Effects.Free();
  boosterDebris.FreeNames();
  m_ListPath[0] = m_DataDirectory[0] = '\0';
  m_Read = 0;
}

// Fills in what depends on the running system: model, nodes, effect and sound ids, and the mass
// left without the load. Callers make the data folder current first. Without a graphics interface
// the model id stays -1 and the rest is still set.
void RocketunitTypeList::LoadType(WeaponTypeRecord* w) {
  GFXInterface* gfx = g_ObjWorld.gfx;
  w->modelId = gfx && w->modelName[0] ? gfx->gfxLoadModel(w->modelName, nullptr, 1) : -1;
  w->effects = m_Effects.Find(w->effectSection);
  if (!(w->typeFlags & (WEAPON_FLAG_ADAPTER_MASS | WEAPON_FLAG_ALWAYS_LOAD))) w->typeFlags |= WEAPON_FLAG_STATION_STORE;
  w->mass = w->fullMass;
  // Nodes belong to a loaded model, so no graphics, no name or no model all give -1.
  auto node = [&](const char* name) { return gfx && name[0] && w->modelId != -1 ? gfx->gfxFindModelNode(w->modelId, name) : -1; };
  switch (w->storeKind) {
    case STORE_UNGUIDED:
      if (w->guidance.guidanceType != GUIDANCE_NONE) w->typeFlags &= ~WEAPON_FLAG_UNGUIDED_LOAD;
      cosines(w);
      break;
    case STORE_MISSILE: {
      WeaponMissileData& m = w->missile;
      w->typeFlags &= ~WEAPON_FLAG_UNGUIDED_LOAD;
      if (w->subKind == WEAPON_SUBKIND_ROCKET) {
        w->typeFlags |= WEAPON_FLAG_ROCKET;
        if (w->releaseInterval > 0.0f)
          w->typeFlags |= WEAPON_FLAG_RIPPLE;
        else
          w->typeFlags &= ~WEAPON_FLAG_RIPPLE;
      }
      m.smokeTrailId = effectId(m.smokeTrailName);
      m.motorSoundId = soundId(m.motorSoundName);
      m.boostFlameId = effectId(m.boostFlameName);
      m.boostSoundId = soundId(m.boostSoundName);
      m.boosterNode = node(m.boosterNodeName);
      m.sustainFlameId = effectId(m.sustainFlameName);
      m.sustainSoundId = soundId(m.sustainSoundName);
      cosines(w);
      break;
    }
    case STORE_ROCKET_POD: {
      WeaponRocketPodData& pod = w->pod;
      w->typeFlags &= ~WEAPON_FLAG_UNGUIDED_LOAD;
      w->typeFlags |= WEAPON_FLAG_ROCKET | WEAPON_FLAG_RIPPLE;
      pod.launchEffectId = effectId(pod.launchEffectName);
      for (int i = 0; i < 2; ++i) pod.nodes[i] = node(pod.nodeNames[i]);
      if (pod.rocket) {
        float rocketMass = pod.rocket->mass > 0.0f ? pod.rocket->mass : pod.rocket->fullMass;
        // The pod's own mass is what remains without its rockets: 250 full with 19 rounds of 10
        // leaves 60. List data that would give a negative mass is held at 0.
        float rest = w->fullMass - static_cast<float>(pod.roundCount) * rocketMass;
        w->mass = rest > 0.0f ? rest : 0.0f;
      }
      // Converts a rate to an interval: 20 rounds per second give 0.05 s, and a rate of zero or
      // less falls back to 0.1 s instead of dividing by it.
      w->releaseInterval = pod.roundsPerSecond > 0.0f ? 1.0f / pod.roundsPerSecond : 0.1f;
      break;
    }
    case STORE_GUN_POD: {
      // Guns live in another module's list, which may be absent; index -1 and a null gun then mark
      // the pod as having none.
      GunroundTypeListClass* guns = static_cast<GunroundTypeListClass*>(g_ObjWorld.bulletTypes);
      w->gunPod.gunIndex = guns ? guns->FindIndex(w->gunPod.gunName) : -1;
      w->gunPod.gun = nullptr;
      if (guns) guns->GetType(w->gunPod.gunIndex, &w->gunPod.gun);
      break;
    }
    case STORE_DROP_TANK: {
      // As with pods, mass is the empty store's: 900 full with 800 of contents leaves 100.
      float rest = w->fullMass - w->tank.contentMass;
      w->mass = rest > 0.0f ? rest : 0.0f;
      w->tank.secondModelId =
          gfx && w->tank.hasSecondModel && w->tank.secondModelName[0] ? gfx->gfxLoadModel(w->tank.secondModelName, nullptr, 1) : -1;
      break;
    }
    default: break;
  }
  // A floor for all kinds, applied after the switch so that it also covers the pod's computed
  // interval: 200 rounds per second would give 0.005 and become 0.01.
  if (w->releaseInterval < 0.01f) w->releaseInterval = 0.01f;
}

// Only sets the bit; the loading waits for LoadMarked. An index outside the list is ignored.
void RocketunitTypeList::MarkUsed(int index) {
  if (WeaponTypeRecord* w = Type(index)) w->typeFlags |= WEAPON_FLAG_NEEDED;
}

void RocketunitTypeList::LoadMarked() {
  dirPush();
  // If the data folder cannot be entered nothing loads, but the bits stay set for a later call.
  if (!m_DataDirectory[0] || dirChange(m_DataDirectory))
    for (WeaponTypeRecord* w : m_Types)
      if ((w->typeFlags & WEAPON_FLAG_NEEDED) && w->modelId == -1) LoadType(w);
  dirPop();
}

void RocketunitTypeList::LoadForObject(MissileCreationRecord* r) {
  if (!r) return;
  if (r->typeIndex == -1 && r->typeNameSet) {
    // The record's own name field, whatever its bytes: never read past it.
    char name[WEAPON_NAME_SIZE];
    std::memcpy(name, r->typeName, sizeof name);
    name[sizeof name - 1] = '\0';
    // The index found is written back into the caller's record, so whoever reads the record next
    // need not search by name.
    r->typeIndex = FindIndex(name);
  }
  WeaponTypeRecord* w = Type(r->typeIndex);
  // The needed bit is set before loading, so a type whose model fails to load is not tried again
  // for each new object in the session.
  if (!w || (w->typeFlags & WEAPON_FLAG_NEEDED) || w->modelId != -1) return;
  w->typeFlags |= WEAPON_FLAG_NEEDED;
  dirPush();
  if (!m_DataDirectory[0] || dirChange(m_DataDirectory)) LoadType(w);
  dirPop();
}

// Forgets model ids without unloading them, so EndSession must have run for the session before.
// Racks and always-load types are marked here and need no MarkUsed.
void RocketunitTypeList::BeginSession() {
  m_Effects.ResolveIds();
  boosterDebris.ResolveIds();
  for (WeaponTypeRecord* w : m_Types) {
    w->typeFlags &= ~WEAPON_FLAG_NEEDED;
    w->modelId = -1;
    if ((w->typeFlags & WEAPON_FLAG_ALWAYS_LOAD) || w->storeKind == STORE_RACK) w->typeFlags |= WEAPON_FLAG_NEEDED;
  }
}

// Resets each id after unloading, so a second call finds nothing left to unload.
void RocketunitTypeList::EndSession() {
  GFXInterface* gfx = g_ObjWorld.gfx;
  for (WeaponTypeRecord* w : m_Types) {
    if (gfx && w->modelId != -1) gfx->gfxUnloadModel(w->modelId);
    if (gfx && w->storeKind == STORE_DROP_TANK && w->tank.secondModelId != -1) gfx->gfxUnloadModel(w->tank.secondModelId);
    w->modelId = -1;
    if (w->storeKind == STORE_DROP_TANK) w->tank.secondModelId = -1;
  }
}

int RocketunitTypeList::FindSeekerTarget(BaseObjectClass* launcher, int index, const VectorClass* direction, int* id,
                                         int* chance) {
  WeaponTypeRecord* w = Type(index);
  // The outputs get their "no target" values first, so every early return below leaves them
  // defined.
  if (id) *id = -1;
  if (chance) *chance = 0;
  if (!w || !launcher || !direction || w->storeKind != STORE_MISSILE || w->guidance.guidanceType != GUIDANCE_HEAT) return 0;
  auto* motion = wpnInterface<ObjectMotionClass>(launcher, OBJECT_KIND_MOTION);
  if (!motion) return 0;
  PositionClass at{};
  motion->GetPosition(&at);
  SeekerResult r = wpnHeatSearch(w, at, *direction, -1);
  if (id) *id = r.id;
  if (chance) *chance = r.chance;
  return r.id != -1;
}

int RocketunitTypeList::CheckSeekerTarget(BaseObjectClass* launcher, int index, int targetId, int roll) {
  WeaponTypeRecord* w = Type(index);
  if (!w || !launcher || w->storeKind != STORE_MISSILE || w->guidance.guidanceType != GUIDANCE_HEAT) return 0;
  BaseObjectClass* target = g_ObjWorld.obj ? g_ObjWorld.obj->objGetObject(targetId) : nullptr;
  auto* motion = wpnInterface<ObjectMotionClass>(launcher, OBJECT_KIND_MOTION);
  if (!target || !motion || !(target->GetFlags() & g_ObjWorld.flags.air)) return 0;
  PositionClass from{}, at{};
  VectorClass forward{};
  motion->GetPosition(&from);
  motion->GetForward(&forward);
  auto* sig = wpnInterface<ObjectSignatureClass>(target, OBJECT_KIND_SIGNATURE);
  if (!sig) return 0;
  sig->GetApparentPosition(&at, &from);
  VectorClass d{float(at.x - from.x), float(at.y - from.y), float(at.z - from.z)};
  d.Normalize();
  if (d.Dot(forward) < w->guidance.cosHalfFovGimbal) return 0;
  float score = wpnHeatScore(w, from, forward, target, &at);
  if (!(score > 1.0f)) return 0;
  // With roll zero the score alone decides; otherwise it becomes a percentage for a random draw:
  // score 150 with a lockChance of 60 gives 90 percent.
  return !roll || rndPercentChance(objTruncToInt(score * w->guidance.lockChance * 0.01f));
}
