// What a gun keeps from round to round, the same for an aircraft's guns and a unit's: the
// timers, this burst's rounds, the rounds left, the tracer sequence, and the handles of its
// burst's event-log entry, its muzzle flash and its sound slot. When a round is due, how a burst
// starts and ends, and jams and reloads stay each gun's own rules.
#pragma once
#include <cstdint>

#include "PositionClass.h"
#include "TracerSequence.h"

struct GunFiringState {
  PositionClass muzzle = {0.0, 0.0, 0.0};  // where the last rounds left
  float nextRound = 0.0f;                  // s until the next round
  float flash = 0.0f;                      // s the muzzle flash still shows
  int16_t burstRounds = 0;                 // rounds of the burst so far
  int16_t ammo = 0;
  TracerSequenceClass tracers;
  int32_t eventEntry = -1;   // the burst's entry in the mission's event log
  int32_t flashHandle = -1;  // the particle system's flash effect
  int16_t soundSlot = -1;    // the owner's sound slot of the firing loop
};
