/*
 * Builds the effect sets of weapon or gun types in three stages that must run in order: AddName
 * collects section names, Read makes one set per name, and ResolveIds turns the strings read into
 * ids. Find then looks a set up by its section. The list owns names, sets and strings, so a
 * pointer from Find is valid only until Free.
 */
#include "WeaponEffects.h"

#include "IniFile.h"
#include "IniValues.h"
#include "ObjectWorld.h"
#include "Text.h"
#include "interfaces/pts.h"

namespace {

// Read stores the value of key i in slot i, so the order must follow the effect slot numbers; the
// two tables differ only in their first key.
const char* const kWeaponKeys[EFFECT_SLOT_COUNT] = {
    "CraterModelName",     "GroundHitEffectName", "GroundHitSoundName", "WaterHitEffectName",
    "WaterHitSoundName",   "ObjectHitEffectName", "ObjectHitSoundName", "ArmorHitEffectName",
    "ArmorHitSoundName",   "AirBurstEffectName",  "AirBurstSoundName",
};
const char* const kGunKeys[EFFECT_SLOT_COUNT] = {
    "TracerEmitterName",   "GroundHitEffectName", "GroundHitSoundName", "WaterHitEffectName",
    "WaterHitSoundName",   "ObjectHitEffectName", "ObjectHitSoundName", "ArmorHitEffectName",
    "ArmorHitSoundName",   "AirBurstEffectName",  "AirBurstSoundName",
};

// From EFFECT_GROUND_HIT on, effects and sounds alternate: offset 0 is an effect, 1 its sound, 2
// the next effect.
bool isSound(int slot) { return slot >= EFFECT_GROUND_HIT && (slot - EFFECT_GROUND_HIT) % 2 == 1; }

}  // namespace

void WeaponEffectListClass::AddName(const char* section) {
  if (strIsEmpty(section)) return;
  for (char* n : m_Names)
    if (strEqual(n, section, 0)) return;
  m_Names.push_back(strDuplicate(section));
}

void WeaponEffectListClass::Read(IniFileClass& ini, EffectSetKind kind) {
  m_Kind = kind;
  const char* const* keys = kind == EFFECTS_OF_GUNS ? kGunKeys : kWeaponKeys;
  for (const char* name : m_Names) {
    auto* set = new WeaponEffectsClass();
    set->section = strDuplicate(name);
    for (int i = 0; i < EFFECT_SLOT_COUNT; ++i) {
      set->names[i] = iniGetStringDup(&ini, name, keys[i], 0);
      set->ids[i] = -1;
    }
    set->craterType = kind == EFFECTS_OF_WEAPONS ? ini.GetInt(name, "CraterType", 0) : 0;
    // Sets are appended, so Free belongs before a second Read; otherwise Find keeps answering the
    // older set.
    m_Sets.push_back(set);
  }
}

void WeaponEffectListClass::ResolveIds() {
  PTSInterface* pts = g_ObjWorld.pts;
  for (WeaponEffectsClass* set : m_Sets) {
    for (int i = 0; i < EFFECT_SLOT_COUNT; ++i) {
      const char* name = set->names[i];
      if (i == EFFECT_SLOT_FIRST)
        set->ids[i] = m_Kind == EFFECTS_OF_GUNS && name && pts ? pts->ptsGetEmitterId(name) : -1;
      else
        set->ids[i] = isSound(i) ? objSoundId(name) : objEffectId(name);
    }
    // Runs after the loop because the object hit's ids must be known. The name is tested, not the
    // id: a burst that is named but not found does not fall back.
    if (m_Kind == EFFECTS_OF_WEAPONS) {
      if (!set->names[EFFECT_AIR_BURST]) set->ids[EFFECT_AIR_BURST] = set->ids[EFFECT_OBJECT_HIT];
      if (!set->names[EFFECT_AIR_BURST_SOUND]) set->ids[EFFECT_AIR_BURST_SOUND] = set->ids[EFFECT_OBJECT_HIT_SOUND];
    }
  }
}

WeaponEffectsClass* WeaponEffectListClass::Find(const char* section) const {
  if (strIsEmpty(section)) return nullptr;
  for (WeaponEffectsClass* set : m_Sets)
    if (strEqual(set->section, section, 0)) return set;
  return nullptr;
}

void WeaponEffectListClass::Free() {
  for (WeaponEffectsClass* set : m_Sets) {
    strFree(&set->section);
    for (char*& n : set->names) strFree(&n);
    delete set;
  }
  m_Sets.clear();
  for (char*& n : m_Names) strFree(&n);
  m_Names.clear();
}
