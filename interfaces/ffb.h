// FFB: force feedback on the joystick the flight binds it to. Unavailable is normal: every
// call is then harmless.
#pragma once
#include "types.h"

class FFBInterface {
 public:
  // The device of the event; null for none.
  virtual void ffbSetDevice(const DeviceEventClass* event) = 0;
  // Reads the effect definitions.
  virtual void ffbInitialize(const char* file) = 0;
  // Every effect id ends here.
  virtual void ffbShutdown() = 0;
  virtual void ffbStopAllEffects() = 0;
  // Non-zero when effects can be made.
  virtual int ffbIsAvailable() = 0;
  // Effect id, valid until ffbShutdown; -1 for an unknown name or no device.
  virtual int ffbCreateEffect(const char* name) = 0;
  virtual void ffbStartEffect(int id) = 0;
  virtual void ffbStopEffect(int id) = 0;
  virtual int ffbIsEffectPlaying(int id) = 0;
  // Gain 0..100.
  virtual void ffbSetEffectGain(int id, int gain) = 0;

 protected:
  ~FFBInterface() = default;
};
