/*
 * Loads the numbered seat sections of a cockpit data file into one array owned by the cockpit
 * data, and frees it again. Each read begins by freeing the earlier seats, so a cockpit can be
 * read again.
 */
#include "CockpitSeats.h"

#include <cstdio>
#include <new>

#include "AircraftType.h"
#include "CockpitData.h"
#include "IniFile.h"
#include "Shell.h"

int acftReadCockpitSeats(IniFileClass& ini, AircraftCockpitDataClass* out) {
  acftFreeCockpitSeats(out);
  int n = ini.CountSections("CockpitSeat%03d");
  if (n <= 0) return 0;
  out->seats = new (std::nothrow) CockpitSeatViewClass[n]();
  if (!out->seats) {
    shellPrintf("Unable to allocate block memory of size %d!", int(n * sizeof(CockpitSeatViewClass)));
    return 0;
  }
  // Set after the allocation has succeeded, so a failed read leaves a count of 0.
  out->seatCount = n;
  for (int i = 0; i < n; ++i) {
    char section[32];
    std::snprintf(section, sizeof section, "CockpitSeat%03d", i + 1);
    ckpReadCockpitView(ini, section, &out->seats[i]);
  }
  return 1;
}

void acftFreeCockpitSeats(AircraftCockpitDataClass* c) {
  ckpFreeCockpitFile(&c->file);
  for (int i = 0; i < c->seatCount; ++i) ckpFreeCockpitView(&c->seats[i]);
  delete[] c->seats;
  c->seats = nullptr;
  c->seatCount = 0;
  c->loaded = 0;
}
