// The flight probe's avionics part (FlightProbeAvionics.cpp), called from the probe's factory.
#pragma once

// At the session's start.
void e2eAvionicsBegin();
// At each frame's object pass, drawn or not; shotKey when the screenshot key is down.
void e2eAvionicsFrame(int frame, int shotKey);
