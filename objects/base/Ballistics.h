// Weapon ballistics: drag by Mach number with the motor off and on, a missile's largest
// manoeuvre force, where a released weapon meets the target's height and the elevation of the
// line to that point. The weapon is a point mass stepped with drag, gravity and thrust; the
// environment comes from the module's world (ENV, gravity).
#pragma once
#include "VectorClass.h"
#include "interfaces/weapons.h"

// The weapon type is the missile module's record (interfaces/weapons.h): mass, reference area,
// the two drag coefficients, the motor phases (ignition delay, boost and sustain), the lift
// coefficient and the manoeuvre limit.

float balSupersonicDrag(const WeaponTypeRecord* type, double altitude);
float balDragCoefficient(double altitude, float mach, const WeaponTypeRecord* type);
float balDragCoefficientPowered(double altitude, float mach, const WeaponTypeRecord* type);
float balManeuverLimit(float dynamicPressure, float factor, const WeaponTypeRecord* type);
// The drag term of a round per second per m/s of speed, before the ballistic table's value:
// density x speed of sound x the gun's drag factor x 0.8 / its drag divisor (one at or below 0).
float balRoundDragFactor(float density, float speedOfSound, const GunTypeRecord* gun);
// The horizontal offset of the impact from the release point; (0, 0) for a release at or
// below the target.
void balBombImpactOffset(float out[2], float releaseAltitude, float targetAltitude, const VectorClass* velocity,
                         const WeaponTypeRecord* type);
void balPoweredImpactOffset(float out[2], float releaseAltitude, float targetAltitude, const VectorClass* velocity,
                            const WeaponTypeRecord* type, const VectorClass* thrustDirection);
// Radians above (positive) or below the horizontal of the line from the release point to the
// end of the flight toward a target range metres ahead.
float balAimElevation(float releaseAltitude, float targetAltitude, float range, const VectorClass* velocity,
                      const WeaponTypeRecord* type, const VectorClass* direction);
