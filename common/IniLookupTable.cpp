// The INI reader of LookupTable1DClass.
#include <cmath>
#include <cstdio>

#include "IniFile.h"
#include "IniValues.h"
#include "LookupTable1DClass.h"
#include "Shell.h"

// Every key name is built in the same buffer, so each is read before the next is formed. The
// prefix "Lift" gives LiftNumData, LiftDeltaX, LiftStartX and LiftData.
int iniReadLookupTable1D(IniFileClass* ini, const char* section, const char* prefix, LookupTable1DClass* table) {
  if (!ini || !table) return 0;
  if (!prefix) prefix = "";
  char key[INI_VALUE_SIZE];
  snprintf(key, sizeof key, "%s%s", prefix, "NumData");
  int count = ini->GetInt(section, key, 0);
  if (count <= 0) return 0;
  snprintf(key, sizeof key, "%s%s", prefix, "DeltaX");
  float deltaX = ini->GetFloat(section, key, 0.0f);
  snprintf(key, sizeof key, "%s%s", prefix, "StartX");
  float startX = ini->GetFloat(section, key, 0.0f);
  // Written as a negated test because a comparison with NaN is false: a NaN spacing is refused
  // here along with zero and negative ones.
  if (!(deltaX > 0.0f) || !std::isfinite(deltaX)) {
    // Said here with the names; Create would refuse it all the same.
    shellPrintf("Invalid look-up table spacing %sDeltaX = %g in section %s!", prefix, static_cast<double>(deltaX),
                section ? section : "");
    // Drops the values of an earlier load, so a refused section does not leave old data in use.
    table->Free();
    return 0;
  }

  if (count > LOOKUP_TABLE_MAX_VALUES) {
    // Refused before anything is allocated for it.
    shellPrintf("Look-up table %sNumData = %d in section %s is more than the %d values a table can hold!", prefix,
                count, section ? section : "", LOOKUP_TABLE_MAX_VALUES);
    table->Free();
    return 0;
  }
  if (!table->Create(count, deltaX, startX, nullptr)) {
    shellPrintf("Unable to allocate memory for look-up table %s in section %s!", prefix, section ? section : "");
    return 0;
  }
  snprintf(key, sizeof key, "%s%s", prefix, "Data");
  // The result is ignored on purpose of the return value: a short Data text still succeeds, with
  // zeros at the end. NumData 4 with "1,2" gives 1, 2, 0, 0.
  iniGetFloatArray(ini, section, key, count, table->m_pValues);
  return 1;
}
