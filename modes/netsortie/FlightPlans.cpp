// The four flights' plans, apart from the mode: the cooperative lobby shows the same plan.
#include "NetsortieControl.h"
#include "interfaces/missiondata.h"

// Fills one entry for each flight; targetFlight is the index of another flight in the same plan,
// or -1 for none. Flights 0 and 1 are the friendly side, 2 and 3 the enemy's. For MISSION_ESCORT,
// flight 0 escorts flight 1, which strikes, while flights 2 and 3 both intercept flight 0.
void NetsortieControlClass::PlanFlights(int m, CoopFlightPlan out[COOP_FLIGHTS]) {
  auto set = [&](CoopFlightPlan a, CoopFlightPlan b, CoopFlightPlan c, CoopFlightPlan d) {
    out[0] = a, out[1] = b, out[2] = c, out[3] = d;
  };
  switch (m) {
    case MISSION_SWEEP: set({MISSION_SWEEP, 2}, {MISSION_SWEEP, 3}, {MISSION_CAP, 0}, {MISSION_CAP, 1}); break;
    case MISSION_CAP: set({MISSION_CAP, 2}, {MISSION_CAP, 3}, {MISSION_SWEEP, 0}, {MISSION_SWEEP, 1}); break;
    case MISSION_INTERCEPT:
      set({MISSION_INTERCEPT, 2}, {MISSION_INTERCEPT, 2}, {MISSION_STRIKE, -1}, {MISSION_ESCORT, 2});
      break;
    case MISSION_ESCORT:
      set({MISSION_ESCORT, 1}, {MISSION_STRIKE, -1}, {MISSION_INTERCEPT, 0}, {MISSION_INTERCEPT, 0});
      break;
    case MISSION_STRIKE:
      set({MISSION_STRIKE, -1}, {MISSION_ESCORT, 0}, {MISSION_INTERCEPT, 0}, {MISSION_INTERCEPT, 0});
      break;
    case MISSION_ARMED_RECON:
    case MISSION_RECON: set({m, -1}, {MISSION_ESCORT, 0}, {MISSION_CAP, 0}, {MISSION_CAP, 1}); break;
    case MISSION_BALLOON_BUSTING:
      set({m, -1}, {MISSION_SWEEP, 3}, {MISSION_BALLOON_DEFENSE, -1}, {MISSION_CAP, 1});
      break;
    case MISSION_BALLOON_DEFENSE:
      set({m, -1}, {MISSION_CAP, 3}, {MISSION_BALLOON_BUSTING, -1}, {MISSION_SWEEP, 1});
      break;
    // A type without a case of its own still gets a full plan: flight 0 flies it with no target
    // flight, and the other three fly sweeps.
    default: set({m, -1}, {MISSION_SWEEP, 3}, {MISSION_SWEEP, 0}, {MISSION_SWEEP, 1}); break;
  }
}
