#include "PercentChance.h"

#include "Shell.h"

int rndPercentChance(int percent) {
  if (percent >= 100) return 1;
  if (percent <= 0) return 0;
  if (!g_Shell.rnd) return 0;
  return g_Shell.rnd->rndGetInt(100) <= percent ? 1 : 0;
}
