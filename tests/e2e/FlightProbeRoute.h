// The flight probe's mission log (FlightProbeRoute.cpp).
#pragma once

// Logs the prepared mission's flights and their waypoints; called as the flight begins.
void e2eLogMissionRoutes();
