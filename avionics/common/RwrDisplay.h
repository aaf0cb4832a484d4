// The radar-warning receiver: which radars illuminate the aircraft. It reads the radar state
// and target every aircraft and ground object publishes on its signature interface, draws a
// symbol for each emitter whose radar reaches the aircraft into its own render target (the
// cockpit's warning-receiver instrument shows it), and sounds a tone while a radar tracks or
// locks the aircraft. Section "RWR" of the avionics data file describes it.
#pragma once
#include <cstdint>

#include "AvionicsServices.h"
#include "DisplayKit.h"
#include "PositionClass.h"
#include "VectorClass.h"

class IniFileClass;

enum RwrType : int {
  RWR_NONE = 0,
  RWR_AUDIO_ONLY = 1,
  RWR_3_RING = 2,
  RWR_12_LIGHTS = 3,
  RWR_TEWS = 4,
};

// The tone of the strongest threat seen between two tone updates.
enum RwrToneState : int {
  RWR_TONE_NONE = 0,
  RWR_TONE_TRACKED = 1,
  RWR_TONE_LOCKED = 2,
};

// 0..4 by the key's text, without regard to case; 0 when empty or no type name.
int rwrTypeFromName(IniFileClass* ini, const char* section, const char* key);

class RwrDisplayClass {
 public:
  // The symbol textures in the order of their keys.
  enum { AIR_SEARCH, AIR_TRACK, AIR_LOCK, GROUND_SEARCH, GROUND_TRACK, GROUND_LOCK, SYMBOL_COUNT };

  // dataFileName is the file the ini was read from: the tones are its sections.
  void Load(IniFileClass* dataFile, const char* dataFileName);
  void Attach(BaseObjectClass* aircraft);
  void Update(float dt);
  // Inside BeginDisplayDraw .. EndDisplayDraw, once per drawn frame.
  void Draw();
  // Plays, switches or stops the tone by what the drawings since the last call saw.
  void UpdateTone();
  void ReleaseTextures();
  // Stops the tone and gives the two sounds back.
  void ReleaseSounds();
  int GetTexture() const { return m_RenderTarget; }
  int GetType() const { return m_Type; }

  // One enumerated object; also the callback's work.
  void EmitterStep(BaseObjectClass* object, int ground);

  AvionicsObjectRef m_Owner;
  PositionClass m_OwnPosition = {0.0, 0.0, 0.0};
  VectorClass m_OwnAngles = {0.0f, 0.0f, 0.0f};  // pitch, heading, roll
  int32_t m_Type = RWR_NONE;
  int32_t m_RenderTarget = -1;
  int32_t m_Texture = -1;
  int32_t m_HasDisplay = 0;
  int32_t m_Width = 0, m_Height = 0;
  float m_SearchRadius = 0.0f, m_TrackRadius = 0.0f, m_LockRadius = 0.0f;
  float m_SearchSize = 0.0f, m_TrackSize = 0.0f, m_LockSize = 0.0f;
  FlasherClass m_SearchFlasher, m_TrackFlasher, m_LockFlasher;
  int32_t m_TrackSound = -1, m_LockSound = -1;
  int32_t m_ToneRequested = 0;
  int32_t m_ToneState = RWR_TONE_NONE;
  int32_t m_PreviousToneState = RWR_TONE_NONE;
  int32_t m_ToneChannel = -1;
  int32_t m_SymbolTextures[SYMBOL_COUNT] = {-1, -1, -1, -1, -1, -1};
  int32_t m_ClearFrames = 0;

 private:
  void UpdateOwnState(BaseObjectClass* owner);
};
