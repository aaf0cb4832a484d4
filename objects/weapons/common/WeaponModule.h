// What the six weapon modules share around their objects: the module entries, a factory base
// with the operations they all do alike, the small object base (an object that answers only
// itself and its factory), and the folder the module was initialised in, where it reads its
// INI file at every session start.
#pragma once
#include <cstdint>
#include <vector>

#include "interfaces/obj.h"
#include "interfaces/pts.h"
#include "interfaces/types.h"
#include "PositionClass.h"

class IFMInterface;

// Set by the factory's Initialize, cleared by its Terminate and the module's exit: kind 1 of
// every object of the module.
extern ObjectDLLClass* g_WeaponClassObject;
// The current folder when the factory was initialised (the object manager's data folder).
extern char g_WeaponModuleDirectory[KESH_MAX_PATH];

// InitObjectDLL: the shell with the module code, the greeting, the factory; answers 3.
int wpnInitModule(const char* code, const char* greeting, IFMInterface* ifm, ObjectDLLClass* factory,
                  ObjectDLLClass** out);
// ExitObjectDLL after the module has freed its data: answers shellExit.
int wpnExitModule(const char* code);
// out = the module folder joined with the name.
void wpnModuleFile(const char* name, char* out, int size);

class WeaponFactoryBase : public ObjectDLLClass {
 public:
  // Keeps the class object and the module folder.
  void Initialize() override;
  void Terminate() override;
  // The shared world of the module (objects/base).
  void BeginSession() override;
  void EndSession() override;
  // No type list: *out untouched.
  void** GetTypeList(void** out) override { return out; }
  int DeleteObject(BaseObjectClass** object) override;
  // Caches the current camera.
  void BeginFrame() override;
  void EndFrame() override {}
  void Reserved9() override {}
};

// Answers kinds 0 and 2 (itself) and 1 (the factory) only.
class SmallObjectClass : public BaseObjectClass {
 public:
  int GetInterface(int kind, void** out) override;
};

// An effect's start at a position, size 1 (the rest cleared).
ParticleEffectParams wpnEffectAt(const PositionClass& position);

// A blast through the world's event queue (the world damages what it reaches, the mission
// targets, and plays the effect and sound when they are not -1).
void wpnAddBlast(const PositionClass& at, float energy, float radius, float lifetime, int weapon, int attacker,
                 int excluded, int effect, int sound, int damageKind);

// A random integer 0..n-1 from the shell's RND (0 without it or for n below 1).
int wpnRandomInt(int n);
// Whether the position lies inside the world's rectangle (1 without a world manager).
int wpnInsideWorld(const PositionClass& position);

// The whole file through the file manager (so also from a catalog); 0 when it cannot be had.
int wpnReadFileBytes(const char* name, std::vector<uint8_t>* out);

// What the player's weapons do by GameplayOptions WeaponEffectiveness: 1 as they are; above 1
// the energy x 0.75 and the blast radius x 0.95; 0 or below the energy x 4 and the radius x 2.
void wpnScaleByEffectiveness(int effectiveness, float* energy, float* radius);
// GameplayOptions/WeaponEffectiveness and GraphicsOptions/Shadow (both 0 when missing).
struct WeaponOptions {
  int weaponEffectiveness;
  int shadow;
};
WeaponOptions wpnReadOptions();
