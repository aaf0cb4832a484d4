// The flight probe's weapons, ground-unit and formation log (FlightProbeShows.cpp).
#pragma once
#include "interfaces/gfx.h"
#include "interfaces/obj.h"

void e2eShowsBeginSession();
// Once a frame; `shotKey` while the screenshot key is down.
void e2eShowsFrame(OBJInterface* obj, CameraClass* camera, bool shotKey);
