// SND: the sound manager. One-shot sounds, positioned sounds on channels and one stream.
// Volumes and fade levels are percentages 0..100.
#pragma once
#include <cstdint>
#include "forward.h"

class SNDInterface {
 public:
  // Before any sound is used.
  virtual void sndSetDirectory(const char* path) = 0;
  virtual void sndLoadSoundList(const char* file) = 0;
  virtual void sndFinishLoading() = 0;
  virtual void sndUnloadSoundList() = 0;
  // Handles and sndFindSound ids are one name space; a name already loaded answers that
  // sound. -1 (also written to *handle) when it cannot be loaded: never play it.
  virtual int sndLoadSound(int* handle, const char* nameOrFile, int flags) = 0;
  // A sound with the settings of the template sound; -1 as sndLoadSound.
  virtual int sndLoadSoundLike(int* handle, const char* nameOrFile, int templateId) = 0;
  // A sound described by the section `name` of a data file; -1 as sndLoadSound.
  virtual int sndLoadSoundFromData(int* handle, const char* name, const char* dataFile, int flags) = 0;
  // A sound already loaded; -1 when none has that name.
  virtual int sndFindSound(const char* name) = 0;
  // Frees one sound and sets *handle to -1.
  virtual void sndUnloadSound(int* handle) = 0;
  virtual void sndReleaseAllSounds() = 0;
  // Audible range in metres.
  virtual float sndGetSoundRange(int id) = 0;
  virtual int16_t sndGetSoundValue(int id) = 0;
  virtual void sndSetOutputFormat(int bitsPerSample, int frequency) = 0;
  virtual void sndSetFadeLevel(int percent) = 0;
  virtual void sndSetSoundVolume(int percent) = 0;
  virtual void sndSetStreamVolume(int percent) = 0;
  virtual void sndStopAllSounds() = 0;
  // Not positioned. A channel of -1 (or a stale one) gets a new channel written back; a
  // channel already playing that sound keeps running. channel may be null.
  virtual int sndPlaySound(int* channel, int sound, int flags) = 0;
  // source begins with the world position (3 doubles, metres); nothing else of it is read.
  // -1 or a stale channel: a fresh channel is written back; a playing one is refreshed.
  virtual int sndPlaySound3D(int* channel, int sound, const void* source, int flags) = 0;
  // Stops and sets *channel to -1.
  virtual void sndStopSound(int* channel) = 0;
  // 0 once the channel has finished.
  virtual int sndIsPlaying(int channel) = 0;
  virtual void sndSetVolume(int channel, int percent) = 0;
  // Playback rate in percent of the sound's own (100 as recorded, 200 an octave up); the
  // callers hold pitch factors, not the files' sample rates.
  virtual void sndSetFrequency(int channel, int percent) = 0;
  virtual void sndSetSoundVelocity(int channel, const VectorClass* velocity) = 0;
  virtual void sndSetListenerPosition(const PositionClass* position) = 0;
  virtual void sndSetListenerVelocity(const VectorClass* velocity) = 0;
  virtual void sndSetListenerOrientation(const MatrixClass* orientation) = 0;
  virtual void sndUpdate() = 0;
  // 0 once a non-looping stream has ended.
  virtual int sndIsStreamPlaying() = 0;
  // One stream: a new one replaces the one playing.
  virtual void sndPlayStream(const char* file, int loop) = 0;
  virtual void sndStopStream() = 0;

 protected:
  ~SNDInterface() = default;
};
