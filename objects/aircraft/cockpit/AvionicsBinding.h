// Only the type the player flies has its cockpit graphics and its avionics loaded. Binding it
// loads the avionics module its data names (a plain module name: every module of ours lives in
// the system folder) unless AVN is there already, and its cockpit graphics; unbinding gives
// both back; the module this code loaded is freed when the flight ends.
#pragma once

class JetbodyTypeList;

void acftLoadAvionics(JetbodyTypeList* list, int index);
void acftReleaseTypeCockpit(JetbodyTypeList* list, int index);
// Every type whose cockpit graphics are loaded, and the bound type.
void acftReleaseAllCockpits(JetbodyTypeList* list);
// The end of the flight: the bound type released, then the module this code loaded freed.
void acftEndFlightAvionics(JetbodyTypeList* list);
