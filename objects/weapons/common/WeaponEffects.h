// The impact and burst effect sets of the weapon and gun types: one per section name, read
// from the module's INI file, their names turned into effect and sound ids at session start.
#pragma once
#include <vector>

#include "interfaces/weapons.h"

class IniFileClass;

enum EffectSetKind : int {
  EFFECTS_OF_WEAPONS = 0,  // slot 0 is CraterModelName (no id), with CraterType
  EFFECTS_OF_GUNS = 1,     // slot 0 is TracerEmitterName (an emitter id)
};

class WeaponEffectListClass {
 public:
  ~WeaponEffectListClass() { Free(); }
  // Adds the name once (without regard to case); empty names are not added.
  void AddName(const char* section);
  // One set for every name added, read from its section.
  void Read(IniFileClass& ini, EffectSetKind kind);
  // Ids by name (PTS, SND); -1 for missing names or services. A weapon set without an air
  // burst takes the object hit's effect and sound.
  void ResolveIds();
  // Null for none; without regard to case.
  WeaponEffectsClass* Find(const char* section) const;
  void Free();
  int Count() const { return static_cast<int>(m_Sets.size()); }

 private:
  std::vector<char*> m_Names;
  std::vector<WeaponEffectsClass*> m_Sets;
  EffectSetKind m_Kind = EFFECTS_OF_WEAPONS;
};
