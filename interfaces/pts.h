// PTS: the particle system. Effects (bursts that end by themselves) and emitters (streams
// kept alive by their callers), stepped per sub-step and drawn in each scene pass.
#pragma once
#include <cstdint>
#include "forward.h"

// Where and how an effect starts or an emitter runs. Callers keep one cleared record each.
struct ParticleEffectParams {
  double position[3];   // world metres
  float velocity[3];    // m/s
  float direction[3];   // a muzzle flash's unit aim, or an emitter's pitch, heading, roll
  float size;           // 1.0 unless a caller sets a size
  float unused;
};
static_assert(sizeof(ParticleEffectParams) == 56);

class PTSInterface {
 public:
  // Detail 0..3; 0 keeps every effect, with fewer particles.
  virtual void ptsLoadSparkworksData(const char* file, int detail) = 0;
  virtual void ptsUnloadData() = 0;
  // Effect and emitter ids are one name space; -1 for an unknown or empty name.
  virtual int ptsGetEffectId(const char* name) = 0;
  virtual int ptsGetEmitterId(const char* name) = 0;
  // *handle -1 (or an ended handle): starts the effect and writes its handle; a live handle
  // is refreshed. extra: 0, or a flare's age fraction.
  virtual void ptsCreateEffect(int* handle, int effectId, const ParticleEffectParams* params, float extra) = 0;
  // Starts or continues a persistent effect; it dies out when no longer updated.
  virtual void ptsUpdateEmitter(int* handle, int emitterId, const ParticleEffectParams* params, float extra) = 0;
  virtual void ptsUpdate(float seconds) = 0;
  // Into the current scene.
  virtual void ptsRender() = 0;
  virtual void ptsSetViewPosition(const PositionClass* position) = 0;
  virtual void ptsSetViewVelocity(const VectorClass* velocity) = 0;
  virtual void ptsSetViewOrientation(const MatrixClass* orientation) = 0;
  // The wind at the eye.
  virtual void ptsSetWindVelocity(const VectorClass* velocity) = 0;
  // 0 night .. 1 day.
  virtual void ptsSetLightLevel(float level) = 0;

 protected:
  ~PTSInterface() = default;
};
