/*
 * Runs a sound and a picture fade as two countdowns and sends their levels out as percentages.
 * Each fade call starts its channel or channels and then goes through fadUpdate with a zero step,
 * so one path does the sending. After that the caller's updates move the time on until a channel
 * reaches its end and clears its own m_Running. Default times have to be set before a fade starts,
 * since they are both the fallback length and the divisor that turns remaining time into a level.
 */
#include "Fader.h"

namespace fader {

namespace {

// Truncates rather than rounds, so 0.999 gives 99 and only a full 1.0 gives 100.
int ToPercent(float level) { return static_cast<int>(level * 100.0f); }

}  // namespace

void FadeChannelClass::Start(int direction, float seconds) {
  if (m_Running && m_Direction == direction) return;
  m_Running = 1;
  m_Direction = direction;
  // Zero or a negative time means the default. Turning a running fade round also lands here, so
  // its level restarts instead of carrying on from where it was.
  m_Remaining = seconds > 0.0f ? seconds : m_DefaultDuration;
}

float FadeChannelClass::Step(float dt) {
  m_Remaining -= dt;
  float level = 0.0f;
  if (m_Remaining > 0.0f) {
    // A time longer than the default holds at the start value until the rest
    // falls below the default; remaining < default also keeps the division safe.
    level = m_Remaining < m_DefaultDuration ? m_Remaining / m_DefaultDuration : 1.0f;
  } else {
    m_Running = 0;
  }
  return m_Direction == FaderClass::FADE_IN ? 1.0f - level : level;
}

void FaderClass::Attach(GFXInterface* gfx, DSPInterface* dsp, SNDInterface* snd) {
  m_Gfx = gfx;
  m_Dsp = dsp;
  m_Snd = snd;
}

void FaderClass::Reset() {
  m_Sound.Clear();
  m_Picture.Clear();
}

void FaderClass::fadSetDefaultTime(float seconds) {
  fadSetSoundDefaultTime(seconds);
  fadSetPictureDefaultTime(seconds);
}

void FaderClass::fadSetSoundDefaultTime(float seconds) { m_Sound.m_DefaultDuration = seconds; }

void FaderClass::fadSetPictureDefaultTime(float seconds) { m_Picture.m_DefaultDuration = seconds; }

int FaderClass::fadFadeOut(float seconds) {
  m_Sound.Start(FADE_OUT, seconds);
  m_Picture.Start(FADE_OUT, seconds);
  // The zero step sends the first level at once; with nothing left to run it also ends the fade
  // and answers 1.
  return fadUpdate(0.0f);
}

int FaderClass::fadFadeIn(float seconds) {
  m_Sound.Start(FADE_IN, seconds);
  m_Picture.Start(FADE_IN, seconds);
  return fadUpdate(0.0f);
}

int FaderClass::fadFadeSoundOut(float seconds) {
  m_Sound.Start(FADE_OUT, seconds);
  return fadUpdate(0.0f);
}

int FaderClass::fadFadeSoundIn(float seconds) {
  m_Sound.Start(FADE_IN, seconds);
  return fadUpdate(0.0f);
}

int FaderClass::fadFadePictureOut(float seconds) {
  m_Picture.Start(FADE_OUT, seconds);
  return fadUpdate(0.0f);
}

int FaderClass::fadFadePictureIn(float seconds) {
  m_Picture.Start(FADE_IN, seconds);
  return fadUpdate(0.0f);
}

int FaderClass::fadUpdateMs(unsigned int milliseconds) {
  return fadUpdate(static_cast<float>(milliseconds) * 0.001f);
}

int FaderClass::fadUpdate(float seconds) {
  int ran = 0;
  int stopped = 0;
  if (m_Picture.m_Running) {
    ++ran;
    int percent = ToPercent(m_Picture.Step(seconds));
    // The menu phase has no renderer: the display manager fades its screens.
    if (m_Gfx)
      m_Gfx->gfxSetFadeLevel(percent);
    else if (m_Dsp)
      m_Dsp->dspSetFadeLevel(percent);
    stopped += !m_Picture.m_Running;
  }
  if (m_Sound.m_Running) {
    ++ran;
    int percent = ToPercent(m_Sound.Step(seconds));
    if (m_Snd) m_Snd->sndSetFadeLevel(percent);
    stopped += !m_Sound.m_Running;
  }
  // Answers 1 only in the call where the last running channels stop; an idle update answers 0.
  return ran > 0 && stopped == ran ? 1 : 0;
}

}  // namespace fader
