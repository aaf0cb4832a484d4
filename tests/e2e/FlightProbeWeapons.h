// The flight probe's weapons show (FlightProbeWeapons.cpp): its start with each flight, and its
// step once a frame, the frame counted from 1.
#pragma once
#include "interfaces/obj.h"

void e2eWeaponsBegin();
void e2eWeaponsFrame(OBJInterface* obj, int frame);
