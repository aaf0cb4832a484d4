// Force feedback (FFB) through SDL's haptic devices, on the joystick that the
// flight binds it to. Without a haptic device every call is harmless and
// ffbIsAvailable answers 0; KESH_FFB_VIRTUAL=1 makes it available anyway and
// logs the calls (for tests of the callers).
//
// The effect file is an INI file of sections [Effect01], [Effect02], ...:
//   Name       the name ffbCreateEffect asks for
//   Type       CONSTANT, SINE or RUMBLE          (default CONSTANT)
//   Magnitude  0..10000, scaled by the gain       (default 10000)
//   Period     milliseconds, for SINE             (default 100)
//   Duration   milliseconds; 0 plays until stopped (default 0)
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/ffb.h"

struct _SDL_Haptic;

namespace stickreader {

class InputManagerClass;

class ForceFeedbackClass final : public FFBInterface {
 public:
  explicit ForceFeedbackClass(InputManagerClass* input) : m_Input(input) {}
  ForceFeedbackClass(const ForceFeedbackClass&) = delete;
  ForceFeedbackClass& operator=(const ForceFeedbackClass&) = delete;
  ~ForceFeedbackClass();

  // Starts SDL's haptic subsystem; reads KESH_FFB_VIRTUAL.
  void Initialize();
  void Shutdown();
  int GetDefinitionCount() const { return static_cast<int>(m_Definitions.size()); }

  // FFBInterface
  void ffbSetDevice(const DeviceEventClass* event) override;
  void ffbInitialize(const char* file) override;
  void ffbShutdown() override;
  void ffbStopAllEffects() override;
  int ffbIsAvailable() override;
  int ffbCreateEffect(const char* name) override;
  void ffbStartEffect(int id) override;
  void ffbStopEffect(int id) override;
  int ffbIsEffectPlaying(int id) override;
  void ffbSetEffectGain(int id, int gain) override;

 private:
  enum EffectType { CONSTANT, SINE, RUMBLE };
  struct Definition {
    std::string name;
    EffectType type = CONSTANT;
    int magnitude = 10000;
    int periodMs = 100;
    int durationMs = 0;
  };
  struct Effect {
    Definition def;
    int sdlId = -1;  // -1 when virtual
    int gain = 100;
    bool playing = false;
    uint32_t startMs = 0;
  };

  Effect* FindEffect(int id);
  int Upload(Effect& effect, bool update);
  void DestroyEffects();
  void CloseDevice();

  InputManagerClass* m_Input;
  bool m_SdlHaptic = false;
  bool m_Virtual = false;
  _SDL_Haptic* m_Haptic = nullptr;
  std::vector<Definition> m_Definitions;
  std::vector<Effect> m_Effects;  // id = index
};

}  // namespace stickreader
