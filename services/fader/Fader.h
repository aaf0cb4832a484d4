// FaderClass: the FAD service. Two independent fade channels, picture and sound,
// advanced by the caller each frame; each running channel's level goes out as a
// percentage to the renderer (or, without one, the display manager) and to the
// sound manager.
#pragma once
#include "interfaces/dsp.h"
#include "interfaces/fad.h"
#include "interfaces/gfx.h"
#include "interfaces/snd.h"

namespace fader {

// One channel. Directions: 0 fading out, 1 fading in.
struct FadeChannelClass {
  int m_Running = 0;
  int m_Direction = 0;
  float m_Remaining = 0.0f;        // seconds
  float m_DefaultDuration = 0.0f;  // seconds

  // A fade already running the same way keeps its remaining time.
  void Start(int direction, float seconds);
  // Advances by dt and answers the level 0..1 (100 % = 1); stops at the end.
  float Step(float dt);
  void Clear() { *this = FadeChannelClass{}; }
};

class FaderClass final : public FADInterface {
 public:
  enum { FADE_OUT = 0, FADE_IN = 1 };

  // The outputs; each may be null (that tag was not registered at load).
  void Attach(GFXInterface* gfx, DSPInterface* dsp, SNDInterface* snd);
  // Both channels idle with default 0, as at load.
  void Reset();

  void fadSetDefaultTime(float seconds) override;
  void fadSetSoundDefaultTime(float seconds) override;
  void fadSetPictureDefaultTime(float seconds) override;
  int fadFadeOut(float seconds) override;
  int fadFadeIn(float seconds) override;
  int fadFadeSoundOut(float seconds) override;
  int fadFadeSoundIn(float seconds) override;
  int fadFadePictureOut(float seconds) override;
  int fadFadePictureIn(float seconds) override;
  int fadUpdateMs(unsigned int milliseconds) override;
  int fadUpdate(float seconds) override;

 private:
  GFXInterface* m_Gfx = nullptr;
  DSPInterface* m_Dsp = nullptr;
  SNDInterface* m_Snd = nullptr;
  FadeChannelClass m_Sound;
  FadeChannelClass m_Picture;
};

}  // namespace fader
