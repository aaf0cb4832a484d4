/*
 * Gives the weapon modules their common entry, session and object handling, plus small helpers
 * over the services of the shell and the world. wpnInitModule starts the shell and hands out the
 * factory, whose Initialize records the current folder; wpnModuleFile later builds paths from it.
 * The session and frame calls pass on to the shared object world. Helpers that need a service test
 * for it first and do nothing or answer a default without it.
 */
#include "WeaponModule.h"

#include "Borrowed.h"
#include "Dir.h"
#include "ObjectWorld.h"
#include "Path.h"
#include "Shell.h"
#include "Text.h"
#include "Position2Class.h"
#include "IniFile.h"
#include "interfaces/fmg.h"
#include "interfaces/opt.h"
#include "interfaces/rnd.h"
#include "interfaces/wld.h"

ObjectDLLClass* g_WeaponClassObject = nullptr;
char g_WeaponModuleDirectory[KESH_MAX_PATH] = "";

int wpnInitModule(const char* code, const char* greeting, IFMInterface* ifm, ObjectDLLClass* factory,
                  ObjectDLLClass** out) {
  // The shell comes first, since the greeting is printed through it.
  shellInit(code, ifm);
  shellPrintf("%s", greeting);
  g_WeaponClassObject = factory;
  if (out) *out = factory;
  return 3;
}

int wpnExitModule(const char* code) {
  g_WeaponClassObject = nullptr;
  return shellExit(code);
}

void wpnModuleFile(const char* name, char* out, int size) {
  if (g_WeaponModuleDirectory[0])
    pathCombine(g_WeaponModuleDirectory, name, out, size);
  else
    strCopy(out, name, size);
}

void WeaponFactoryBase::Initialize() {
  g_WeaponClassObject = this;
  // An empty folder is the mark for unknown: wpnModuleFile then copies the bare name.
  if (!dirGetCurrent(g_WeaponModuleDirectory, sizeof g_WeaponModuleDirectory)) g_WeaponModuleDirectory[0] = '\0';
}

void WeaponFactoryBase::Terminate() { g_WeaponClassObject = nullptr; }

void WeaponFactoryBase::BeginSession() { objWorldBeginSession(); }

void WeaponFactoryBase::EndSession() { objWorldEndSession(); }

int WeaponFactoryBase::DeleteObject(BaseObjectClass** object) {
  int result = object && *object ? (*object)->Release() : 0;
  // The caller's pointer is cleared whatever Release answers, so it cannot be used again after the
  // delete.
  if (object) *object = nullptr;
  return result;
}

void WeaponFactoryBase::BeginFrame() { objWorldBeginFrame(); }

int SmallObjectClass::GetInterface(int kind, void** out) {
  if (!out) return 0;
  if (kind == OBJECT_KIND_OBJECT || kind == OBJECT_KIND_BASE)
    *out = static_cast<BaseObjectClass*>(this);
  else if (kind == OBJECT_KIND_FACTORY)
    *out = g_WeaponClassObject;
  else
    *out = nullptr;
  return *out != nullptr;
}

int wpnRandomInt(int n) {
  if (n < 1 || !g_Shell.rnd) return 0;
  int v = g_Shell.rnd->rndGetInt(n);
  // Clamped to 0..n-1, so the result can index an array of n entries whatever the service answers.
  return v < 0 ? 0 : (v >= n ? n - 1 : v);
}

int wpnInsideWorld(const PositionClass& p) {
  if (!g_ObjWorld.wld) return 1;
  // Height plays no part: only x and y are tested.
  Position2Class at{p.x, p.y};
  return g_ObjWorld.wld->wldIsInsideBounds2D(&at);
}

int wpnReadFileBytes(const char* name, std::vector<uint8_t>* out) {
  // Emptied before any test, so a failed open leaves no bytes of an earlier file.
  out->clear();
  FMGInterface* fmg = g_Shell.fmg;
  if (!fmg || strIsEmpty(name)) return 0;
  int file = fmg->fmgOpenFile(name, 0);
  if (file == -1) return 0;
  // Read to the end in blocks: a catalog entry's size is only known by reading it.
  uint8_t block[16384];
  for (;;) {
    int n = fmg->fmgReadFile(file, block, sizeof block);
    if (n <= 0) break;
    out->insert(out->end(), block, block + n);
    // Tested after each block is appended, so the result can pass 64 MiB by less than one block;
    // the bytes read so far are kept and the answer is still 1.
    if (out->size() > (64u << 20)) break;  // no list file is that large
  }
  fmg->fmgCloseFile(file);
  return 1;
}

// Energy 100 and radius 10 become 75 and 9.5 for a setting of 2, and 400 and 20 for 0. The radius
// may be null, the energy may not.
void wpnScaleByEffectiveness(int effectiveness, float* energy, float* radius) {
  if (effectiveness == 1) return;
  if (effectiveness > 1) {
    *energy *= 0.75f;
    if (radius) *radius *= 0.95f;
  } else {
    *energy *= 4.0f;
    if (radius) *radius *= 2.0f;
  }
}

WeaponOptions wpnReadOptions() {
  // Without the options file both values stay 0, which wpnScaleByEffectiveness treats as energy x
  // 4, not as unchanged.
  WeaponOptions o{0, 0};
  if (BorrowedOptionsIni ini; ini) {
    o.weaponEffectiveness = ini->GetInt("GameplayOptions", "WeaponEffectiveness", 0);
    o.shadow = ini->GetInt("GraphicsOptions", "Shadow", 0);
  }
  return o;
}

ParticleEffectParams wpnEffectAt(const PositionClass& at) {
  ParticleEffectParams p{};
  p.position[0] = at.x;
  p.position[1] = at.y;
  p.position[2] = at.z;
  p.size = 1.0f;
  return p;
}

void wpnAddBlast(const PositionClass& at, float energy, float radius, float lifetime, int weapon, int attacker,
                 int excluded, int effect, int sound, int damageKind) {
  if (!g_ObjWorld.wld) return;
  WorldEvent e{};
  e.position[0] = at.x;
  e.position[1] = at.y;
  e.position[2] = at.z;
  e.damage = energy;
  e.radius = radius;
  e.lifetime = lifetime;
  e.attackerWeapon = weapon;
  e.attackerId = attacker;
  e.sourceId = excluded;
  e.effectId = effect;
  e.soundId = sound;
  e.damageClass = damageKind;
  g_ObjWorld.wld->wldAddEvent(&e);
}
