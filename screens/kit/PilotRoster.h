// The pilot list as the screens show it: a LIST item whose entry 0 stands for a new pilot and
// whose other entries are the pilots, paired with an id list of their section numbers (so
// that two pilots of the same name, or a pilot without one, each keep their own entry).
#pragma once

class ListClass;
class ListFieldItemClass;

// A new pilot with these names, made current; 1 when made.
int pltCreatePilot(const char* lastName, const char* firstName, const char* callsign);
// The pilot the options' [Pilot] section names.
int pltCreateDefaultPilot();

// Entry 0 the new-pilot text, then the pilots (the default one made first when the list is
// empty); the current pilot selected. ids receives 0 for entry 0, then the section numbers.
void pltFillPilotList(ListFieldItemClass* list, ListClass* ids);
// Entry 0 opens the new-pilot popup; another entry makes its pilot current. 1 when a pilot
// was made current.
int pltSelectPilotFromList(ListFieldItemClass* list, ListClass* ids);

// Makes a pilot current when none is: the first of the list, or the default pilot made for an
// empty list (so that a first flight is recorded).
void pltEnsureCurrentPilot();

// Removes the current pilot; the default pilot is made when none is left. 1 when removed.
int pltDeleteCurrentPilotOrDefault();

// The rules of a pilot's names. Trims the texts in place; null when they may be kept, else the
// define in MenuText.str of the rule they break. A callsign may be empty.
const char* pltCheckNames(char* lastName, char* firstName, char* callsign, int size);
// The rule's text for a message box (the define's English when the table lacks it).
void pltNameRuleText(const char* define, char* buffer, int size);
