/*
 * Keeps the list of ground unit types and ties each one to the models, sounds, effects and rounds
 * it names. Build reads one type from each suitable subfolder of the data directory and leaves its
 * modelId at -1. LoadForObject and LoadMarked later call LoadResources for types still at -1, and
 * ResetForSession puts that value back for the next session. File names are relative, so the
 * loading methods push the current directory, change it and pop it when done.
 */
#include "LandunitTypeList.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Dir.h"
#include "FolderList.h"
#include "IniFile.h"
#include "ObjectWorld.h"
#include "Path.h"
#include "SafePaths.h"
#include "Shell.h"
#include "Text.h"
#include "UnitModule.h"
#include "UnitTypes.h"
#include "interfaces/gfx.h"
#include "interfaces/pts.h"
#include "interfaces/snd.h"
#include "interfaces/weapons.h"

LandunitTypeList g_LandunitTypeList;

namespace {

constexpr int kListExtraBytes = 61440;

LandunitTypeClass* newType() { return new (std::nothrow) LandunitTypeClass{}; }

void freeType(LandunitTypeClass* t) {
  // Frees what the type holds before the type itself. ReadFolder also uses this for a type whose
  // reading failed.
  unitFreeTypeData(t);
  delete t;
}

// A name of a data file that must stay inside its folder: refused (empty) otherwise.
void readInsideName(IniFileClass& ini, const char* typeName, const char* section, const char* key, char* out,
                    int size) {
  UnitReadContext c;
  c.ini = &ini;
  c.typeName = typeName;
  unitReadText(c, section, key, out, size);
  // An empty name passes without a message; ReadFolder takes it to mean that there is no data
  // file.
  if (out[0] && !objIsInsidePath(out)) {
    unitRefuse(c, section, key, "leaves the type folder; not used");
    out[0] = '\0';
  }
}

}  // namespace

LandunitTypeList::~LandunitTypeList() { FreeAll(); }

LandunitTypeClass* LandunitTypeList::Type(int index) { return static_cast<LandunitTypeClass*>(m_Types.GetAt(index)); }

int LandunitTypeList::GetCount() { return m_Types.GetCount(); }

const char* LandunitTypeList::GetFullName(int index) {
  LandunitTypeClass* t = Type(index);
  return t ? t->fullName : nullptr;
}

const char* LandunitTypeList::GetName(int index) {
  LandunitTypeClass* t = Type(index);
  return t ? t->name : nullptr;
}

int LandunitTypeList::FindIndex(const char* name) {
  if (!name) return -1;
  // The first match wins, in list order. A null or unknown name gives -1.
  for (int i = 0; i < GetCount(); ++i)
    if (strEqual(Type(i)->name, name, 0)) return i;
  return -1;
}

int LandunitTypeList::GetType(int index, LandunitTypeClass** out) {
  // An unknown name arrives here from FindType as -1. The out pointer is written in either case,
  // so a failed lookup does not leave an old pointer in it.
  LandunitTypeClass* t = Type(index);
  if (out) *out = t;
  return t != nullptr;
}

int LandunitTypeList::FindType(const char* name, LandunitTypeClass** out) { return GetType(FindIndex(name), out); }

void LandunitTypeList::FreeAll() {
  // The array holds plain pointers, so each type is freed before the array is emptied.
  for (int i = 0; i < GetCount(); ++i) freeType(Type(i));
  m_Types.Free();
}

void LandunitTypeList::Reload() {
  dirPush();
  // Build looks for the ini file in the current directory, so a reload first returns to the
  // directory the last Build started from. Before the first Build none is stored and the current
  // one is used.
  if (m_StartDirectory[0]) dirChange(m_StartDirectory);
  Build();
  dirPop();
}

void LandunitTypeList::MarkUsed(int index) {
  // Only sets the mark; the resources wait for LoadMarked.
  if (LandunitTypeClass* t = Type(index)) t->marked = 1;
}

void LandunitTypeList::ResetForSession() {
  for (int i = 0; i < GetCount(); ++i) {
    Type(i)->marked = 0;
    // A modelId of -1 is what makes LoadMarked and LoadForObject bind the type again.
    Type(i)->modelId = -1;
  }
}

void LandunitTypeList::LoadMarked() {
  dirPush();
  dirChange(m_DataPath);
  for (int i = 0; i < GetCount(); ++i) {
    LandunitTypeClass* t = Type(i);
    // Types already bound are passed over. One whose model could not be loaded is still at -1 and
    // is tried again on the next call.
    if (t->marked && t->modelId == -1) LoadResources(t);
  }
  dirPop();
}

int LandunitTypeList::LoadForObject(LandunitCreationRecord* r) {
  if (!r) return 0;
  // The name is looked up only when the record asks for it and has no index yet. The result is
  // written back, so using the record again skips the search.
  if (r->byName && r->typeIndex == -1) {
    char name[sizeof r->typeName + 1];
    std::memcpy(name, r->typeName, sizeof r->typeName);
    name[sizeof r->typeName] = '\0';  // a record without a terminator is not read past its end
    r->typeIndex = FindIndex(name);
  }
  LandunitTypeClass* t = Type(r->typeIndex);
  // The first object of a type pays for the loading; later ones find modelId set. The directory
  // change is needed because LoadResources loads by relative name.
  if (t && t->modelId == -1) {
    dirPush();
    dirChange(m_DataPath);
    t->marked = 1;
    LoadResources(t);
    dirPop();
  }
  // The result tells whether the graphics interface was there to take the decal folder, not
  // whether the type was found.
  if (!g_ObjWorld.gfx) return 0;
  g_ObjWorld.gfx->gfxAddModelFolder(m_DecalPath);
  return 1;
}

// ---- building --------------------------------------------------------------------------------------

void LandunitTypeList::Build() {
  // Frees every type, so pointers obtained earlier through GetType or FindType are no longer valid
  // after a Build or Reload.
  FreeAll();
  dirPush();
  dirGetCurrent(m_StartDirectory, sizeof m_StartDirectory);
  // Cleared first, so that it stays empty if the data directory is refused or cannot be entered.
  m_DataPath[0] = '\0';
  IniFileClass list(GetIniFileName(), 0, 0, kListExtraBytes);
  if (list.IsNew()) shellPrintf("Landunit: no Landunit.ini in %s; every setting takes its default", m_StartDirectory);
  char dataDirectory[KESH_MAX_PATH], decals[KESH_MAX_PATH];
  list.GetString("LandunitData", "DataDirectory", "", dataDirectory, sizeof dataDirectory);
  list.GetString("LandunitData", "DecalDirectory", "Decals", decals, sizeof decals);
  // A decal folder outside the start directory is replaced by the default, while a data directory
  // outside it leaves the list without types.
  if (!objIsInsidePath(decals)) {
    shellPrintf("Landunit: Landunit.ini [LandunitData] DecalDirectory: \"%s\" leaves the folder; \"Decals\" is used",
                decals);
    strCopy(decals, "Decals", sizeof decals);
  }
  pathCombine(m_StartDirectory, decals, m_DecalPath, sizeof m_DecalPath);
  // An empty DataDirectory fails both tests and reaches the last branch, where the start directory
  // itself is searched.
  if (dataDirectory[0] && !objIsInsidePath(dataDirectory)) {
    shellPrintf("Landunit: Landunit.ini [LandunitData] DataDirectory: \"%s\" must be a folder below %s; no types",
                dataDirectory, m_StartDirectory);
  } else if (dataDirectory[0] && !dirChange(dataDirectory)) {
    shellPrintf("Landunit: Landunit.ini [LandunitData] DataDirectory: \"%s\" cannot be entered; no types", dataDirectory);
  } else {
    dirGetCurrent(m_DataPath, sizeof m_DataPath);
    std::vector<std::string> names = objListSubfoldersSorted();
    // Room for one type per subfolder is an upper bound, since ReadFolder adds at most one and
    // some folders are skipped.
    if (!names.empty()) m_Types.SetFixedSize(static_cast<int>(names.size()));
    for (const std::string& name : names) {
      // The limit leaves space for the terminator. A shortened name would no longer match in
      // FindIndex, so the folder is skipped whole.
      if (name.size() >= LANDUNIT_NAME_SIZE) {
        shellPrintf("Landunit: the folder name %s is longer than %d characters; skipped", name.c_str(),
                    LANDUNIT_NAME_SIZE - 1);
        continue;
      }
      if (!dirChange(name.c_str())) continue;
      ReadFolder(name.c_str());
      // The names are relative to the data directory, so the next one can be entered only from
      // there.
      dirChange(m_DataPath);
    }
  }
  shellPrintf("Landunit: %d ground types listed", GetCount());
  dirPop();
}

void LandunitTypeList::ReadFolder(const char* name) {
  char folder[KESH_MAX_PATH], iniName[KESH_MAX_PATH];
  dirGetCurrent(folder, sizeof folder);
  // A type folder is recognised by an ini file of its own name: a folder Tank needs Tank.INI.
  pathReplaceExtension(name, "INI", iniName, sizeof iniName);
  if (!fileExists(iniName, 1)) return;  // not a type folder
  IniFileClass folderIni(iniName, 0, 0, kListExtraBytes);
  char dataFile[LANDUNIT_NAME_SIZE];
  readInsideName(folderIni, name, "LandunitData", "ObjectDataFile", dataFile, sizeof dataFile);
  // Runs before the data file name is tested, so a folder that names none still has its texture
  // sets handled.
  unitSyncTextureSets(folderIni, folder, name);
  if (!dataFile[0]) return;
  IniFileClass data(dataFile, 0, 0, kListExtraBytes);
  LandunitTypeClass* t = newType();
  if (!t) return;
  // A data file that does not exist or cannot be read as a type adds nothing to the list, and the
  // partly filled type is freed.
  if (data.IsNew() || !unitReadTypeData(data, t, name)) {
    freeType(t);
    return;
  }
  folderIni.GetString("LandunitData", "ObjectFullName", name, t->fullName, sizeof t->fullName);
  strCopy(t->name, name, sizeof t->name);
  strCopy(t->folderPath, folder, sizeof t->folderPath);
  // Taken before Add, so it equals the place the type is about to get: with two types listed, the
  // new one gets index 2.
  t->index = GetCount();
  t->modelId = -1;
  // Once added, the type belongs to the list and FreeAll frees it. If Add fails it still belongs
  // to this method.
  if (!m_Types.Add(t)) freeType(t);
}

// ---- binding a type to the flight ------------------------------------------------------------------

namespace {

GFXInterface* gfx() { return g_ObjWorld.gfx; }

// An empty name and an absent graphics interface both give -1, the value used throughout for no
// model.
int loadModel(const char* name) { return name[0] && gfx() ? gfx()->gfxLoadModel(name, nullptr, 1) : -1; }

int findNode(int model, const char* name) {
  return name[0] && model != -1 && gfx() ? gfx()->gfxFindModelNode(model, name) : -1;
}

VectorClass nodeOffset(ModelClass* model, int node) {
  VectorClass v{0.0f, 0.0f, 0.0f};
  // A missing model or node leaves the offset at zero, so the vector sums below need no special
  // case.
  if (model && node >= 0) model->GetNodeOffset(node, &v);
  return v;
}

void store(float out[3], const VectorClass& v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

void raiseReach(float* reach, int soundId) {
  if (soundId == -1 || !g_ObjWorld.snd) return;
  float r = g_ObjWorld.snd->sndGetSoundRange(soundId);
  // The reach is kept as a square: sounds with ranges 30 and 50 raise it to 900 and then to 2500.
  // A shorter range leaves it unchanged.
  if (r * r > *reach) *reach = r * r;
}

// The pivots a weapon turns about: the yaw node's place and the pitch node's place from it.
void pivots(ModelClass* model, int yawNode, int pitchNode, VectorClass* yawPivot, VectorClass* pitchOffset) {
  *yawPivot = nodeOffset(model, yawNode);
  *pitchOffset = pitchNode >= 0 ? nodeOffset(model, pitchNode) - *yawPivot : VectorClass{0.0f, 0.0f, 0.0f};
}

void resolveTurret(int model, UnitTurretData* t) {
  t->pitchNode = findNode(model, t->pitchNodeName);
  t->yawNode = findNode(model, t->yawNodeName);
}

}  // namespace

void LandunitTypeList::LoadResources(LandunitTypeClass* t) {
  float reach = 0.0f;
  SNDInterface* snd = g_ObjWorld.snd;
  t->engineSoundId = t->engineSoundName[0] && snd ? snd->sndFindSound(t->engineSoundName) : -1;
  t->movementSoundId = t->movementSoundName[0] && snd ? snd->sndFindSound(t->movementSoundName) : -1;
  raiseReach(&reach, t->engineSoundId);
  raiseReach(&reach, t->movementSoundId);

  int model = loadModel(t->name);
  ModelClass* m = model != -1 && gfx() ? gfx()->gfxGetModel(model) : nullptr;
  // An id without a model object behind it counts as no model. The type then keeps modelId -1, and
  // the work on nodes and components below is skipped.
  if (!m) model = -1;
  t->modelId = model;
  std::vector<UnitGunnerData*> gunners;
  if (model != -1) {
    t->damagedModelId = loadModel(t->damagedModel);
    t->destroyedModelId = loadModel(t->destroyedModel);
    t->destroyedEffectId = objEffectId(t->destroyedEffect[0] ? t->destroyedEffect : nullptr);
    t->weapon.pitchNode = findNode(model, t->weapon.pitchNodeName);
    t->weapon.yawNode = findNode(model, t->weapon.yawNodeName);
    UnitMovementDataClass& mv = t->movement;
    PTSInterface* pts = g_ObjWorld.pts;
    // The same name field can mean an effect or a single emitter; the flag decides which lookup is
    // used. No name or no particle interface gives -1.
    mv.emitterId = !mv.emitterName[0] || !pts                         ? -1
                   : (mv.flags & UNIT_MOVEMENT_USE_EFFECT) ? pts->ptsGetEffectId(mv.emitterName)
                                                                      : pts->ptsGetEmitterId(mv.emitterName);
    for (int i = 0; i < t->componentCount; ++i) {
      ComponentDataClass& c = t->components[i];
      // A negative index marks an entry that is not in use; every pass over the components below
      // skips it too.
      if (c.index < 0) continue;
      c.nodeId = findNode(model, c.nodeName);
      for (int k = 0; k < c.systems.GetCount(); ++k) {
        auto* s = static_cast<SystemDataClass*>(c.systems.GetAt(k));
        if (auto* e = unitSystemOwn<UnitEngineData>(s, UNIT_SYSTEM_ENGINE)) {
          e->exhaustEmitterId = e->exhaustEmitterName[0] && pts ? pts->ptsGetEmitterId(e->exhaustEmitterName) : -1;
        } else if (auto* r = unitSystemOwn<UnitRadarData>(s, UNIT_SYSTEM_RADAR)) {
          resolveTurret(model, &r->antenna);
          bool sweeps = r->radarType == UNIT_RADAR_SEARCH || r->radarType == UNIT_RADAR_SEARCH_AND_TRACK;
          // A sweeping radar without a scan rate of its own gets the inverse of the unit's search
          // time: a searchTime of 4 gives 0.25.
          if (sweeps && r->scanRate <= 0.0f && t->detect.searchTime > 0.0f) r->scanRate = 1.0f / t->detect.searchTime;
        } else if (auto* g = unitSystemOwn<UnitGunnerData>(s, UNIT_SYSTEM_GUNNER)) {
          resolveTurret(model, &g->turret);
        } else if (auto* cat = unitSystemOwn<UnitCatapultData>(s, UNIT_SYSTEM_CATAPULT)) {
          // An animation the model lacks is set to -1 here, so later code does not ask the model
          // for it.
          if (cat->readyAnimation >= 0 && !m->HasAnimation(cat->readyAnimation)) cat->readyAnimation = -1;
          cat->catapultEffectId = objEffectId(cat->catapultEffect[0] ? cat->catapultEffect : nullptr);
          cat->launchEffectId = objEffectId(cat->launchEffect[0] ? cat->launchEffect : nullptr);
        } else if (auto* deck = unitSystemOwn<UnitFlightDeckData>(s, UNIT_SYSTEM_FLIGHT_DECK)) {
          // The deck's collision mesh is a model of its own folder beside the unit's: loaded
          // here, where those folders are found, the deck system made with a ship later takes
          // it by name (it looked in the ship's folder and never found it).
          loadModel(deck->collisionMesh);
        }
        dmgResolveSystemNodes(s, model);
      }
      dmgResolveComponentNodes(&c, model);
    }
    // The hit order: highest centre first, equal heights in their order.
    int sorted[LANDUNIT_MAX_COMPONENTS], count = 0;
    for (int i = 0; i < t->componentCount && count < LANDUNIT_MAX_COMPONENTS; ++i) {
      if (t->components[i].index < 0) continue;
      float z = t->components[i].centre.z;
      int at = count;
      for (int j = 0; j < count; ++j) {
        // An insertion sort, where the strict comparison keeps equal heights in their order.
        // Centres at 1, 3, 3 and 2 give positions 1, 2, 3, 0: the second 3 goes behind the first,
        // and 2 goes in before 1.
        if (t->components[sorted[j]].centre.z < z) {
          at = j;
          break;
        }
      }
      for (int j = count; j > at; --j) sorted[j] = sorted[j - 1];
      sorted[at] = i;
      ++count;
    }
    // The table holds the components' own index values, not their array positions, and unused
    // places are filled with -1.
    for (int i = 0; i < LANDUNIT_MAX_COMPONENTS; ++i)
      t->hitOrder[i] = static_cast<int16_t>(i < count ? t->components[sorted[i]].index : -1);
  }

  // Guns get their rounds also without a model; the main shell speed is the first gun's
  // that the weapon system aims.
  GunroundTypeListClass* guns = g_Unit.guns;
  RocketunitTypeListClass* missiles = g_Unit.missiles;
  // Gunners are gathered in a pass of their own because a gun may come before its gunner in the
  // component order.
  for (int i = 0; i < t->componentCount; ++i) {
    ComponentDataClass& c = t->components[i];
    for (int k = 0; c.index >= 0 && k < c.systems.GetCount(); ++k)
      if (auto* g = unitSystemOwn<UnitGunnerData>(static_cast<SystemDataClass*>(c.systems.GetAt(k)), UNIT_SYSTEM_GUNNER))
        gunners.push_back(g);
  }
  float shellSpeed = 0.0f;
  for (int i = 0; i < t->componentCount; ++i) {
    ComponentDataClass& c = t->components[i];
    if (c.index < 0) continue;
    for (int k = 0; k < c.systems.GetCount(); ++k) {
      auto* s = static_cast<SystemDataClass*>(c.systems.GetAt(k));
      if (auto* g = unitSystemOwn<UnitGunData>(s, UNIT_SYSTEM_GUN)) {
        g->gunTypeIndex = guns ? guns->FindIndex(g->gunTypeName) : -1;
        g->gunType = nullptr;
        if (guns && g->gunTypeIndex >= 0) guns->GetType(g->gunTypeIndex, &g->gunType);
        // Index and pointer are kept in step: when no type comes back, the index returns to -1 as
        // well.
        if (!g->gunType) g->gunTypeIndex = -1;
        if (g->gunType) raiseReach(&reach, g->gunType->firingSoundId);
        // A gunnerId of -1 means that no gunner station aims the gun. The first such gun with a
        // positive muzzle speed sets the value, and later ones leave it alone.
        if (g->gunType && g->gunnerId == -1 && shellSpeed <= 0.0f) shellSpeed = g->gunType->muzzleSpeed;
        VectorClass yaw{0.0f, 0.0f, 0.0f}, pitch{0.0f, 0.0f, 0.0f};
        if (m) {
          UnitGunnerData* station = nullptr;
          for (UnitGunnerData* gunner : gunners)
            if (g->gunnerId != -1 && gunner->gunnerId == g->gunnerId) {
              station = gunner;
              break;
            }
          // A gun with a station turns about that gunner's turret nodes. A gun without one, or
          // whose gunner is not found, uses the unit's main weapon nodes.
          if (station)
            pivots(m, station->turret.yawNode, station->turret.pitchNode, &yaw, &pitch);
          else
            pivots(m, t->weapon.yawNode, t->weapon.pitchNode, &yaw, &pitch);
        }
        store(g->yawPivot, yaw);
        store(g->pitchOffset, pitch);
        // The muzzle offset is what remains of the centre after both pivots: with heights 3 for
        // the centre, 1.5 for yaw and 0.5 for pitch it is 1. The three offsets add up to the
        // centre again. Without a model both pivots are zero and the muzzle offset is the centre
        // itself.
        store(g->muzzleOffset, s->centre - (pitch + yaw));
      } else if (auto* ms = unitSystemOwn<UnitMissileData>(s, UNIT_SYSTEM_MISSILE)) {
        // Unlike guns, missiles are resolved only when there is a model.
        if (!m) continue;
        ms->weaponTypeIndex = missiles ? missiles->FindIndex(ms->weaponTypeName) : -1;
        ms->weaponType = nullptr;
        if (missiles && ms->weaponTypeIndex >= 0) missiles->GetType(ms->weaponTypeIndex, &ms->weaponType);
        if (!ms->weaponType) ms->weaponTypeIndex = -1;
        // The motor sound is read from the missile part of the weapon type, so the kind is checked
        // first.
        if (ms->weaponType && ms->weaponType->storeKind == STORE_MISSILE)
          raiseReach(&reach, ms->weaponType->missile.motorSoundId);
        ms->pitchNode = ms->independentPitch ? findNode(model, ms->pitchNodeName) : -1;
        // A launcher with its own pitch node turns about that; if it has none, or the node is not
        // found, it follows the main weapon's pitch node.
        int pitchNode = ms->pitchNode >= 0 ? ms->pitchNode : t->weapon.pitchNode;
        VectorClass yaw, pitch;
        pivots(m, t->weapon.yawNode, pitchNode, &yaw, &pitch);
        if (ms->deployAnimation >= 0 && !m->HasAnimation(ms->deployAnimation)) ms->deployAnimation = -1;
        store(ms->yawPivot, yaw);
        store(ms->pitchOffset, pitch);
        store(ms->launchOffset, s->centre - (pitch + yaw));
      }
    }
  }
  // A speed of 1 or less, including no suitable gun at all, leaves the value already in the type.
  // A speed of 800 gives 0.00125.
  if (shellSpeed > 1.0f) t->weapon.inverseShellSpeed = 1.0f / shellSpeed;
  // This is still the square of the longest sound range, or zero when no sound was found.
  t->soundReach = reach;
}
