// The weapon panel of a cockpit data file: which HUD modes the pilot may select and the ripple
// quantities and intervals the ripple commands step through.
#include <cstdlib>
#include <cstring>

#include "AircraftType.h"
#include "CockpitSeats.h"
#include "DataReading.h"
#include "IniFile.h"
#include "IniValues.h"

namespace {

const char* const kHudModeWords[] = {"CAGED", "AA", "AG"};

// A comma list of whole numbers; entries past the table's end are not read.
void readTable(IniFileClass& ini, const char* key, int32_t* table, int size) {
  for (int i = 0; i < size; ++i) table[i] = 0;
  char text[INI_VALUE_SIZE];
  ini.GetString("CockpitData", key, "", text, sizeof text);
  const char* p = text;
  for (int i = 0; i < size && *p; ++i) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    if (end == p) break;
    table[i] = static_cast<int32_t>(v < -1000000 ? -1000000 : v > 1000000 ? 1000000 : v);
    p = end;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p != ',') break;
    ++p;
  }
}

}  // namespace

void acftReadWeaponPanel(IniFileClass& ini, AircraftCockpitDataClass* out) {
  AcftReadContext c;
  c.ini = &ini;
  out->hudModes = static_cast<uint16_t>(acftReadWordMask(c, "CockpitData", "HUDMode", kHudModeWords, 3));
  readTable(ini, "RippleQuantity", out->rippleQuantity, 16);
  readTable(ini, "RippleInterval", out->rippleInterval, 16);
}
