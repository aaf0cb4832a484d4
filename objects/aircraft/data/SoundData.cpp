// The fifteen sound names of the base set ("BaseSoundType") and of a type ("Sound"), and the
// two wind curves.
#include "DataReaders.h"
#include "IniFile.h"

// Reads sound settings from whichever section the caller names, so the base set and a type share
// one reader. Names are fetched by walking this list, whose order must match the sound kinds that
// index the names and ids.
const char* const kSoundNameKeys[SOUND_KIND_COUNT] = {
    "BreathingSoundName",    "WindSoundName",     "StallSoundName",    "EngineSoundName",
    "AfterburnerSoundName",  "DamagedEngineSoundName", "GearsSoundName", "FlapsSoundName",
    "AirbrakesSoundName",    "LandingSoundName",  "GunJamSoundName",   "GunReloadSoundName",
    "GunOutOfAmmoSoundName", "GunUnjamSoundName", "GunUnjamFailSoundName",
};

void acftReadSoundNames(const AcftReadContext& c, AircraftSoundDataClass* o, const char* s) {
  for (int k = 0; k < SOUND_KIND_COUNT; ++k) {
    acftReadText(c, s, kSoundNameKeys[k], "", o->names[k], ACFT_NAME);
    // -1 marks a sound without an id yet; only the name is known at this point.
    o->ids[k] = -1;
  }
  o->audibleRangeSquared = 0.0f;
  o->engineSoundPosition = c.ini && c.ini->KeyExists(s, "EngineSoundPosition")
                               ? acftReadBodyPosition(c, s, "EngineSoundPosition")
                               : VectorClass{0, 0, 0};
}

void acftReadWindSound(const AcftReadContext& c, WindSoundDataClass* o, const char* s) {
  o->minSpeed = acftReadFloat(c, s, "MinSpeed", 100.0f);
  o->minFrequency = acftReadFloat(c, s, "MinFreq", 0.8f);
  // Falls back to the minimum speed just read, as the volume curve does below, so changing
  // MinSpeed alone moves the start of both curves.
  o->minFrequencySpeed = acftReadFloat(c, s, "MinFreqSpeed", o->minSpeed);
  o->maxFrequency = acftReadFloat(c, s, "MaxFreq", 1.6f);
  o->maxFrequencySpeed = acftReadFloat(c, s, "MaxFreqSpeed", 200.0f);
  o->minVolume = acftReadFloat(c, s, "MinVolume", 10.0f);
  o->minVolumeSpeed = acftReadFloat(c, s, "MinVolumeSpeed", o->minSpeed);
  o->maxVolume = acftReadFloat(c, s, "MaxVolume", 100.0f);
  o->maxVolumeSpeed = acftReadFloat(c, s, "MaxVolumeSpeed", 600.0f);
}
