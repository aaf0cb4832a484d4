// Making and removing pilots: the Pilot%03d sections of the pilot list and their career files
// in the pilot data folder. The list is borrowed from MMG for each call.
#pragma once

#include <string>

class IniFileClass;
class MMGInterface;

// The pilot list, borrowed from MMG for as long as the object lives (MMG saves it on release).
class PilotListLoan {
 public:
  PilotListLoan();
  ~PilotListLoan();
  PilotListLoan(const PilotListLoan&) = delete;
  PilotListLoan& operator=(const PilotListLoan&) = delete;
  IniFileClass* Ini() const { return m_Ini; }
  MMGInterface* Mmg() const { return m_Mmg; }
  // The pilot data folder; empty without MMG.
  std::string Folder() const;

 private:
  MMGInterface* m_Mmg = nullptr;
  IniFileClass* m_Ini = nullptr;
};

// PilotID of section Pilot%03d of that number; -1 when the section or its key is missing.
int pltGetPilotIdAt(int section, IniFileClass* list);
// One more than every pilot id the list holds and every Pilot%03d.plt of the pilot data folder
// (a new pilot never takes a file that is there already); at least 1.
int pltGetNextPilotId(IniFileClass* list);

// A new pilot in section n + 1 (n the numbered sections) with the next id, made current, its
// career file written with the names (each cut to 63 bytes). 1 when both are written; when
// the career file cannot be written, 0 and the list as it was.
int pltAddPilot(const char* lastName, const char* firstName, const char* callsign, const char* service,
                const char* displayName);

// Removes the current pilot: its section, and its career file when that lies in the pilot data
// folder. The sections after it move down one number; the first left becomes current. Answers
// the pilots left (-1 when nothing was removed).
int pltDeleteCurrentPilot();
