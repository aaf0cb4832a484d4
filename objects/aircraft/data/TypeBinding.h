// Binding a type to the running flight (model, node, emitter, sound and gun ids, wheel geometry,
// component order, ground attitude, gunner links) and freeing a type's data.
#pragma once

struct AircraftTypeClass;

// The default pilot figure of the flight, loaded when the flight begins.
struct TypeBindingDefaults {
  int pilotModelId = -1;
  int pilotHeadNodeId = -1;
};
extern TypeBindingDefaults g_TypeBindingDefaults;

// The attitude standing on the gear: pitch in radians, the height of the centre of gravity.
struct GroundAttitude {
  float pitch;
  float height;
};

// Once per type and flight; with the aircraft data directory current (the model is found there).
void acftLoadType(AircraftTypeClass* type);
// Components, their aerodynamic and system records and the cockpit data; the type stays listed.
void acftFreeTypeData(AircraftTypeClass* type);
void acftBuildComponentOrder(AircraftTypeClass* type);
void acftComputeGroundAttitude(AircraftTypeClass* type);
// The least-squares line z = slope y + intercept through the contact points (forward y, up z).
GroundAttitude acftFitGroundAttitude(const float* y, const float* z, int n);
